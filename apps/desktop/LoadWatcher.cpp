/*
 * Turns network traffic, refused content and the module's state after a frame into timeline lines,
 * refusal records and a message for failures that end the loading. The constructor hooks into the
 * HTTP client and ResourceManager, and their callbacks land in OnTransfer and OnRefused. The
 * backend's model and scene lists fill the floor model addresses, picture owners and expected
 * totals. Later downloads, refusals and AfterFrame read these, so what they report depends on the
 * lists having arrived first.
 */
#include "apps/desktop/LoadWatcher.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "apps/desktop/RefusedRecord.h"
#include "apps/desktop/Timeline.h"
#include "backend/BackendRecords.h"
#include "content/ResourceManager.h"
#include "core/GlobalDataTools.h"
#include "engine/core/World.h"
#include "engine/json/JsonRecord.h"
#include "engine/json/JsonValue.h"
#include "engine/text/Blank.h"
#include "engine/ui/Slider.h"
#include "ui/UILoadSliderPanel.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"

namespace pel::desktop {
namespace {

// A steady clock keeps the spacing of progress lines independent of simulated time and of changes
// to the system clock.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Kilobytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  return text;
}


bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Null means the path is missing or holds something other than an array. The result points into
// `envelope`, which must stay alive while it is used.
const JsonValue::Array* ListAt(const JsonValue& envelope, const std::string& path) {
  const JsonValue* list = envelope.At(path);
  return list && list->kind() == JsonValue::Kind::Array ? &list->items() : nullptr;
}

// A missing value and one that is not a string both read as empty, so a numeric field gives no
// text here.
std::string TextAt(const JsonValue& value, const std::string& path) {
  const JsonValue* text = value.At(path);
  return text && text->kind() == JsonValue::Kind::String ? text->asString() : std::string();
}

/// The advertiseList entries an "advertise" item makes: one per board model of a "pic" item, one
/// for a "video" or "gif" screen, none for a guide figure ("audio").
int ListedAdverts(const JsonValue& item) {
  const std::string kind = TextAt(item, "sceneInfo.adType");
  if (kind == "video" || kind == "gif") return 1;
  int models = 0;
  // Kinds other than "pic" leave this null, so the loop does not run and the count stays 0. A
  // "pic" item whose two props hold 2 and 1 models counts 3.
  const JsonValue::Array* props = kind == "pic" ? ListAt(item, "propsList") : nullptr;
  for (size_t i = 0; props && i < props->size(); ++i) {
    if (const JsonValue::Array* list = ListAt((*props)[i], "threeDList")) models += static_cast<int>(list->size());
  }
  return models;
}

}  // namespace

LoadWatcher::LoadWatcher(World& world, Timeline& timeline, RefusedRecord& refused, std::string backendUrl)
    : world_(world), timeline_(timeline), refused_(refused), backendUrl_(std::move(backendUrl)) {
  // Both callbacks capture `this`, so the object must stay registered no longer than it lives; the
  // destructor clears them.
  HttpClient::Of(world_).SetObserver([this](const HttpRequest& q, const HttpResponse& r) { OnTransfer(q, r); });
  ResourceManager::SetRefusalListener([this](const RefusedContent& content) { OnRefused(content); });
}

LoadWatcher::~LoadWatcher() {
  // The world is used here as well, so it must outlive the watcher.
  ResourceManager::SetRefusalListener(nullptr);
  HttpClient::Of(world_).SetObserver(nullptr);
}

void LoadWatcher::OnRefused(const RefusedContent& refused) {
  switch (refused.kind) {
    case RefusedContent::Kind::PropModel:
      refused_.Add("place", refused.item, refused.url, refused.reason);
      return;
    case RefusedContent::Kind::Picture: {
      // Pictures are asked for by address alone; the scene list says whose they are.
      auto owner = pictureOwners_.find(refused.url);
      // A picture the scene list did not mention is recorded under its file name instead of an
      // item's name.
      refused_.Add("show", owner != pictureOwners_.end() ? owner->second : UrlFileName(refused.url), refused.url, refused.reason);
      return;
    }
    case RefusedContent::Kind::FloorModel:
      refused_.AddFloorModel(refused.url, refused.reason);
      // An error page may pass; bytes served as good that are not a floor will be served again.
      if (refused.reason.rfind("HTTP ", 0) != 0) {
        // A reason such as "HTTP 503" does not reach this line; it is recorded above and leaves
        // the run going.
        fatal_ = "the floor model " + UrlFileName(refused.url) + " was refused: " + refused.reason;
      }
      return;
  }
}

// The order of the tests matters: network errors and statuses from 400 up are taken first, so the
// two list handlers see only bodies of answers below 400. Backend calls are recognised by POST and
// the address prefix, and other POSTs match no branch.
void LoadWatcher::OnTransfer(const HttpRequest& request, const HttpResponse& response) {
  const bool backendCall = request.method == "POST" && request.url.rfind(backendUrl_, 0) == 0;
  if (backendCall && response.networkError) {
    fatal_ = "cannot reach the backend at " + backendUrl_ + ": " + response.error;
  } else if (backendCall && response.status >= 400) {
    fatal_ = "the backend answered HTTP " + std::to_string(response.status) + " to " + request.url;
  } else if (backendCall && EndsWith(request.url, "queryModelListByAirport")) {
    OnModelList(response.body);
  } else if (backendCall && EndsWith(request.url, "querySceneListByModel")) {
    OnSceneList(response.body);
  } else if (request.method == "GET" && response.networkError) {
    // A failed GET is noted but does not set the fatal message, unlike a failed backend call.
    timeline_.Add("download of " + UrlFileName(request.url) + " failed (the module retries): " + response.error);
  } else if (request.method == "GET") {
    // The addresses come from the model list, so a floor file fetched before that list arrived
    // would be labelled a plain download.
    const char* what = floorModels_.count(request.url) ? "floor model" : "download";
    timeline_.Add(std::string(what) + " " + UrlFileName(request.url) + ": " + Kilobytes(static_cast<int64_t>(response.body.size())) +
                  ", HTTP " + std::to_string(response.status));
  }
}

void LoadWatcher::OnModelList(const std::string& body) {
  auto envelope = JsonValue::Parse(body);
  const JsonValue::Array* models = envelope ? ListAt(*envelope, "resultData.modelList") : nullptr;
  if (!models) {
    fatal_ = "the backend's model list is not understood";
    return;
  }
  if (models->empty()) {
    fatal_ = "the backend has no floor model for this airport and floor";
    return;
  }
  // The addresses of all listed models are kept, though the timeline line below describes just the
  // first.
  for (const JsonValue& model : *models) floorModels_.insert(TextAt(model, "modelUrl"));
  const JsonValue& first = models->front();
  timeline_.Add("model list: " + std::to_string(models->size()) + " floor model(s); " + TextAt(first, "arTitle") +
                ", projectId " + TextAt(first, "projectId"));
}

// Checks the answer in two stages, first as loose JSON and then as the module's own records,
// before counting anything. The totals it adds to `expected_` are the denominators CountPlaced
// prints.
void LoadWatcher::OnSceneList(const std::string& body) {
  auto envelope = JsonValue::Parse(body);
  const JsonValue::Array* items = envelope ? ListAt(*envelope, "resultData.sceneList") : nullptr;
  if (!items) {
    fatal_ = "the backend's scene list is not understood";
    return;
  }
  // The module drops an answer that does not read as its records, and waits for ever.
  if (!FromJson<ResultBaseDTO<SceneListByModel>>(body)) {
    fatal_ = "the backend's scene list holds a value of the wrong type: the module drops it and places nothing";
    return;
  }
  std::map<std::string, int> types;
  std::vector<std::string> skipped;
  for (const JsonValue& item : *items) {
    const std::string type = TextAt(item, "sceneInfo.sceneType");
    ++types[type];
    // Done for all item types and ahead of the `continue`s below, so pictures of items that are
    // skipped for counting still have an owner.
    NotePictures(item, TrimBlanks(TextAt(item, "sceneInfo.sceneDesc")));
    if (type == "target") ++expected_["target"].total;
    if (type == "advertise") expected_["advertise"].total += ListedAdverts(item);
    // Both "props" and "game" items count their models under "props", since that is the total
    // compared with the module's propList.
    if (type != "props" && type != "game") continue;
    const JsonValue::Array* propsList = ListAt(item, "propsList");
    if (!propsList) {
      // Held back so that these lines follow the summary on the timeline.
      skipped.push_back(type + " item " + TrimBlanks(TextAt(item, "sceneInfo.sceneDesc")) +
                        " has no propsList: skipped, as the module skips it");
      continue;
    }
    for (const JsonValue& props : *propsList) {
      // Each model counts, not each entry: two entries with 3 and 1 models add 4.
      if (const JsonValue::Array* models = ListAt(props, "threeDList")) expected_["props"].total += static_cast<int>(models->size());
    }
  }
  std::string summary;
  // The map is ordered by type name, so the summary reads like "2 props, 5 target" whatever the
  // order of the list.
  for (const auto& [type, count] : types) summary += (summary.empty() ? "" : ", ") + std::to_string(count) + " " + type;
  timeline_.Add("scene list: " + std::to_string(items->size()) + " items (" + summary + ")");
  for (const std::string& line : skipped) timeline_.Add(line);
}

// Walks the whole item recursively and takes each string starting with "http" as a possible
// picture address, so no field names need to be known.
void LoadWatcher::NotePictures(const JsonValue& value, const std::string& item) {
  if (value.kind() == JsonValue::Kind::String && value.asString().rfind("http", 0) == 0) {
    // When items share an address, the first one keeps it.
    pictureOwners_.try_emplace(value.asString(), item);
  }
  for (const JsonValue& inner : value.kind() == JsonValue::Kind::Array ? value.items() : JsonValue::Array()) NotePictures(inner, item);
  if (value.kind() != JsonValue::Kind::Object) return;
  for (const auto& [key, inner] : value.members()) NotePictures(inner, item);
}

// Compares the module's current state with what was last reported, so that a frame without changes
// adds nothing to the timeline apart from download progress.
void LoadWatcher::AfterFrame() {
  ShowDownloads();
  GlobalDataTools& tools = GlobalDataTools::Instance();
  CountPlaced("target", tools.targetList.size());
  CountPlaced("props", tools.propList.size());
  CountPlaced("advertise", tools.advertiseList.size());
  if (world_.activeSceneIndex() != scene_) {
    scene_ = world_.activeSceneIndex();
    timeline_.Add("scene " + std::to_string(scene_) + " (" + world_.activeSceneName() + ")");
  }
  UIPanelMgr* panels = UIPanelMgr::Instance();
  UILoadSliderPanel* loading = panels ? panels->m_LoadSliderPanel.Get() : nullptr;
  Slider* bar = loading ? loading->m_Slider.Get() : nullptr;
  // Rounds to a whole percent, then down to a step of 25: 0.62 gives 62, 62 / 25 is 2, and the
  // result is 50. Without a bar it is -1.
  const int percent = bar ? static_cast<int>(bar->value() * 100 + 0.5f) / 25 * 25 : -1;
  // Only a rise is reported, so a bar that falls back or disappears adds no line, and a jump over
  // several steps adds one.
  if (percent > barPercent_) {
    barPercent_ = percent;
    timeline_.Add("loading bar " + std::to_string(percent) + "%");
  }
  ResourceManager* resources = GameObject::FindObjectOfType<ResourceManager>();
  if (!cacheNoted_ && resources && !resources->cacheWritable()) {
    // Set once, so the notice is not repeated each frame.
    cacheNoted_ = true;
    timeline_.Add("the download cache " + resources->saveFilePath + " is not writable: downloads are used from memory");
  }
  UIMgr* ui = UIMgr::Instance();
  if (!loaded_ && ui && ui->gameIsInit) {
    loaded_ = true;
    timeline_.Add("loaded: the loading bar is full");
  }
}

void LoadWatcher::ShowDownloads() {
  const double now = WallSeconds();
  for (const HttpTransferProgress& transfer : HttpClient::Of(world_).Progress()) {
    // Other downloads are left out, as is a floor model whose first bytes have not come in.
    if (!floorModels_.count(transfer.url) || transfer.received == 0) continue;
    // A new address starts at 0, and the time is kept per address, so parallel downloads do not
    // hold back each other's lines.
    double& last = lastShown_[transfer.url];
    if (now - last < 0.25) continue;
    last = now;
    std::string line = "floor model downloading: " + Kilobytes(transfer.received);
    // The size may be unknown; the test also guards the division. With 512 of 2048 bytes received
    // the line says 25%.
    if (transfer.expected > 0) {
      line += " of " + Kilobytes(transfer.expected) + " (" + std::to_string(transfer.received * 100 / transfer.expected) + "%)";
    }
    timeline_.Note(line);
  }
}

// Reports the entries added to the module's list since the last call. `now` must be the size of
// the list picked here, because it bounds the index; a type other than "target" or "props" picks
// the adverts.
void LoadWatcher::CountPlaced(const char* type, size_t now) {
  Expected& e = expected_[type];
  const std::vector<ItemData>& list = std::string(type) == "target"  ? GlobalDataTools::Instance().targetList
                                      : std::string(type) == "props" ? GlobalDataTools::Instance().propList
                                                                     : GlobalDataTools::Instance().advertiseList;
  // If the list shrinks, the loop does not run and the count stands, so entries already reported
  // are not announced again.
  while (static_cast<size_t>(e.placed) < now) {
    // The increment comes after the index is taken: the first entry is read at 0 and printed as 1.
    const ItemData& item = list[static_cast<size_t>(e.placed++)];
    timeline_.Add("placed " + std::string(type) + " " + std::to_string(e.placed) + "/" + std::to_string(e.total) + ": " +
                  item.ImageName);
  }
}

}  // namespace pel::desktop

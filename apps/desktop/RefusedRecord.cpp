/*
 * Collects refusals as (item, url, reason) triples and puts a line on the timeline for each one as
 * it is noted. Add and AddFloorModel both end in Note, so the list and the timeline stay in step.
 */
#include "apps/desktop/RefusedRecord.h"

#include <algorithm>

#include "apps/desktop/Timeline.h"

namespace pel::desktop {

// Without a slash, npos + 1 wraps to 0 and the whole string comes back.
std::string UrlFileName(const std::string& url) { return url.substr(url.find_last_of('/') + 1); }

void RefusedRecord::Add(const std::string& verb, const std::string& item, const std::string& url, const std::string& reason) {
  // The verb is not compared: a refusal that differs just in its verb counts as the same.
  if (std::find(refused_.begin(), refused_.end(), std::tie(item, url, reason)) != refused_.end()) return;
  Note(item, url, reason, "could not " + verb + " " + item + " (" + UrlFileName(url) + "): " + reason);
}

void RefusedRecord::AddFloorModel(const std::string& url, const std::string& reason) {
  Note("floor model", url, reason, "floor model " + UrlFileName(url) + " refused: " + reason + "; the module fetches it again");
}

void RefusedRecord::Note(const std::string& item, const std::string& url, const std::string& reason, const std::string& line) {
  refused_.emplace_back(item, url, reason);
  timeline_.Add(line);
}

void RefusedRecord::AddTo(JsonValue& report) const {
  JsonValue list = JsonValue::MakeArray();
  for (const auto& [item, url, reason] : refused_) {
    JsonValue entry = JsonValue::MakeObject();
    entry.Set("item", item);
    entry.Set("url", url);
    entry.Set("reason", reason);
    list.Push(std::move(entry));
  }
  report.Set("refused", std::move(list));
}

}  // namespace pel::desktop

// JSON output of value trees and records against nlohmann dumping the same document; parsing
// the document, and objects with many keys.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/CompareTimes.h"
#include "engine/json/JsonRecord.h"

namespace {

// PEL_RECORD knows only the fields named to it, so a new field has to be added to its list too.
struct Placement {
  float x = 0;
  float y = 0;
  float z = 0;
  double heading = 0;
  PEL_RECORD(Placement, x, y, z, heading)
};

struct SceneEntry {
  int64_t sceneId = 0;
  std::string sceneName;
  std::string description;
  int32_t floor = 0;
  bool visible = true;
  Placement placement;
  std::vector<std::string> tags;
  std::vector<Placement> path;
  PEL_RECORD(SceneEntry, sceneId, sceneName, description, floor, visible, placement, tags, path)
};

struct SceneList {
  int32_t resultCode = 0;
  std::string message;
  std::vector<SceneEntry> sceneList;
  PEL_RECORD(SceneList, resultCode, message, sceneList)
};

/// About 1 MB of scene entries with texts needing escapes, non-ASCII names and fractions.
SceneList MakeSceneList() {
  SceneList list;
  // Quote, tab, backslash and newline each need an escape in JSON, so the writer cannot simply
  // copy the text.
  list.message = "ok \"quoted\"\tand\\slashed\n";
  for (int i = 0; i < 2500; ++i) {
    SceneEntry e;
    e.sceneId = 1000000 + i;
    e.sceneName = "登机口 " + std::to_string(i) + " Gate — café";
    // The space after `\x01` ends the hex escape; without it the `c` of "control" would be read as
    // another hex digit.
    e.description = "Line one\nline two with a \x01 control and a \"quote\"";
    // Runs from -1 to 3, so negative numbers occur too: i = 0 gives -1 and i = 4 gives 3.
    e.floor = i % 5 - 1;
    e.visible = i % 3 != 0;
    // Mixes short and long fractions: i = 7 gives about 0.7, 1.5, -1 and 21.99. For i = 0 the
    // third value is a negative zero.
    e.placement = {static_cast<float>(i) * 0.1f, 1.5f, -static_cast<float>(i) / 7.0f, i * 3.14159265358979};
    e.tags = {"shop", "duty-free", std::to_string(i * 17)};
    // Covers repeating fractions, very small floats and doubles up to 2e21, magnitudes where
    // number formatting takes different forms.
    for (int k = 0; k < 3; ++k) e.path.push_back({static_cast<float>(k) / 3.0f, 0, 1e-7f * static_cast<float>(i), 1e21 * k});
    list.sceneList.push_back(std::move(e));
  }
  return list;
}

void BM_DumpValueTree(benchmark::State& state) {
  const pel::JsonValue value = pel::ToJsonValue(MakeSceneList());
  // The reference is parsed from our own output, so both sides dump the same document, and
  // ordered_json keeps the keys in the same order.
  const auto reference = nlohmann::ordered_json::parse(value.Dump());
  // The reference writes without indentation (-1), leaves non-ASCII text as UTF-8 (false) and
  // replaces invalid bytes instead of throwing.
  pel::bench::CompareTimes(
      state, [&] { benchmark::DoNotOptimize(value.Dump()); },
      [&] { benchmark::DoNotOptimize(reference.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)); });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(value.Dump().size()));
}
// CompareTimes sets the iteration time by hand, so manual time is required; otherwise the
// reference's share would be counted as ours.
BENCHMARK(BM_DumpValueTree)->UseManualTime()->Unit(benchmark::kMillisecond);

// Here our side writes straight from the records, while the reference still dumps a tree built
// before the loop.
void BM_DumpRecord(benchmark::State& state) {
  const SceneList list = MakeSceneList();
  const std::string text = pel::ToJson(list);
  const auto reference = nlohmann::ordered_json::parse(text);
  pel::bench::CompareTimes(
      state, [&] { benchmark::DoNotOptimize(pel::ToJson(list)); },
      [&] { benchmark::DoNotOptimize(reference.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)); });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DumpRecord)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Reading the same document back into a value tree, against the library reading it into its own.
void BM_ParseValueTree(benchmark::State& state) {
  const std::string text = pel::ToJson(MakeSceneList());
  pel::bench::CompareTimes(
      state, [&] { benchmark::DoNotOptimize(pel::JsonValue::Parse(text)); },
      [&] { benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text)); });
  // With manual time the byte rate rests on our parsing alone.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseValueTree)->UseManualTime()->Unit(benchmark::kMillisecond);

/// One object with `count` distinct keys; per_key should stay flat as the count grows.
void BM_ParseManyKeys(benchmark::State& state) {
  std::string text = "{";
  // The comma goes before each key but the first: a count of 3 gives {"k0":0,"k1":1,"k2":2}.
  for (int64_t i = 0; i < state.range(0); ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  text += "}";
  for (auto _ : state) benchmark::DoNotOptimize(pel::JsonValue::Parse(text));
  // Rate and invert together give time per key: 10 iterations of 4000 keys in 40 ms show as 1 µs.
  state.counters["per_key"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The count grows fourfold per step, so a linear key search would show up as a per_key that also
// grows about fourfold.
BENCHMARK(BM_ParseManyKeys)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

#pragma once
// What a run did, as it happens: printed at once, kept for the report.
#include <string>
#include <vector>

namespace pel {
class World;
}

namespace pel::desktop {

/// `text` with control characters (NUL among them) written as \u00XX, so a line shows all of a
/// name and nothing in it moves the terminal.
std::string Printable(const std::string& text);

struct TimelineEvent {
  /// Frame-clock seconds of the module.
  double t = 0;
  std::string event;
};

class Timeline {
 public:
  explicit Timeline(World& world) : world_(world) {}
  /// Prints "[   1.23 s] event" on standard output and keeps it, both Printable.
  void Add(const std::string& event);
  /// Prints a line about the run's circumstances (addresses, folders, the renderer, a download's
  /// progress) the same way, without keeping it: what the module did stays apart from where and
  /// how fast it ran, so that a run replays event for event.
  void Note(const std::string& line) const;
  const std::vector<TimelineEvent>& events() const { return events_; }
  /// The last event, or empty.
  std::string last() const { return events_.empty() ? std::string() : events_.back().event; }

 private:
  World& world_;
  std::vector<TimelineEvent> events_;
};

}  // namespace pel::desktop

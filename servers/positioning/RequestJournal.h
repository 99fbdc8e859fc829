#pragma once
// The requests pelorin-vps received, newest last, for tests and the desktop runner's report. It
// holds a bounded number of entries and of body bytes: a refused request's (400, 401) body is not
// kept, and only the newest few frame requests (which carry camera pictures) keep theirs.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "servers/positioning/VpsServer.h"

namespace pel::vps_server {

struct JournalLimits {
  size_t entries = 4096;
  size_t bodyBytes = size_t{16} << 20;
  size_t framesWithBody = 8;
};

class RequestJournal {
 public:
  explicit RequestJournal(JournalLimits limits = {}) : limits_(limits) {}

  /// Records one answered request; `frame` for a frame request.
  void Add(ReceivedRequest request, bool frame);
  std::vector<ReceivedRequest> Entries() const;

 private:
  struct Entry {
    ReceivedRequest request;
    bool frame = false;
  };
  void DropBody(Entry& entry);
  /// Drops the body of the oldest entry named in `order` that still has one; false when none.
  bool DropOldest(std::deque<uint64_t>& order);
  /// Drops the numbers of entries no longer held, so `order` never outgrows the journal.
  void ForgetGone(std::deque<uint64_t>& order) const;

  const JournalLimits limits_;
  mutable std::mutex mutex_;
  std::deque<Entry> entries_;
  /// The number of entries_.front(); entries are numbered in the order they came.
  uint64_t first_ = 0;
  /// Numbers of the entries that kept a body, and of the frames among them, oldest first (some
  /// may have lost it since).
  std::deque<uint64_t> bodies_;
  std::deque<uint64_t> frameBodies_;
  size_t bodyBytes_ = 0;
  size_t framesWithBody_ = 0;
};

}  // namespace pel::vps_server

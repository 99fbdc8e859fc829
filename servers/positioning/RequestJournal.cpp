#include "servers/positioning/RequestJournal.h"

namespace pel::vps_server {
namespace {

// Malformed or unsigned: anyone can send those, as large as the front allows. A request about a
// session that is gone (404) was well formed and signed, and keeps its body like an answered one.
bool Refused(int status) { return status == 400 || status == 401; }

}  // namespace

void RequestJournal::Add(ReceivedRequest request, bool frame) {
  request.bodyBytes = request.body.size();
  if (Refused(request.status) || request.body.size() > limits_.bodyBytes) request.body = std::string();
  std::lock_guard lock(mutex_);
  if (entries_.size() >= limits_.entries) {
    DropBody(entries_.front());
    entries_.pop_front();
    ++first_;
    ForgetGone(bodies_);
    ForgetGone(frameBodies_);
  }
  const uint64_t number = first_ + entries_.size();
  entries_.push_back({std::move(request), frame});
  if (!entries_.back().request.body.empty()) {
    bodyBytes_ += entries_.back().request.body.size();
    bodies_.push_back(number);
    if (frame) {
      ++framesWithBody_;
      frameBodies_.push_back(number);
    }
  }
  while (framesWithBody_ > limits_.framesWithBody && DropOldest(frameBodies_)) {
  }
  while (bodyBytes_ > limits_.bodyBytes && DropOldest(bodies_)) {
  }
}

bool RequestJournal::DropOldest(std::deque<uint64_t>& order) {
  while (!order.empty()) {
    const uint64_t number = order.front();
    order.pop_front();
    if (number < first_) continue;
    Entry& entry = entries_[static_cast<size_t>(number - first_)];
    if (entry.request.body.empty()) continue;
    DropBody(entry);
    return true;
  }
  return false;
}

void RequestJournal::ForgetGone(std::deque<uint64_t>& order) const {
  while (!order.empty() && order.front() < first_) order.pop_front();
}

void RequestJournal::DropBody(Entry& entry) {
  if (entry.request.body.empty()) return;
  bodyBytes_ -= entry.request.body.size();
  if (entry.frame) --framesWithBody_;
  entry.request.body = std::string();
}

std::vector<ReceivedRequest> RequestJournal::Entries() const {
  std::lock_guard lock(mutex_);
  std::vector<ReceivedRequest> copy;
  copy.reserve(entries_.size());
  for (const Entry& entry : entries_) copy.push_back(entry.request);
  return copy;
}

}  // namespace pel::vps_server

#pragma once
// The coupon grants the user saw during a run, in order: each on the timeline as it is shown,
// all of them in the report.
#include <vector>

#include "props/GrantResults.h"

namespace pel::desktop {

class Timeline;

class GrantRecord {
 public:
  /// Watches the module's grant results until destroyed.
  explicit GrantRecord(Timeline& timeline);
  ~GrantRecord();
  GrantRecord(const GrantRecord&) = delete;
  GrantRecord& operator=(const GrantRecord&) = delete;

  const std::vector<GrantShown>& grants() const { return grants_; }

 private:
  std::vector<GrantShown> grants_;
};

}  // namespace pel::desktop

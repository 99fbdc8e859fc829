// The request journal of a long-running pelorin-vps: what it holds stays within its limits.
#include <gtest/gtest.h>
#include <malloc.h>

#include "servers/positioning/RequestJournal.h"

namespace pel::vps_server {
namespace {

size_t HeapInUse() { return mallinfo2().uordblks; }

TEST(RequestJournalTest, AJournalFullOfSmallBodiesHoldsNoMoreMemoryTheLongerItRuns) {
  RequestJournal journal(JournalLimits{16, size_t{1} << 20, 8});
  auto add = [&journal](int count) {
    for (int i = 0; i < count; ++i) journal.Add({"/ar-vps-ui/createlocatesession", "{}", 0, "", "", 200}, false);
  };
  add(1000);
  const size_t before = HeapInUse();
  add(400000);
  EXPECT_LT(HeapInUse(), before + (size_t{512} << 10)) << "400,000 requests through a journal of 16";
  EXPECT_EQ(journal.Entries().size(), 16u);
}

}  // namespace
}  // namespace pel::vps_server

// The in-memory session store: which session goes when it is full.
#include <gtest/gtest.h>

#include "servers/positioning/MemorySessionStore.h"

namespace pel::vps_server {
namespace {

using std::chrono::seconds;

TEST(MemorySessionStoreTest, AFullStoreClosesTheLeastRecentlyUsedIdleSessionOrRefuses) {
  struct Case {
    const char* name;
    seconds evictableIdle;
    StoreOutcome third;
  };
  // With no idle time required, opening a third session in a store of two evicts one; with 60 s
  // required, neither session is old enough and the store answers Full.
  const Case cases[] = {{"an idle one may go", seconds(0), StoreOutcome::Done},
                        {"none has been idle long enough", seconds(60), StoreOutcome::Full}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySessionStore store(SessionLimits{seconds(300), 2, c.evictableIdle});
    const std::string a = store.Open(1, "phone").value.id;
    const std::string b = store.Open(2, "phone").value.id;
    // b was opened after a, so without this use a would be the oldest; now b is the one to go.
    ASSERT_EQ(store.Use(a).outcome, StoreOutcome::Done);
    StoreResult<Session> third = store.Open(3, "phone");
    ASSERT_EQ(third.outcome, c.third);
    EXPECT_EQ(store.Use(a).outcome, StoreOutcome::Done) << "the one used last stays";
    // b is gone only where the third session was let in; otherwise a and b are both still there.
    // Either way two remain.
    EXPECT_EQ(store.Use(b).outcome, c.third == StoreOutcome::Done ? StoreOutcome::Missing : StoreOutcome::Done);
    EXPECT_EQ(store.List().value.size(), 2u);
  }
}

TEST(MemorySessionStoreTest, ASessionIsUsedAndClosedByItsIdOnly) {
  MemorySessionStore store(SessionLimits{});
  const Session opened = store.Open(120, "Android").value;
  const StoreResult<Session> used = store.Use(opened.id);
  ASSERT_EQ(used.outcome, StoreOutcome::Done);
  EXPECT_EQ(used.value.mapId, 120);
  EXPECT_EQ(used.value.phoneType, "Android");
  // One character short: an id must match whole.
  EXPECT_EQ(store.Use(opened.id.substr(1)).outcome, StoreOutcome::Missing);
  EXPECT_EQ(store.Close(opened.id), StoreOutcome::Done);
  // A second close finds nothing and says so, instead of reporting Done again.
  EXPECT_EQ(store.Close(opened.id), StoreOutcome::Missing);
  EXPECT_EQ(store.Use(opened.id).outcome, StoreOutcome::Missing);
}

}  // namespace
}  // namespace pel::vps_server

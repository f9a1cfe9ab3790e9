/*
 * Tables the console facts against ShouldWaitForKey: a wait needs both flags true and a count of
 * exactly 1.
 */
#include "key_wait.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyWait, OnlyAWindowOpenedForThisProgramAlone) {
  struct Case {
    const char* name;
    ConsoleFacts facts;
    bool wait;
  };
  // A count of 0 must not wait, so a test for "at most 1" would fail the last row.
  const Case cases[] = {
      {"dropped on in Explorer", {true, 1, true}, true},
      {"started from cmd or PowerShell", {true, 2, true}, false},
      {"cmd and a pipeline's other end", {true, 3, true}, false},
      {"input redirected", {true, 1, false}, false},
      {"no console (CI, a service)", {false, 0, false}, false},
      {"no console but a count", {false, 1, true}, false},
      {"the count unknown", {true, 0, true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShouldWaitForKey(c.facts), c.wait) << c.name;
}

}  // namespace

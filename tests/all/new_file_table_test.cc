// The table the signal handler sweeps: what it hands over, and when.
#include "new_file_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using Table = NewFileTable<char, 2, 8>;

std::set<std::string> Swept(Table* table) {
  std::set<std::string> paths;
  table->Sweep([&](const char* path) { paths.insert(path); }, [] {});
  return paths;
}

TEST(NewFileTable, SweepsWhatIsInProgressOnly) {
  Table table;
  int a = table.Add("a/~1", 4);
  int b = table.Add("b/~2", 4);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(table.Add("c/~3", 4), -1) << "a full table took a path";
  table.Remove(a);
  // A freed slot takes a new path whole, with nothing of the old one.
  int c = table.Add("c/~345", 6);
  EXPECT_GE(c, 0);
  EXPECT_EQ(table.Add("01234567", 8), -1) << "a path with no room for its end took a slot";
  EXPECT_EQ(Swept(&table), (std::set<std::string>{"b/~2", "c/~345"}));
  // Once swept, the run is ending: no new file may be made, and a mend that
  // ends now does not free its slot for another.
  EXPECT_FALSE(table.BeginMaking());
  table.Remove(b);
  EXPECT_EQ(table.Add("d", 1), -1);
  EXPECT_EQ(Swept(&table), std::set<std::string>{});
}

TEST(NewFileTable, SweepWaitsForAFileBeingMade) {
  Table table;
  ASSERT_TRUE(table.BeginMaking());
  int pauses = 0;
  table.Sweep([](const char*) {}, [&] {
    if (++pauses == 3) table.EndMaking();
  });
  EXPECT_EQ(pauses, 3);
  // On the maker's own thread the wait must end by itself.
  Table own;
  ASSERT_TRUE(own.BeginMaking());
  pauses = 0;
  own.Sweep([](const char*) {}, [&] { ++pauses; });
  EXPECT_GT(pauses, 0);
}

}  // namespace

#include "task_maker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "catalog.h"
#include "task_records.h"
#include "test_util.h"

namespace {

// A system whose code page holds no 'é' and whose names compare with the
// case ignored, as Windows compares them.
bool ToolPathWithoutE(const std::string& path, std::string* tool_path) {
  if (path.find("\xc3\xa9") != std::string::npos) return false;
  *tool_path = path;
  return true;
}

std::string CaseFolded(const std::string& path) {
  std::string key = path;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  return key;
}

const FileNaming kFakeNaming{ToolPathWithoutE, CaseFolded, CaseFolded};

struct Made {
  ScriptTask task;
  TaskPlan plan;
};

// The tasks made of the items, in order, leaving out the run's outputs.
std::vector<Made> MakeAll(const std::vector<WalkItem>& items, bool reports, RunOutputs outputs = RunOutputs()) {
  std::size_t next = 0;
  TaskMaker maker(
      [&](WalkItem* item) {
        if (next == items.size()) return false;
        *item = items[next++];
        return true;
      },
      reports, kFakeNaming);
  maker.LeaveOut(std::move(outputs));
  std::vector<Made> made;
  for (;;) {
    Made m;
    if (!maker.Make(&m.task, made.size(), &m.plan)) return made;
    made.push_back(std::move(m));
  }
}

WalkItem Script(const std::string& path) { return WalkItem{ItemKind::kScript, path, ""}; }

TEST(TaskMaker, OneCheckPerNameAsTheSystemComparesNames) {
  std::vector<Made> made = MakeAll({Script("d/a.txt"), Script("d/A.TXT"), Script("d/b.txt"), Script("d/a.txt"),
                                    WalkItem{ItemKind::kNotChecked, "e", "gone"},
                                    WalkItem{ItemKind::kSkippedReport, "d/b_check.txt", ""}},
                                   true);
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[0].task.item.path, "d/a.txt");
  EXPECT_EQ(made[1].task.item.path, "d/b.txt");
  EXPECT_EQ(made[0].task.tool_path, "d/a.txt");
  EXPECT_EQ(made[0].task.report_path, "d/a_check.txt");
  EXPECT_TRUE(made[0].plan.needs_check);
  // What the walk could not check, or skipped, is handed back as it is.
  EXPECT_EQ(made[2].task.item.reason, "gone");
  EXPECT_FALSE(made[2].plan.needs_check);
  EXPECT_EQ(made[3].task.item.kind, ItemKind::kSkippedReport);
  EXPECT_FALSE(made[3].plan.needs_check);
}

// Names the check cannot take become items not checked; without reports
// a name outside the code page needs no tool path, and is still checked
// once.
TEST(TaskMaker, NamesTheCheckCannotTake) {
  const std::string outside = "d/caf\xc3\xa9.txt";
  std::string zero = "d/a.txt";
  zero.insert(3, 1, '\0');
  std::vector<Made> made = MakeAll({Script(outside), Script(zero)}, true);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].task.item.kind, ItemKind::kNotChecked);
  EXPECT_EQ(NotCheckedReason(made[0].task.item), Text(Msg::kNameNotInCodePage));
  EXPECT_EQ(made[1].task.item.kind, ItemKind::kNotChecked);
  EXPECT_EQ(NotCheckedReason(made[1].task.item), Text(Msg::kNameHoldsZero));
  for (const Made& m : made) EXPECT_FALSE(m.plan.needs_check);

  made = MakeAll({Script(outside), Script("d/CAF\xc3\xa9.txt"), Script(zero)}, false);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].task.item.kind, ItemKind::kScript);
  EXPECT_TRUE(made[0].task.tool_path.empty());
  EXPECT_TRUE(made[0].plan.needs_check);
  EXPECT_EQ(NotCheckedReason(made[1].task.item), Text(Msg::kNameHoldsZero));
}

// A script the run writes into is left out by its identity, under any
// name of it, with reports or without; others are checked.
TEST(TaskMaker, LeavesOutTheRunsOutputs) {
  TempDir dir;
  WriteBytes(dir / "out.txt", "");
  WriteBytes(dir / "err.txt", "");
  WriteBytes(dir / "a.txt", "");
  ASSERT_EQ(link((dir / "err.txt").c_str(), (dir / "err-link.txt").c_str()), 0);
  RunOutputs outputs;
  outputs.Add(FileIdentity(dir / "out.txt"), RunStream::kOutput);
  outputs.Add(FileIdentity(dir / "err.txt"), RunStream::kErrors);
  outputs.Add(FileIdentity(dir / "missing.txt"), RunStream::kOutput);
  WriteBytes(dir / "log.txt", "");
  outputs.Add(FileIdentity(dir / "log.txt"), RunStream::kOutputFile);
  for (bool reports : {true, false}) {
    SCOPED_TRACE(reports);
    std::vector<Made> made = MakeAll(
        {Script(dir / "a.txt"), Script(dir / "out.txt"), Script(dir / "err-link.txt"), Script(dir / "no.txt"),
         Script(dir / "log.txt")},
        reports, outputs);
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made[0].task.item.kind, ItemKind::kScript);
    EXPECT_EQ(NotCheckedReason(made[1].task.item), Text(Msg::kIsStandardOutput));
    EXPECT_EQ(NotCheckedReason(made[2].task.item), Text(Msg::kIsStandardError));
    EXPECT_TRUE(made[2].task.report_path.empty());
    EXPECT_FALSE(made[2].plan.needs_check);
    EXPECT_EQ(made[3].task.item.kind, ItemKind::kScript);
    EXPECT_EQ(NotCheckedReason(made[4].task.item), Text(Msg::kIsOutputFile));
  }
}

// A script from standard input has a name and nothing else: no report, no
// file it could be, and another PATH of the same name is checked as well.
TEST(TaskMaker, ScriptFromStandardInput) {
  TempDir dir;
  WriteBytes(dir / "a.txt", "");
  RunOutputs outputs;
  outputs.Add(FileIdentity(dir / "a.txt"), RunStream::kOutputFile);
  WalkItem from_stdin = Script("x.txt");
  from_stdin.from_stdin = true;
  WalkItem named_as_output = from_stdin;
  named_as_output.path = dir / "a.txt";
  std::vector<Made> made = MakeAll({from_stdin, Script("x.txt"), from_stdin, named_as_output}, true, outputs);
  ASSERT_EQ(made.size(), 4u);
  for (std::size_t i : {0u, 2u, 3u}) {
    EXPECT_EQ(made[i].task.item.kind, ItemKind::kScript) << i;
    EXPECT_TRUE(made[i].task.report_path.empty()) << i;
    EXPECT_TRUE(made[i].plan.needs_check) << i;
  }
  EXPECT_EQ(made[1].task.report_path, "x_check.txt");
}

// Scripts that would write one report are put one after the other, each
// naming the one before it; without reports nothing is shared.
TEST(TaskMaker, ScriptsSharingOneReportOneAfterTheOther) {
  std::vector<WalkItem> items = {Script("d/x.txt"), Script("d/y.txt"), Script("d/x.ks"), Script("d/X.dat")};
  std::vector<Made> made = MakeAll(items, true);
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[0].plan.after, kNoTask);
  EXPECT_EQ(made[1].plan.after, kNoTask);
  EXPECT_EQ(made[2].plan.after, 0u);
  EXPECT_EQ(made[2].task.shares_with, "d/x.txt");
  EXPECT_EQ(made[3].plan.after, 2u);
  EXPECT_EQ(made[3].task.shares_with, "d/x.ks");
  EXPECT_EQ(made[3].task.report_path, "d/X_check.txt");
  for (const Made& m : MakeAll(items, false)) {
    EXPECT_EQ(m.plan.after, kNoTask);
    EXPECT_TRUE(m.task.report_path.empty());
    EXPECT_TRUE(m.task.shares_with.empty());
  }
}

}  // namespace

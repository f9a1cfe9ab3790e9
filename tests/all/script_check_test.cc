#include "script_check.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "run_tool.h"
#include "script_mend.h"
#include "task_records.h"
#include "test_util.h"

namespace {

// A finding as the output takes it, and the encoding's verdict.
std::string Outcome(const ScriptTask& task) {
  std::string text = FailureReason(task) + "|" + std::to_string(static_cast<int>(task.verdict)) + "@" +
                     std::to_string(task.encoding.bad_line);
  for (const Finding& f : task.findings) {
    text += " " + std::to_string(static_cast<int>(f.fault)) + ":" + std::to_string(f.line);
  }
  return text;
}

ScriptTask TaskOf(const std::string& path) {
  ScriptTask task;
  task.item.path = path;
  task.tool_path = path;
  return task;
}

// Sixty-four checks started together, each on its own thread's check, each
// fed to its own encoding check: each finds what it finds alone.
TEST(CheckScript, SixtyFourAtOnceEachAsAlone) {
  TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 64; ++i) {
    std::string script;
    // Faults on lines that differ per script, a long line in some, UTF-8 or
    // bytes Shift-JIS lacks in others.
    for (int n = 0; n < i; ++n) script += "x\r\n";
    script += i % 4 == 0 ? Sjis("＃bg\r\n") : i % 4 == 1 ? "  #bg\r\n" : i % 4 == 2 ? "\xe3\x81\x82\r\n" : "\x81\r\n";
    if (i % 3 == 0) script += std::string(5000, 'y') + "\r\n\r\n#bg\r\n";
    paths.push_back(dir / ("s" + std::to_string(i) + ".txt"));
    WriteBytes(paths.back(), script);
  }
  std::vector<std::string> alone;
  for (const std::string& path : paths) {
    ScriptTask task = TaskOf(path);
    CheckScript(CheckReport::kNone, &task);
    alone.push_back(Outcome(task));
  }
  std::vector<std::string> together(paths.size());
  std::mutex mutex;
  std::condition_variable go;
  std::size_t waiting = 0;
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    threads.emplace_back([&, i] {
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (++waiting == paths.size()) go.notify_all();
        go.wait(lock, [&] { return waiting == paths.size(); });
      }
      ScriptTask task = TaskOf(paths[i]);
      CheckScript(CheckReport::kNone, &task);
      together[i] = Outcome(task);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(together, alone);
  // What the scripts hold shows in the outcomes.
  EXPECT_EQ(alone[0], "|0@0 2:1 1:4");
  EXPECT_EQ(alone[2], "|2@3");
  EXPECT_EQ(alone[7], "|3@8");
  EXPECT_EQ(Entries(dir.path()).size(), paths.size()) << "no report written";
}

TEST(CheckScript, FailuresAsTheirReasons) {
  TempDir dir;
  ScriptTask missing = TaskOf(dir / "none.txt");
  CheckScript(CheckReport::kNone, &missing);
  EXPECT_EQ(FailureReason(missing), "cannot be opened: no such file or folder");
  ScriptTask written = TaskOf(dir / "none.txt");
  CheckScript(CheckReport::kWrite, &written);
  EXPECT_EQ(FailureReason(written), "cannot be opened: no such file or folder");
  // As scencheck, the report is begun before the script is opened.
  EXPECT_TRUE(PathExists(dir / "none_check.txt"));
  // A read that fails part way: /proc/self/mem has no byte at offset 0.
  ScriptTask unreadable = TaskOf("/proc/self/mem");
  CheckScript(CheckReport::kNone, &unreadable);
  EXPECT_EQ(FailureReason(unreadable), "read error: Input/output error");
  // The mend's own read says the same.
  for (MendMode mode : {MendMode::kFix, MendMode::kDiff}) {
    ScriptTask mended = TaskOf("/proc/self/mem");
    MendScript(mode, &mended);
    EXPECT_EQ(RefusalReason(mended.mend.refused, mended.mend.reason), "read error: Input/output error");
  }
}

// A report that cannot be made loses the entries, not the check: every
// finding is kept, and the reason names what stands at the report's path.
TEST(CheckScript, FindingsOfAScriptWhoseReportCannotBeMade) {
  TempDir dir;
  WriteBytes(dir / "s.txt", Sjis("＃a\r\n\r\n#b\r\n"));
  MakeDirectory(dir / "s_check.txt");
  ScriptTask task = TaskOf(dir / "s.txt");
  task.report_path = "s_check.txt";
  CheckScript(CheckReport::kWrite, &task);
  EXPECT_EQ(Outcome(task), "the report s_check.txt cannot be written: not a regular file; --no-reports checks "
                           "without writing reports|0@0 2:1 1:3");
}

}  // namespace

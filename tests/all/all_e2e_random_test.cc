// scencheck-all checks in its own process: what it lists and the reports it
// writes must be scencheck's, script by script, on both legs; with
// --no-reports it must leave the tree as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "faults.h"
#include "line_reader.h"
#include "messages.h"
#include "run_tool.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;

// Scripts of every fault, line end, zero byte, 0x1A and long line (pieces).
std::string RandomScript(std::mt19937* rng) {
  const std::string tokens[] = {
      "\x81\x5e", "\x81\x94", " ", "  ", "#", "/", "x", "\x82\xa0", "\r\n", "\n", "\r\n", "\r\n",
      "\r",       "\t",       "\0"s, "\x1a", std::string(1020, 'x'), std::string(1022, ' '),
  };
  std::string script;
  auto length = static_cast<int>((*rng)() % 40);
  for (int t = 0; t < length; ++t) {
    std::size_t pick = (*rng)() % std::size(tokens);
    // Rarely the end of text and the long lines, so that most scripts run on.
    if (pick >= std::size(tokens) - 3 && (*rng)() % 4 != 0) pick = (*rng)() % (std::size(tokens) - 3);
    script += tokens[pick];
  }
  return script;
}

long ReadString(void* source, char* buffer, std::size_t size) {
  auto* rest = static_cast<std::string_view*>(source);
  std::size_t n = std::min(size, rest->size());
  std::copy(rest->data(), rest->data() + n, buffer);
  rest->remove_prefix(n);
  return static_cast<long>(n);
}

// The editor line of each of the check's pieces, from 1: only a line feed
// ends a line.
std::vector<unsigned long long> LinesOfPieces(const std::string& script) {
  std::vector<unsigned long long> lines{0};
  std::string_view rest = script;
  auto reader = std::make_unique<LineReader>();
  std::vector<char> block(kLineBlockSize);
  StartLineReader(reader.get(), block.data(), ReadString, &rest);
  ScenarioLine line;
  unsigned long long at = 1;
  while (ReadLine(reader.get(), &line) > 0) {
    lines.push_back(at);
    if (line.bytes[line.size - 1] == '\n') ++at;
  }
  return lines;
}

// A finding as "LINE TEXT [CODE]", the text in UTF-8.
typedef std::vector<std::string> Findings;

// The report's fault entries, each with the editor line of the record after it.
Findings ReportFindings(const std::string& report, const std::string& script) {
  std::vector<unsigned long long> lines = LinesOfPieces(script);
  Findings found;
  const FaultInfo* pending = nullptr;
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find("\r\n", start);
    if (end == std::string::npos) end = report.size();
    std::string entry = report.substr(start, end - start);
    start = end + 2;
    if (pending != nullptr) {
      std::size_t number = std::stoul(entry);
      EXPECT_NE(entry.find(kLineLabelSuffix), std::string::npos) << entry;
      found.push_back(std::to_string(number < lines.size() ? lines[number] : 0) + " " + pending->utf8 + " [" +
                      pending->code + "]");
      pending = nullptr;
      continue;
    }
    for (const FaultInfo& fault : kFaults) {
      if (entry == std::string(fault.label) + kEntryColon + fault.sjis) pending = &fault;
    }
  }
  return found;
}

// scencheck-all's finding lines by script name: "NAME:LINE:COLUMN: SEVERITY:
// TEXT [CODE]", the column left out where it is not known; the column is
// not kept.
std::map<std::string, Findings> ListedFindings(const std::string& console) {
  std::map<std::string, Findings> listed;
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t lf = console.find('\n', start);
    std::string line = console.substr(start, lf - start);
    start = lf + 1;
    std::size_t txt = line.find(".txt:");
    if (txt == std::string::npos) continue;  // the summary
    std::size_t name = line.find_last_of("/\\", txt) + 1;
    std::string rest = line.substr(txt + 5);
    std::size_t colon = rest.find(": ");
    std::string severity_and_text = rest.substr(colon + 2);
    std::size_t text = severity_and_text.find(": ");
    std::string line_number = rest.substr(0, std::min(colon, rest.find(':')));
    listed[line.substr(name, txt + 4 - name)].push_back(line_number + " " + severity_and_text.substr(text + 2));
  }
  return listed;
}

// count random scripts in one folder: scencheck-all lists what each report
// says, and scencheck run on each alone writes the same report.
void CheckRandomScriptsAsScencheckDoes(int count) {
  TempDir dir;
  std::mt19937 rng(20251220);
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < count; ++i) {
    files.emplace_back("g/s" + std::to_string(10000 + i) + ".txt", RandomScript(&rng));
  }
  MakeFiles(dir, files);
  RunResult all = RunScencheckAll(dir.path(), {"g"});
  EXPECT_EQ(all.errors, "");
  std::map<std::string, Findings> listed = ListedFindings(all.console);
  int with_findings = 0;
  for (const auto& [name, script] : files) {
    std::string base = name.substr(2);
    std::string report_name = name.substr(0, name.size() - 4) + "_check.txt";
    std::string report = ReadBytes(dir / report_name);
    Findings expected = ReportFindings(report, script);
    with_findings += expected.empty() ? 0 : 1;
    EXPECT_EQ(listed[base], expected) << testing::PrintToString(script);
    // And scencheck run on it alone, named as the walk names it, writes the
    // same bytes.
    std::string walked = name;
    if (OnWindowsLeg()) walked[1] = '\\';
    ASSERT_EQ(RunScencheck(dir.path(), {ToolArgument(walked)}).status, 0);
    EXPECT_EQ(ReadBytes(dir / report_name), report) << testing::PrintToString(script);
    if (testing::Test::HasFailure()) return;
  }
  // Both kinds occur, or the comparison shows little.
  EXPECT_GT(with_findings, count / 4);
  EXPECT_LT(with_findings, count);
}

// Under Wine each scencheck run costs a tenth of a second: 30 scripts there.
TEST(AllInProcess, RandomScriptsListAndReportAsScencheckDoes) {
  CheckRandomScriptsAsScencheckDoes(OnWindowsLeg() ? 30 : 300);
}

// The same on ten times the scripts, for the rare script the smaller run
// misses; tens of seconds, so labelled slow.
TEST(AllInProcessSlow, ManyRandomScriptsListAndReportAsScencheckDoes) {
  CheckRandomScriptsAsScencheckDoes(OnWindowsLeg() ? 150 : 3000);
}

// Every name, size, time and content hash under a folder, folders too.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> seen;
  namespace fs = std::filesystem;
  auto describe = [&](const fs::path& path) {
    std::string facts = std::to_string(fs::last_write_time(path).time_since_epoch().count());
    if (fs::is_regular_file(path)) {
      std::string bytes = ReadBytes(path.string());
      facts += " " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>()(bytes));
    }
    seen[fs::relative(path, root).string()] = facts;
  };
  describe(root);
  for (const auto& entry : fs::recursive_directory_iterator(root)) describe(entry.path());
  return seen;
}

TEST(AllInProcess, NoReportsLeavesTheTreeAsItWas) {
  TempDir dir;
  MakeFiles(dir, {{"g/clean.txt", Sjis("#bg 01\r\n")},
                  {"g/faults.txt", Sjis("\r\n＃bg 01\r\n  #bg\r\n")},
                  {"g/old.txt", Sjis("#bg\r\n")},
                  {"g/old_check.txt", "an old report"},
                  {"g/h/deep.txt", Sjis("／a\r\n")}});
  const std::string findings =
      ":2:1: error: " + std::string(FaultOf(FaultKind::kCommandFullWidth).utf8) + " [SC3]\n";
  std::map<std::string, std::string> before = Snapshot(dir.path());
  RunResult listed = RunScencheckAll(dir.path(), {"--no-reports", "g"});
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.console.find("faults.txt" + findings), std::string::npos) << listed.console;
  EXPECT_NE(listed.console.find("4 scripts checked"), std::string::npos) << listed.console;
  EXPECT_EQ(Snapshot(dir.path()), before);

  // With --fix only the mended scripts change.
  RunResult fixed = RunScencheckAll(dir.path(), {"--no-reports", "--fix", "g"});
  EXPECT_EQ(fixed.status, 0) << fixed.console;
  std::map<std::string, std::string> after = Snapshot(dir.path());
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, facts] : before) {
    bool mended = name.find("faults.txt") != std::string::npos || name.find("deep.txt") != std::string::npos;
    // A mended script's folder changes too: the new file is renamed into it.
    bool its_folder = name == "g" || name == std::filesystem::path("g/h").make_preferred().string();
    if (mended) {
      EXPECT_NE(after[name], facts) << name;
    } else if (!its_folder) {
      EXPECT_EQ(after[name], facts) << name;
    }
  }
  EXPECT_EQ(ReadBytes(dir / "g/faults.txt"), Sjis("#bg 01\r\n#bg\r\n"));
}

TEST(AllInProcess, SixtyFourChecksAtOnceListAsOne) {
  TempDir dir;
  std::mt19937 rng(64);
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 200; ++i) files.emplace_back("g/s" + std::to_string(1000 + i) + ".txt", RandomScript(&rng));
  MakeFiles(dir, files);
  RunResult one = RunScencheckAll(dir.path(), {"-j", "1", "--no-reports", "g"});
  RunResult many = RunScencheckAll(dir.path(), {"-j", "64", "--no-reports", "g"});
  EXPECT_EQ(many.console, one.console);
  EXPECT_EQ(many.status, one.status);
  RunResult reports = RunScencheckAll(dir.path(), {"-j", "64", "g"});
  EXPECT_EQ(reports.console, one.console);
}

}  // namespace

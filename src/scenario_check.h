// The check of one script as a value: every piece of state a check needs
// lives in a ScenarioCheck, so that any number of checks run at once, each
// on its own object. scencheck is one such check with the console as its
// echo and a report; scencheck-all may run checks without either.
#ifndef SCENCHECK_SCENARIO_CHECK_H_
#define SCENCHECK_SCENARIO_CHECK_H_

#include <cstddef>
#include <string_view>

#include "check_report.h"
#include "faults.h"
#include "line_reader.h"
#include "line_rules.h"
#include "platform.h"
#include "run_state.h"

// One fault as the rules found it.
struct Finding {
  FaultKind fault;
  unsigned long long report_line;  // the number the report gives it: pieces counted
  unsigned long long line;         // the line an editor shows, from 1; only line feeds end one
  unsigned long long piece;        // which piece of that line, from 0
  // The fault's bytes in the piece as read: the mark ／ or ＃, the spaces
  // before '#', or for a blank line before a command the command line
  // without its line feed.
  std::size_t begin;
  std::size_t end;
  // For a blank line before a command, the editor lines of the first and
  // the last blank line before it (comment lines may lie between); else 0.
  unsigned long long blank_first;
  unsigned long long blank_last;
};

// Takes the findings of a check, one call each, in line order.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  virtual void Found(const Finding& finding) = 0;
};

// What a check shows on a console: its texts, and each line as read. Plain
// function pointers, so that scencheck needs no C++ runtime library for it.
struct CheckEcho {
  void (*print)(void* context, const char* text);
  // The line's bytes are valid only during the call.
  void (*line)(void* context, const ScenarioLine& line);
  // At the end of the scan: anything held goes out.
  void (*flush)(void* context);
  void* context;
};

// How a run of the check ended.
enum class CheckFailure {
  kNone,         // read to its end, whatever faults it holds
  kNoFileName,   // no path given
  kCannotOpen,   // the script cannot be opened
  kReadError,    // a read failed part way; the lines before were checked
  kPathTooLong,  // the report's path would be longer than 259 bytes; nothing checked
};

enum class CheckReport { kWrite, kNone };

class ScenarioCheck {
 public:
  // Both may be null; they must outlive the check's runs.
  explicit ScenarioCheck(const CheckEcho* echo = nullptr, FindingSink* sink = nullptr) noexcept;
  // Does not let a report go: Run does, and whoever calls Report()'s
  // MakeCheckFile calls its ReleaseCheckFile.
  ~ScenarioCheck();
  ScenarioCheck(const ScenarioCheck&) = delete;
  ScenarioCheck& operator=(const ScenarioCheck&) = delete;

  // One whole check of the script at path, as scencheck runs it. With
  // kWrite the report beside it is made and written as ever; with kNone
  // nothing but the script is touched. The bytes come from read(source)
  // when read is given, else from the file at path. Returns 1 when the
  // script was read to its end and no entry was lost, else 0; the reason
  // is in Failure(), EntriesLost() and ReportError().
  int Run(const char* path, CheckReport report, ReadBytesFn read = nullptr, void* source = nullptr);

  CheckFailure Failure() const { return failure_; }
  bool EntriesLost() const { return report_.WriteErrorFlag != 0; }
  // Why the report lost its first entry of the run: a LastPlatformError
  // code (platform.h), 0 when none was lost or no reason is known.
  int ReportError() const { return report_.LossError(); }

  // The parts of a run, each as scencheck always had them.
  // Checks the script that read delivers from source, or without read the
  // file at path; the path is shown either way. Returns 1 when it was read
  // to its end, whatever faults it holds; 0 when no path is given, the file
  // cannot be opened, or a read fails part way, with the reason printed
  // through the echo and kept in Failure().
  int ReadSce(const char* path, ReadBytesFn read, void* source);
  // Checks every line read from source: 1 at its end, 0 after a read error.
  int ScanLines(ReadBytesFn read, void* source);
  // Readies the rules for a new script.
  void StartLineRules();
  // The rules on one line, numbered `number` in the report, with its entry
  // and line record after a fault. Returns kRuleClaimed for a comment, a
  // blank line or a command in its place, kRuleFault after a fault, and
  // kRuleNone for a line no rule claims.
  int CheckLine(std::string_view line, unsigned long long number);

  // The report this check writes, when it writes one.
  CheckReportFile& Report() { return report_; }

  // 1 once a WORNING or ERROR entry was found in this run.
  int ErrorFlag = 0;
  // 1 while the last line that counts for the blank-line rule was blank.
  // Comment lines do not count.
  int BlankFlag = 0;
  // Pieces read by the last scan: the report's numbering.
  unsigned long long LineCount = 0;

 private:
  void Print(const char* text);
  // CheckLine for a line that is not plain.
  int CheckRuleLine(std::string_view line, unsigned long long number);
  void ReportFault(FaultKind fault, const LineClass& place, std::string_view line, unsigned long long number);
  void WriteLineRecord(unsigned long long number, std::string_view line);
  void EmitFinding(FaultKind fault, std::size_t begin, std::size_t end, unsigned long long number);

  const CheckEcho* echo_;
  FindingSink* sink_;
  bool writes_report_ = true;
  CheckFailure failure_ = CheckFailure::kNone;
  CheckReportFile report_;
  // Where the scan stands, for the findings: the editor line and piece of
  // the line being checked, the blank run before it, the fault pending.
  // Kept only when a sink takes the findings.
  unsigned long long line_ = 1;
  unsigned long long piece_ = 0;
  unsigned long long blank_first_ = 0;
  unsigned long long blank_last_ = 0;
  // The reader's block, too large for a stack; the reader itself is a
  // local of the scan. Taken from malloc, not new, so that scencheck links
  // no C++ runtime library; null if none was to be had.
  char* block_;
};

#endif  // SCENCHECK_SCENARIO_CHECK_H_

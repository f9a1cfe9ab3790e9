#include "scenario_check.h"

#include <cstdlib>

#include "check_path.h"
#include "messages.h"

ScenarioCheck::ScenarioCheck(const CheckEcho* echo, FindingSink* sink) noexcept
    : echo_(echo), sink_(sink), block_(static_cast<char*>(std::malloc(kLineBlockSize))) {}

// The report is let go by Run, or by the caller that made it: a close in a
// destructor would need the C++ runtime's unwinding, which scencheck does
// without (close may be a thread's cancellation point).
ScenarioCheck::~ScenarioCheck() { std::free(block_); }

void ScenarioCheck::Print(const char* text) {
  if (echo_ != nullptr && echo_->print != nullptr) echo_->print(echo_->context, text);
}

int ScenarioCheck::Run(const char* path, CheckReport report, ReadBytesFn read, void* source) {
  ErrorFlag = 0;
  WriteErrorFlag = 0;
  failure_ = CheckFailure::kNone;
  writes_report_ = report == CheckReport::kWrite;
  if (writes_report_ && path != nullptr) {
    if (!MakeCheckFilePath(path, CheckFilePath)) {
      Print(kConsolePathTooLong);
      failure_ = CheckFailure::kPathTooLong;
      return 0;
    }
    MakeCheckFile(DeleteFilePath(CheckFilePath));
    WriteCheck(path, kTextChecking);
  }
  int completed = ReadSce(path, read, source);
  if (!completed) {
    Print(kConsoleScanFailed);
  } else if (writes_report_) {
    WriteCheck(kLabelResult, ErrorFlag ? kTextErrors : kTextOk);
  }
  // Lost entries make the report incomplete: the run must not pass as good.
  if (WriteErrorFlag) Print(kConsoleWriteFailed);
  ReleaseCheckFile();
  writes_report_ = true;
  return completed && !WriteErrorFlag ? 1 : 0;
}

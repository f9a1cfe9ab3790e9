// scencheck: checks one Shift-JIS scenario script for layout faults in its
// comment and command lines and writes <name>_check.txt beside it.
#include "check_path.h"
#include "check_report.h"
#include "console.h"
#include "messages.h"
#include "platform.h"
#include "run_state.h"
#include "scenario_scan.h"
#include "text.h"

namespace {

void EchoArguments(int argc, char* argv[]) {
  char echo[kTextSize];
  for (int i = 0; i < argc; ++i) {
    FormatText(echo, "argv[%d]=%s", i, argv[i]);
    PrintLine(echo);
  }
}

int EndRun(int status) {
  FlushConsole();
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  InitPlatform();
  ErrorFlag = 0;
  WriteErrorFlag = 0;
  EchoArguments(argc, argv);
  if (argc < 2) return EndRun(0);

  const char* scenario = argv[1];
  if (!MakeCheckFilePath(scenario, CheckFilePath)) {
    PrintLine(kConsolePathTooLong);
    return EndRun(1);
  }
  DeleteFilePath(CheckFilePath);
  WriteCheck(scenario, kTextChecking);

  int status = 0;
  if (ReadSce(scenario)) {
    WriteCheck(kLabelResult, ErrorFlag ? kTextErrors : kTextOk);
  } else {
    PrintLine(kConsoleScanFailed);
    status = 1;
  }
  // Lost entries make the report incomplete: the run must not pass as good.
  if (WriteErrorFlag) {
    PrintLine(kConsoleWriteFailed);
    status = 1;
  }
  return EndRun(status);
}

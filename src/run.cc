// One run of scencheck, from the echo of its arguments to its exit status.
#include "run.h"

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
  ReleaseCheckFile();
  FlushConsole();
  return status;
}

}  // namespace

int RunCheck(int argc, char* argv[]) {
  ErrorFlag = 0;
  WriteErrorFlag = 0;
  // `scencheck s.txt >> s.txt`: the echo would grow the script as it is
  // read, without end. Print nothing and fail the run instead.
  const bool console_is_script = argc >= 2 && StdoutIsFile(argv[1]);
  if (console_is_script) DropConsole();
  EchoArguments(argc, argv);
  if (argc < 2) return EndRun(0);

  const char* scenario = argv[1];
  if (!MakeCheckFilePath(scenario, CheckFilePath)) {
    PrintLine(kConsolePathTooLong);
    return EndRun(1);
  }
  MakeCheckFile(DeleteFilePath(CheckFilePath));
  WriteCheck(scenario, kTextChecking);

  int status = console_is_script ? 1 : 0;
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

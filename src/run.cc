// One run of scencheck, from the echo of its arguments to its exit status.
#include "run.h"

#include "console.h"
#include "line_echo.h"
#include "platform.h"
#include "run_state.h"
#include "scenario_check.h"
#include "text.h"

namespace {

// The process's one check. Not a local: a local with a destructor would
// need the C++ runtime's unwinding, which scencheck does without.
ScenarioCheck console_check(&kConsoleEcho);

void EchoArguments(int argc, char* argv[]) {
  char echo[kTextSize];
  for (int i = 0; i < argc; ++i) {
    FormatText(echo, "argv[%d]=%s", i, argv[i]);
    PrintLine(echo);
  }
}

}  // namespace

int RunCheck(int argc, char* argv[]) {
  // `scencheck s.txt >> s.txt`: the echo would grow the script as it is
  // read, without end. Print nothing and fail the run instead.
  const bool console_is_script = argc >= 2 && StdoutIsFile(argv[1]);
  if (console_is_script) DropConsole();
  EchoArguments(argc, argv);
  if (argc < 2) {
    FlushConsole();
    return 0;
  }
  const int passed = console_check.Run(argv[1], CheckReport::kWrite);
  FlushConsole();
  return passed && !console_is_script ? 0 : 1;
}

// One run of scencheck, from the echo of its arguments to its exit status.
#include "run.h"

#include "console.h"
#include "line_echo.h"
#include "platform.h"
#include "run_state.h"
#include "scenario_check.h"
#include "text.h"

namespace {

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
  ConsoleEcho echo;
  ScenarioCheck check(&echo);
  const int passed = check.Run(argv[1], CheckReport::kWrite);
  FlushConsole();
  return passed && !console_is_script ? 0 : 1;
}

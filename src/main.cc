// scencheck: checks one Shift-JIS scenario script for layout faults in its
// comment and command lines and writes <name>_check.txt beside it.
#include "platform.h"
#include "run.h"

int main(int argc, char* argv[]) {
  InitPlatform();
  return RunCheck(argc, argv);
}

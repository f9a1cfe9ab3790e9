/*
 * Demands all three facts; one missing and the program ends at once.
 */
#include "key_wait.h"

bool ShouldWaitForKey(const ConsoleFacts& facts) {
  return facts.has_console && facts.console_processes == 1 && facts.stdin_is_console;
}

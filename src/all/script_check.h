// One script's way through scencheck-all: checked by running scencheck on
// it while its bytes are checked for their encoding, then its report read
// back into output lines.
#ifndef SCENCHECK_ALL_SCRIPT_CHECK_H_
#define SCENCHECK_ALL_SCRIPT_CHECK_H_

#include <string>
#include <string_view>

#include "encoding_check.h"
#include "output_format.h"
#include "walk.h"

struct ScriptTask {
  WalkItem item;
  std::string tool_path;    // what scencheck is given
  std::string report_path;  // tool form; "" when the path is too long for one
  std::string shares_with;  // an earlier script with the same report
  // Filled by the check.
  int status = -1;
  std::string not_checked;  // why the check did not complete
  EncodingCheck encoding;
  Encoding verdict = Encoding::kShiftJis;
};

// Why scencheck failed, from the last lines of its console; "" when they
// name no failure.
std::string FailureReason(std::string_view console_tail);

// Runs the check; on a worker thread.
void CheckScript(const std::string& scencheck, ScriptTask* task);

// Appends the task's output lines to out and counts them.
void EmitTask(OutputFormat format, ScriptTask* task, Totals* totals, std::string* out);

#endif  // SCENCHECK_ALL_SCRIPT_CHECK_H_

// One script's way through scencheck-all: checked by running scencheck on
// it, its bytes checked for their encoding meanwhile, then its report read
// back into output lines.
#ifndef SCENCHECK_ALL_SCRIPT_CHECK_H_
#define SCENCHECK_ALL_SCRIPT_CHECK_H_

#include <string>
#include <string_view>

#include "encoding_check.h"
#include "mend.h"
#include "output_format.h"
#include "unified_diff.h"
#include "walk.h"

// What became of a script's mend, with --fix or --diff.
struct MendOutcome {
  bool tried = false;
  MendPlan plan;
  std::string refused;  // why the script was left as it is
  bool mended = false;  // the mended script stands in its place
  DiffPlan diff;        // with --diff: its hunks, written as the task is emitted
};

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
  MendOutcome mend;
};

// Why scencheck failed, from the last lines of its console; "" when they
// name no failure.
std::string FailureReason(std::string_view console_tail);

// Runs scencheck on the script.
void CheckScript(const std::string& scencheck, ScriptTask* task);
// Checks the script's encoding; beside the checks, on a thread of its own.
void CheckScriptEncoding(ScriptTask* task);

// Appends the task's output lines to out and counts them.
void EmitTask(OutputFormat format, ScriptTask* task, Totals* totals, std::string* out);

#endif  // SCENCHECK_ALL_SCRIPT_CHECK_H_

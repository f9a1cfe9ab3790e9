// One script's way through scencheck-all: checked in this process by the
// check scencheck runs, its bytes checked for their encoding as the check
// reads them, then its findings made into output lines.
#ifndef SCENCHECK_ALL_SCRIPT_CHECK_H_
#define SCENCHECK_ALL_SCRIPT_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

#include "encoding_check.h"
#include "mend.h"
#include "output_format.h"
#include "scenario_check.h"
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
  std::string tool_path;    // what scencheck would be given; "" when the code page cannot hold it
  std::string report_path;  // tool form; "" when the path is too long for one, or no report is written
  std::string shares_with;  // an earlier script with the same report
  // Filled by the check.
  std::vector<Finding> findings;
  std::string not_checked;  // why the check did not complete
  EncodingCheck encoding;
  Encoding verdict = Encoding::kShiftJis;
  MendOutcome mend;
};

// Why a check did not complete, as scencheck-all words it; "" when it did.
std::string FailureReason(CheckFailure failure, bool entries_lost);

// Checks the script as scencheck does, its report written beside it with
// kWrite; unless the encoding was checked already, it is checked on the
// same read.
void CheckScript(CheckReport report, bool encoding_checked, ScriptTask* task);
// Checks the script's encoding on a read of its own: a mend needs the
// verdict before the check runs.
void CheckScriptEncoding(ScriptTask* task);

// Hands the task's records to sink, in output order, and counts them.
void EmitTask(RecordSink* sink, ScriptTask* task, Totals* totals);

#endif  // SCENCHECK_ALL_SCRIPT_CHECK_H_

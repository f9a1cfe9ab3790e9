// One script's way through scencheck-all: checked in this process by the
// check scencheck runs, its bytes checked for their encoding as the check
// reads them. What became of it is kept as facts; task_records.h makes
// them into the output's records.
#ifndef SCENCHECK_ALL_SCRIPT_CHECK_H_
#define SCENCHECK_ALL_SCRIPT_CHECK_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "buffered_output.h"
#include "diff_hunks.h"
#include "encoding_check.h"
#include "mend.h"
#include "scenario_check.h"
#include "walk.h"

// Why a mend left the script as it is. Where the system gave a reason, the
// outcome's reason holds it.
enum class MendRefusal {
  kNone,
  kReadError,           // the script could not be read whole
  kNotShiftJis,         // its encoding is in doubt: by design
  kLink,                // the reason says which: by design
  kNoWriteAccess,       // the reason says why: read-only
  kCannotKeep,          // the reason says what: an attribute, or what the system said of the script
  kFolderTakesNoFile,   // no new file beside it
  kCannotWriteNewFile,  // the reason says why: no space, a file-size limit
  kChangedWhileMended,
  kCannotReplace,       // the new file could not take its place
  kCannotReopen,        // --diff: the second read could not open it
  kChangedWhileDiffed,
};

// Whether the mend leaves such a script by design, whoever runs it and
// whenever: a finding, like a fault left inside a long line. Every other
// refusal is a failure of the run, which did not do what it was asked.
bool RefusedByDesign(MendRefusal refusal);

// What became of a script's mend, with --fix or --diff.
struct MendOutcome {
  bool tried = false;
  MendPlan plan;
  MendRefusal refused = MendRefusal::kNone;
  std::string reason;   // the system's, for the refusals that have one
  bool mended = false;  // the mended script stands in its place
  DiffPlan diff;        // with --diff: its hunks, written as the task is emitted
  // With --diff, why --fix would refuse the script whose diff is shown:
  // kNoWriteAccess or kFolderTakesNoFile, the system's words in fix_reason.
  MendRefusal fix_refusal = MendRefusal::kNone;
  std::string fix_reason;

  bool Refused() const { return refused != MendRefusal::kNone; }
  void Refuse(MendRefusal why, std::string system_reason = "") {
    refused = why;
    reason = std::move(system_reason);
  }
};

struct ScriptTask {
  WalkItem item;
  std::string tool_path;    // what scencheck would be given; "" when the code page cannot hold it
  std::string report_path;  // tool form; "" when the path is too long for one, or no report is written
  std::string shares_with;  // an earlier script with the same report
  RunEnd* run_end = nullptr;  // when set, the check reads no further once the output is lost
  // Filled by the check.
  std::vector<Finding> findings;
  CheckFailure failure = CheckFailure::kNone;
  std::string open_reason;    // the system's, for kCannotOpen: "" when it gave none
  int read_error = 0;         // for kReadError: a LastPlatformError code (platform.h), 0 if none
  bool entries_lost = false;  // the report lost some of its entries; the findings are whole
  int report_error = 0;       // why the first was lost: a LastPlatformError code, 0 if none
  EncodingCheck encoding;  // of the check's read
  Encoding verdict = Encoding::kShiftJis;
  MendOutcome mend;

  // Whether the check did not complete.
  bool NotChecked() const { return failure != CheckFailure::kNone || entries_lost; }
};

// Checks the script as scencheck does, its report written beside it with
// kWrite, and its encoding on the same read: what the check reports is what
// the script holds now, whatever a mend read before.
void CheckScript(CheckReport report, ScriptTask* task);

#endif  // SCENCHECK_ALL_SCRIPT_CHECK_H_

// A script's mend with --fix or --diff: planned on its bytes, and with
// --fix written beside it and put in its place, unless it must be left as
// it is (an encoding finding, a link, read-only, a folder that takes no
// new file).
#ifndef SCENCHECK_ALL_SCRIPT_MEND_H_
#define SCENCHECK_ALL_SCRIPT_MEND_H_

#include <string>
#include <string_view>

#include "script_check.h"

enum class MendMode { kFix, kDiff };

// Mends the script, or with kDiff makes the diff of its mend. The encoding
// check must have run.
void MendScript(MendMode mode, ScriptTask* task);

// With kDiff, writes the diff of the script's mend to out, the script read
// again: on the calling thread, so that diffs come in the tasks' order and
// none is held whole. On failure the task's mend says why.
void WriteMendDiff(ScriptTask* task, DiffOutput* out);

#endif  // SCENCHECK_ALL_SCRIPT_MEND_H_

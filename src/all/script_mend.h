// A script's mend with --fix or --diff: planned on its bytes, and with
// --fix written beside it and put in its place, unless it must be left as
// it is (an encoding finding, a link, read-only, a folder that takes no
// new file).
#ifndef SCENCHECK_ALL_SCRIPT_MEND_H_
#define SCENCHECK_ALL_SCRIPT_MEND_H_

#include "script_check.h"

enum class MendMode { kFix, kDiff };

// Mends the script, or with kDiff makes the diff of its mend. The encoding
// check must have run.
void MendScript(MendMode mode, ScriptTask* task);

#endif  // SCENCHECK_ALL_SCRIPT_MEND_H_

// A script's mend with --fix or --diff: planned on its bytes, and with
// --fix written beside it and put in its place, unless it must be left as
// it is (an encoding finding, a link, read-only, a folder that takes no
// new file). With --diff, the want of write access is only noted.
#ifndef SCENCHECK_ALL_SCRIPT_MEND_H_
#define SCENCHECK_ALL_SCRIPT_MEND_H_

#include "script_check.h"

enum class MendMode { kFix, kDiff };

// Mends the script, or with kDiff makes the diff of its mend: its plan, its
// encoding's verdict and its hash come from one reading of it, and a
// script that is not what that reading saw is left as it is.
void MendScript(MendMode mode, ScriptTask* task);
// Once the check has read the script again: a script the mend refused as
// not Shift-JIS that the check read as Shift-JIS changed in between, and
// its line says so rather than point at a warning that is not there.
void SettleMend(ScriptTask* task);

#endif  // SCENCHECK_ALL_SCRIPT_MEND_H_

// A task's diff, with --diff: the hunks its mend found, written out as the
// run reaches the task, the script read again for the lines they show.
#ifndef SCENCHECK_ALL_TASK_DIFF_H_
#define SCENCHECK_ALL_TASK_DIFF_H_

#include "diff_names.h"
#include "script_check.h"
#include "unified_diff.h"

// Writes the diff of the script's mend to out, the script read again and
// named by names: on the calling thread, so that diffs come in the tasks'
// order and none is held whole. On failure the task's mend says why.
void WriteMendDiff(ScriptTask* task, const DiffNames& names, DiffOutput* out);

#endif  // SCENCHECK_ALL_TASK_DIFF_H_

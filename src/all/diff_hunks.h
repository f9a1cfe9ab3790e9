// The hunks of a mend's diff, as values: where each lies in the script and
// what changes in it, found by one reading of the mend, three lines of
// context around each change as diff gives them. unified_diff.h writes them.
#ifndef SCENCHECK_ALL_DIFF_HUNKS_H_
#define SCENCHECK_ALL_DIFF_HUNKS_H_

#include <string>
#include <vector>

#include "mend.h"

// A hunk's ranges, as its "@@ -OLD,COUNT +NEW,COUNT @@" line gives them,
// and the byte offsets in the script of its first line and past its last.
struct DiffHunk {
  unsigned long long old_start, old_count, new_start, new_count, offset, end;
};

// Lines the mend changes, by their numbers in the script: a run of lines
// removed, or one line whose start `before` becomes `after`.
struct DiffChange {
  unsigned long long line;
  unsigned long long count;  // lines removed; 0 for a mark
  std::string before, after;
};

struct DiffPlan {
  std::vector<DiffHunk> hunks;
  std::vector<DiffChange> changes;  // in line order
};

// Reads the script from its start and finds the hunks of its mend. false
// on a read error.
bool FindDiffHunks(const MendSource& source, const MendPlan& plan, DiffPlan* diff);

#endif  // SCENCHECK_ALL_DIFF_HUNKS_H_

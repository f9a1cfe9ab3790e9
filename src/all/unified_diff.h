// The unified diff of a mend, as `git diff` writes one, for a review before
// anything is written and a patch that `git apply` and `patch -p1` apply:
// three lines of context, each line the script's own bytes with its own line
// end, the names quoted as git quotes them.
//
// It streams, so that memory does not grow with the diff or with a line's
// length: a reading of the mend finds the hunks, where each lies and what
// changes in it, on a worker; the diff is written later, as the output
// reaches the script, each hunk's lines read again from the script by
// offset, in pieces. What is held is the hunks, the changes (as many as
// the mend's plan has) and one block of the script.
#ifndef SCENCHECK_ALL_UNIFIED_DIFF_H_
#define SCENCHECK_ALL_UNIFIED_DIFF_H_

#include <string>
#include <string_view>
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

// Where the diff's text goes, a piece at a time. false stops the diff.
class DiffOutput {
 public:
  virtual ~DiffOutput() = default;
  virtual bool Put(std::string_view text) = 0;
};

// Reads the script from its start and finds the hunks of its mend. false
// on a read error.
bool FindDiffHunks(const MendSource& source, const MendPlan& plan, DiffPlan* diff);

enum class DiffResult { kWritten, kReadError, kOutputError, kChanged };

// The name a patch gives a path with `/` between its steps: the same steps
// less the root, the empty ones and ".", which git apply refuses. A ".."
// stays: patch and git apply refuse to leave their folder unless told to.
std::string PatchName(std::string_view slash_path);

// A name in a diff's header as git writes it: in double quotes, with C's
// escapes and \NNN for the other bytes, when it holds a control byte, a
// double quote, a backslash or a byte from 0x80 on; else as it is.
std::string GitQuoted(std::string_view name);

// Writes the diff of the script at slash_path (a path as PatchName takes
// it), reading the hunks' lines from script by offset: nothing when there
// is no hunk. kChanged when the script no longer holds what the hunks were
// found in; the diff is then cut short.
DiffResult WriteDiff(const MendSource& script, const DiffPlan& diff, std::string_view slash_path,
                     DiffOutput* out);

#endif  // SCENCHECK_ALL_UNIFIED_DIFF_H_

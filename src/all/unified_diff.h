// The unified diff of a mend, as `diff -u` shows one, for a review before
// anything is written: three lines of context, the script's lines turned to
// UTF-8 for the reader.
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

// Turns a line of the script (Shift-JIS) into UTF-8 for display. It is
// handed a line in pieces that never split a character.
typedef std::string (*ToUtf8Fn)(std::string_view sjis);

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

// Writes the diff, reading the hunks' lines from script by offset: nothing
// when there is no hunk. kChanged when the script no longer holds what the
// hunks were found in; the diff is then cut short.
DiffResult WriteDiff(const MendSource& script, const DiffPlan& diff, std::string_view path,
                     ToUtf8Fn to_utf8, DiffOutput* out);

#endif  // SCENCHECK_ALL_UNIFIED_DIFF_H_

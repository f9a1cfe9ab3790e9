// The unified diff of a mend, as `diff -u` shows one, for a review before
// anything is written: three lines of context, the script's lines turned to
// UTF-8 for the reader.
//
// It streams, so that memory does not grow with the diff or with a line's
// length: a first reading of the mend finds the hunks' ranges, which a
// hunk's header needs before its lines; a second writes the hunks in
// pieces, each line read again from the script by its offset. What is held
// is the ranges, a few lines' offsets and one block of the script.
#ifndef SCENCHECK_ALL_UNIFIED_DIFF_H_
#define SCENCHECK_ALL_UNIFIED_DIFF_H_

#include <string>
#include <string_view>
#include <vector>

#include "mend.h"

// Turns a line of the script (Shift-JIS) into UTF-8 for display. It is
// handed a line in pieces that never split a character.
typedef std::string (*ToUtf8Fn)(std::string_view sjis);

// A hunk's ranges, as its "@@ -OLD,COUNT +NEW,COUNT @@" line gives them.
struct DiffHunk {
  unsigned long long old_start, old_count, new_start, new_count;
};

// Where the diff's text goes, a piece at a time. false stops the diff.
class DiffOutput {
 public:
  virtual ~DiffOutput() = default;
  virtual bool Put(std::string_view text) = 0;
};

// Reads the script from its start and finds the hunks of its mend. false
// on a read error.
bool FindDiffHunks(const MendSource& source, const MendPlan& plan, std::vector<DiffHunk>* hunks);

enum class DiffResult { kWritten, kReadError, kOutputError, kChanged };

// Two readers of one script: one read through as the mend reads it, the
// other for its lines by offset.
struct DiffScript {
  MendSource through;
  MendSource lines;
};

// Writes the diff of the hunks found: nothing when there are none.
// kChanged when the script no longer reads as it did when the hunks were
// found; the diff is then cut short.
DiffResult WriteDiff(const DiffScript& script, const MendPlan& plan, const std::vector<DiffHunk>& hunks,
                     std::string_view path, ToUtf8Fn to_utf8, DiffOutput* out);

#endif  // SCENCHECK_ALL_UNIFIED_DIFF_H_

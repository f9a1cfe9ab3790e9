// The unified diff of a mend, as `git diff` writes one, for a review before
// anything is written and a patch that `git apply` and `patch -p1` apply:
// three lines of context, each line the script's own bytes with its own line
// end, the names quoted as git quotes them.
//
// It streams, so that memory does not grow with the diff or with a line's
// length: the hunks (diff_hunks.h) are found on a worker; the diff is
// written later, as the output reaches the script, each hunk's lines read
// again from the script by offset, in pieces. What is held is the hunks,
// the changes and one block of the script.
#ifndef SCENCHECK_ALL_UNIFIED_DIFF_H_
#define SCENCHECK_ALL_UNIFIED_DIFF_H_

#include <string>
#include <string_view>
#include <vector>

#include "diff_hunks.h"
#include "mend.h"

// Where the diff's text goes, a piece at a time. false stops the diff.
class DiffOutput {
 public:
  virtual ~DiffOutput() = default;
  virtual bool Put(std::string_view text) = 0;
};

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

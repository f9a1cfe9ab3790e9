#include "task_diff.h"

#include <string>

#include "files.h"
#include "platform.h"

namespace {

// The diff's second read, by offset: nothing is compared with it but the
// plan, so it is not hashed.
long ReadPlain(void* source, char* buffer, std::size_t size) {
  return ReadInput(*static_cast<int*>(source), buffer, size);
}

bool SkipPlain(void* source, unsigned long long offset) {
  return SeekInput(*static_cast<int*>(source), offset);
}

}  // namespace

void WriteMendDiff(ScriptTask* task, const DiffNames& names, DiffOutput* out) {
  MendOutcome& mend = task->mend;
  if (mend.diff.hunks.empty() || mend.Refused()) return;
  std::string reason;
  int input = OpenDisplayPath(task->item.path, &reason);
  DiffResult result = DiffResult::kReadError;
  if (input >= 0) {
    result = WriteDiff({ReadPlain, SkipPlain, &input}, mend.diff, names.NameOf(task->item.path), out);
    CloseInput(input);
  }
  switch (result) {
    case DiffResult::kWritten:
    case DiffResult::kOutputError:  // the run says so
      break;
    case DiffResult::kReadError:
      if (reason.empty()) {
        mend.Refuse(MendRefusal::kReadError);
      } else {
        mend.Refuse(MendRefusal::kCannotReopen, reason);
      }
      break;
    case DiffResult::kChanged:
      mend.Refuse(MendRefusal::kChangedWhileDiffed);
      break;
  }
}

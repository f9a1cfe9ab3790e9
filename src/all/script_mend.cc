#include "script_mend.h"

#include "all_platform.h"
#include "platform.h"
#include "text.h"
#include "unified_diff.h"

namespace {

long ReadHandle(void* source, char* buffer, std::size_t size) {
  return ReadInput(*static_cast<int*>(source), buffer, size);
}

bool SkipHandle(void* source, unsigned long long offset) {
  return SeekInput(*static_cast<int*>(source), offset);
}

// Gathers the mended bytes and writes them to the new file in large
// writes: the mend hands them over a line at a time.
class NewFileSink : public MendSink {
 public:
  explicit NewFileSink(NewFile* file) : file_(file) {}
  bool Write(std::string_view bytes) override {
    buffer_.append(bytes);
    return buffer_.size() < kBufferSize || Flush();
  }
  bool Remove(std::string_view /*line*/) override { return true; }
  void Mark(const MarkEdit& /*edit*/) override {}
  // Writes what is gathered; false once a write has failed.
  bool Flush() {
    if (!failed_ && !buffer_.empty()) failed_ = !WriteNewFile(file_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return !failed_;
  }
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  NewFile* file_;
  std::string buffer_;
  bool failed_ = false;
};

// Why a script with something to mend must be left as it is, or "".
std::string Refusal(const ScriptTask& task) {
  if (task.verdict != Encoding::kShiftJis) return "it is not saved as Shift-JIS (see the warning above)";
  return ReplaceRefusal(task.item.path);
}

// Writes the mended script beside it and puts it in its place.
void ReplaceScript(const MendSource& source, int input, ScriptTask* task) {
  MendOutcome& mend = task->mend;
  std::string reason;
  NewFile* file = CreateNewFile(task->item.path, &reason);
  if (file == nullptr) {
    CloseInput(input);
    mend.refused = "its folder cannot take a new file: " + reason;
    return;
  }
  NewFileSink sink(file);
  bool written = ApplyMend(source, mend.plan, &sink) && sink.Flush();
  // Windows replaces no file that is still open.
  CloseInput(input);
  if (!written) {
    DropNewFile(file);
    mend.refused = sink.failed() ? "cannot write the new file" : "read error";
    return;
  }
  if (!ReplaceWithNewFile(file, &reason)) {
    mend.refused = "cannot put the mended script in its place: " + reason;
    return;
  }
  mend.mended = true;
}

}  // namespace

void MendScript(MendMode mode, ScriptTask* task) {
  MendOutcome& mend = task->mend;
  std::string reason;
  int input = OpenDisplayPath(task->item.path, &reason);
  if (input < 0) return;  // the check says why
  MendSource source{ReadHandle, SkipHandle, &input};
  mend.tried = true;
  if (!PlanMend(source, &mend.plan)) {
    mend.refused = "read error";
  } else if (mend.plan.Changes()) {
    mend.refused = Refusal(*task);
  }
  if (!mend.refused.empty() || !mend.plan.Changes()) {
    CloseInput(input);
    return;
  }
  if (mode == MendMode::kFix) {
    ReplaceScript(source, input, task);
    return;
  }
  if (!FindDiffHunks(source, mend.plan, &mend.diff)) mend.refused = "read error";
  CloseInput(input);
}

void WriteMendDiff(ScriptTask* task, DiffOutput* out) {
  MendOutcome& mend = task->mend;
  if (mend.diff.hunks.empty() || !mend.refused.empty()) return;
  std::string reason;
  int input = OpenDisplayPath(task->item.path, &reason);
  DiffResult result = DiffResult::kReadError;
  if (input >= 0) {
    result = WriteDiff({ReadHandle, SkipHandle, &input}, mend.diff, task->item.path, DisplaySjis, out);
    CloseInput(input);
  }
  switch (result) {
    case DiffResult::kWritten:
    case DiffResult::kOutputError:  // the run says so
      break;
    case DiffResult::kReadError:
      mend.refused = reason.empty() ? "read error" : "cannot be opened again: " + reason;
      break;
    case DiffResult::kChanged:
      mend.refused = "the script changed while its diff was made: that diff is cut short";
      break;
  }
}

std::string DisplaySjis(std::string_view bytes) {
  std::string out;
  if (SjisToUtf8(bytes, &out)) return out;
  // A character at a time, so that only what is none shows as an escape.
  out.clear();
  const char hex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = IsLeadByte(bytes[i]) && i + 1 < bytes.size() ? 2 : 1;
    if (!SjisToUtf8(bytes.substr(i, n), &out)) {
      for (std::size_t k = i; k < i + n; ++k) {
        auto b = static_cast<unsigned char>(bytes[k]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 0xF];
      }
    }
    i += n;
  }
  return out;
}

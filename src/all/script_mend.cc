#include "script_mend.h"

#include "files.h"
#include "platform.h"
#include "replace_file.h"
#include "text.h"
#include "diff_hunks.h"

namespace {

// The script's handle, its bytes hashed in file order as they are read: a
// read again from an earlier offset adds only what lies beyond.
struct HashedInput {
  int handle;
  unsigned long long offset = 0;  // of the next read
  ByteHash hash;                  // of the bytes before hash.size()
};

long ReadHandle(void* source, char* buffer, std::size_t size) {
  auto* in = static_cast<HashedInput*>(source);
  long got = ReadInput(in->handle, buffer, size);
  if (got <= 0) return got;
  unsigned long long end = in->offset + static_cast<unsigned long long>(got);
  if (in->offset <= in->hash.size() && end > in->hash.size()) {
    auto skip = static_cast<std::size_t>(in->hash.size() - in->offset);
    in->hash.Add(std::string_view(buffer + skip, static_cast<std::size_t>(got) - skip));
  }
  in->offset = end;
  return got;
}

bool SkipHandle(void* source, unsigned long long offset) {
  auto* in = static_cast<HashedInput*>(source);
  if (!SeekInput(in->handle, offset)) return false;
  in->offset = offset;
  return true;
}

// Reads on to the end what the hash has not seen (a mend may stop at a
// 0x1A); false on a read error.
bool HashToEnd(HashedInput* in) {
  if (!SkipHandle(in, in->hash.size())) return false;
  char block[16384];
  long got;
  do {
    got = ReadHandle(in, block, sizeof block);
  } while (got > 0);
  return got == 0;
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

// Refuses a script with something to mend that must be left as it is.
void RefuseWhatMustStay(ScriptTask* task) {
  if (task->verdict != Encoding::kShiftJis) {
    task->mend.Refuse(MendRefusal::kNotShiftJis);
    return;
  }
  Refusal refusal = ReplaceRefusal(task->item.path);
  if (refusal.kind != RefusalKind::kNone) task->mend.Refuse(MendRefusal::kCannotKeep, refusal.text);
}


// Writes the mended script beside it and puts it in its place, unless the
// script is not what the plan read.
void ReplaceScript(const MendSource& source, HashedInput* in, const std::string& stamp,
                   ScriptTask* task) {
  MendOutcome& mend = task->mend;
  std::string reason;
  bool planned_whole = HashToEnd(in);
  ByteHash planned = in->hash;
  NewFile* file = CreateNewFile(task->item.path, stamp, &reason);
  if (file == nullptr) {
    CloseInput(in->handle);
    mend.Refuse(MendRefusal::kFolderTakesNoFile, reason);
    return;
  }
  TestHoldMend();
  NewFileSink sink(file);
  in->hash = ByteHash();
  bool written = planned_whole && ApplyMend(source, mend.plan, &sink) && sink.Flush();
  bool same = written && HashToEnd(in) && in->hash.size() == planned.size() &&
              in->hash.Value() == planned.Value();
  // Windows replaces no file that is still open.
  CloseInput(in->handle);
  if (!written) {
    DropNewFile(file);
    mend.Refuse(sink.failed() ? MendRefusal::kCannotWriteNewFile : MendRefusal::kReadError);
    return;
  }
  if (!same) {
    DropNewFile(file);
    mend.Refuse(MendRefusal::kChangedWhileMended);
    return;
  }
  switch (ReplaceWithNewFile(file, &reason)) {
    case Replaced::kDone: mend.mended = true; break;
    case Replaced::kScriptChanged: mend.Refuse(MendRefusal::kChangedWhileMended); break;
    case Replaced::kCannotKeep: mend.Refuse(MendRefusal::kCannotKeep, reason); break;
    case Replaced::kFailed: mend.Refuse(MendRefusal::kCannotReplace, reason); break;
  }
}

}  // namespace

void MendScript(MendMode mode, ScriptTask* task) {
  MendOutcome& mend = task->mend;
  std::string reason;
  int input = OpenDisplayPath(task->item.path, &reason);
  if (input < 0) return;  // the check says why
  // Taken before the first read: what the plan reads is this file.
  std::string stamp = OpenedFileStamp(input);
  HashedInput in{input, 0, ByteHash()};
  MendSource source{ReadHandle, SkipHandle, &in};
  mend.tried = true;
  if (!PlanMend(source, &mend.plan)) {
    mend.Refuse(MendRefusal::kReadError);
  } else if (mend.plan.Changes()) {
    RefuseWhatMustStay(task);
  }
  if (mend.Refused() || !mend.plan.Changes()) {
    CloseInput(input);
    return;
  }
  if (mode == MendMode::kFix) {
    ReplaceScript(source, &in, stamp, task);
    return;
  }
  if (!FindDiffHunks(source, mend.plan, &mend.diff)) mend.Refuse(MendRefusal::kReadError);
  CloseInput(input);
}

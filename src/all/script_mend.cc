#include "script_mend.h"

#include "files.h"
#include "platform.h"
#include "replace_file.h"
#include "system_reason.h"
#include "text.h"
#include "diff_hunks.h"

namespace {

// The script's handle, its bytes hashed in file order as they are read: a
// read again from an earlier offset adds only what lies beyond. The bytes
// the hash takes are fed to the encoding check too while it is set, so
// that the verdict is of the very bytes the plan read.
struct HashedInput {
  int handle;
  unsigned long long offset = 0;  // of the next read
  ByteHash hash;                  // of the bytes before hash.size()
  EncodingCheck* encoding = nullptr;
  int read_error = 0;  // the platform's code of a read that failed
};

// The system's reason for the read that failed, "" when it gave none.
std::string ReadErrorReason(const HashedInput& in) {
  return in.read_error > 0 ? SystemReason(in.read_error) : std::string();
}

long ReadHandle(void* source, char* buffer, std::size_t size) {
  auto* in = static_cast<HashedInput*>(source);
  long got = ReadInput(in->handle, buffer, size);
  if (got < 0) in->read_error = LastPlatformError();
  if (got <= 0) return got;
  unsigned long long end = in->offset + static_cast<unsigned long long>(got);
  if (in->offset <= in->hash.size() && end > in->hash.size()) {
    auto skip = static_cast<std::size_t>(in->hash.size() - in->offset);
    std::string_view fresh(buffer + skip, static_cast<std::size_t>(got) - skip);
    in->hash.Add(fresh);
    if (in->encoding != nullptr) FeedEncodingCheck(in->encoding, fresh.data(), fresh.size());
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
    if (!failed_ && !buffer_.empty()) failed_ = !WriteNewFile(file_, buffer_.data(), buffer_.size(), &reason_);
    buffer_.clear();
    return !failed_;
  }
  bool failed() const { return failed_; }
  const std::string& reason() const { return reason_; }  // the system's, once failed

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  NewFile* file_;
  std::string buffer_;
  bool failed_ = false;
  std::string reason_;
};

// With --diff, notes why --fix would not write a script whose diff is
// shown: the want of write access, which a diff does not need.
void NoteWriteAccess(const std::string& refusal, MendOutcome* mend) {
  mend->fix_refusal = MendRefusal::kNoWriteAccess;
  mend->fix_reason = refusal;
}

// Refuses a script with something to mend that must be left as it is, by
// the verdict on the bytes the plan read.
void RefuseWhatMustStay(MendMode mode, Encoding verdict, ScriptTask* task) {
  MendOutcome& mend = task->mend;
  if (verdict != Encoding::kShiftJis) {
    mend.Refuse(MendRefusal::kNotShiftJis);
    return;
  }
  Refusal refusal = ReplaceRefusal(task->item.path);
  switch (refusal.kind) {
    case RefusalKind::kNone: break;
    case RefusalKind::kLink: mend.Refuse(MendRefusal::kLink, refusal.text); return;
    case RefusalKind::kUnknown: mend.Refuse(MendRefusal::kCannotKeep, refusal.text); return;
    // Another user's script, or one the run may not write: a diff needs
    // neither.
    case RefusalKind::kOwner:
    case RefusalKind::kNoWriteAccess:
      if (mode == MendMode::kFix) {
        mend.Refuse(refusal.kind == RefusalKind::kOwner ? MendRefusal::kCannotKeep : MendRefusal::kNoWriteAccess,
                    refusal.text);
      } else {
        NoteWriteAccess(refusal.text, &mend);
      }
      return;
  }
  // --fix learns of its folder by making the new file.
  if (mode == MendMode::kFix) return;
  std::string folder = FolderRefusal(task->item.path);
  if (!folder.empty()) {
    mend.fix_refusal = MendRefusal::kFolderTakesNoFile;
    mend.fix_reason = folder;
  }
}

// Writes the mended script beside it and puts it in its place, unless the
// script is not what the plan read: in->hash is of the whole script as the
// plan and the verdict read it.
void ReplaceScript(const MendSource& source, HashedInput* in, const std::string& stamp,
                   ScriptTask* task) {
  MendOutcome& mend = task->mend;
  std::string reason;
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
  bool written = ApplyMend(source, mend.plan, &sink) && sink.Flush();
  bool same = written && HashToEnd(in) && in->hash.size() == planned.size() &&
              in->hash.Value() == planned.Value();
  // Windows replaces no file that is still open.
  CloseInput(in->handle);
  if (!written) {
    DropNewFile(file);
    if (sink.failed()) {
      mend.Refuse(MendRefusal::kCannotWriteNewFile, sink.reason());
    } else {
      mend.Refuse(MendRefusal::kReadError, ReadErrorReason(*in));
    }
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
  EncodingCheck encoding;
  HashedInput in{input, 0, ByteHash(), &encoding};
  MendSource source{ReadHandle, SkipHandle, &in};
  mend.tried = true;
  if (!PlanMend(source, &mend.plan)) {
    mend.Refuse(MendRefusal::kReadError, ReadErrorReason(in));
  } else if (mend.plan.Changes()) {
    // Read to the end (a plan may stop at a 0x1A), the hash and the verdict
    // are of one reading, the one the mend is made from.
    if (HashToEnd(&in)) {
      RefuseWhatMustStay(mode, FinishEncodingCheck(&encoding), task);
    } else {
      mend.Refuse(MendRefusal::kReadError, ReadErrorReason(in));
    }
  }
  in.encoding = nullptr;
  if (mend.Refused() || !mend.plan.Changes()) {
    CloseInput(input);
    return;
  }
  if (mode == MendMode::kFix) {
    ReplaceScript(source, &in, stamp, task);
    return;
  }
  if (!FindDiffHunks(source, mend.plan, &mend.diff)) mend.Refuse(MendRefusal::kReadError, ReadErrorReason(in));
  CloseInput(input);
}

void SettleMend(ScriptTask* task) {
  if (task->mend.refused == MendRefusal::kNotShiftJis && !task->NotChecked() &&
      task->verdict == Encoding::kShiftJis) {
    task->mend.Refuse(MendRefusal::kChangedWhileMended);
  }
}

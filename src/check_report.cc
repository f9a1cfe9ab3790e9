#include "check_report.h"

#include <cstddef>

#include "messages.h"

namespace {

bool IsSameFile(const ReportFile& a, const ReportFile& b) {
  return a.volume == b.volume && a.index == b.index;
}

// An old report that could not be deleted is emptied only if this run may
// write it, and only if no other name of it would lose its bytes.
bool MayEmpty(const ReportFile& file) { return !file.read_only && file.links == 1; }

// Opens the file for this run: a new one, or the one a refused delete left.
// On failure *error says why: the old file's open, when that was tried.
int OpenForRun(const char* path, DeleteResult deleted, ReportFile* file, bool* made, int* error) {
  int handle = OpenReport(path, ReportOpen::kCreateNew, file);
  *made = handle >= 0;
  if (handle < 0) *error = LastPlatformError();
  // A file found after a delete that went through was made by another run
  // just now: it is that run's.
  if (handle < 0 && deleted == DeleteResult::kRefused) {
    handle = OpenReport(path, ReportOpen::kExisting, file);
    if (handle < 0) *error = LastPlatformError();
  }
  return handle;
}

// Readies the file opened for the run: locked, and emptied if it is an old
// one. Returns 1, or 0 with *error saying why not. The lock comes before
// the old file is emptied: a run that holds it keeps its bytes. (A
// read-only file made here is refused by each entry.)
int ReadyForRun(int handle, const ReportFile& file, bool made, int* error) {
  if (!made && !MayEmpty(file)) {
    *error = file.read_only ? kRefusedReadOnly : kRefusedOtherNames;
    return 0;
  }
  if (!LockReport(handle) || (!made && !TruncateReport(handle, 0))) {
    *error = LastPlatformError();
    return 0;
  }
  return 1;
}

// Collects an entry in Windows text form and writes it in as few calls as
// its length allows: almost every entry goes out in one write.
struct EntryWriter {
  int handle;
  int ok;
  int error;  // why the first write failed
  std::size_t used;
  char buffer[4096];
};

void FlushEntry(EntryWriter* writer) {
  if (writer->used > 0 && !WriteOutput(writer->handle, writer->buffer, writer->used) && writer->ok) {
    writer->ok = 0;
    writer->error = LastPlatformError();
  }
  writer->used = 0;
}

void PutByte(EntryWriter* writer, char byte) {
  if (writer->used == sizeof writer->buffer) FlushEntry(writer);
  writer->buffer[writer->used++] = byte;
}

void PutText(EntryWriter* writer, const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\n') PutByte(writer, '\r');
    PutByte(writer, *text);
  }
}

// Lets an entry's handle go; the held one, which a system may hand out for
// an entry, stays to the run's end.
int CloseEntry(int handle, int held) { return handle == held ? 1 : CloseOutput(handle); }

}  // namespace

int CheckReportFile::LoseEntry(int error) {
  if (!WriteErrorFlag) loss_error_ = error;
  WriteErrorFlag = 1;
  return 0;
}

int CheckReportFile::MakeCheckFile(DeleteResult deleted) {
  ReleaseCheckFile();
  ReportFile file;
  bool made = false;
  int handle = OpenForRun(CheckFilePath, deleted, &file, &made, &make_error_);
  if (handle < 0) return 0;
  if (!ReadyForRun(handle, file, made, &make_error_)) {
    (void)CloseOutput(handle);
    return 0;
  }
  held_ = handle;
  held_file_ = file;
  return 1;
}

void CheckReportFile::ReleaseCheckFile() {
  if (held_ < 0) return;
  // Every entry was written whole before the run went on, through a handle
  // of its own or, on Windows, this one; its close can lose nothing.
  (void)CloseOutput(held_);
  held_ = -1;
}

int CheckReportFile::WriteCheck(const char* label, const char* text) {
  if (held_ < 0) return LoseEntry(make_error_);
  ReportFile file;
  EntryWriter writer;
  writer.handle = OpenReportEntry(held_, held_file_, CheckFilePath, &file);
  if (writer.handle < 0) return LoseEntry(LastPlatformError());
  if (!IsSameFile(file, held_file_) || file.read_only) {
    (void)CloseEntry(writer.handle, held_);
    return LoseEntry(IsSameFile(file, held_file_) ? kRefusedReadOnly : kRefusedReplaced);
  }
  writer.ok = 1;
  writer.error = 0;
  writer.used = 0;
  if (label != nullptr) PutText(&writer, label);
  if (text != nullptr) {
    PutText(&writer, kEntryColon);
    PutText(&writer, text);
    PutText(&writer, "\n");
  }
  FlushEntry(&writer);
  if (!CloseEntry(writer.handle, held_) && writer.ok) {
    writer.ok = 0;
    writer.error = LastPlatformError();
  }
  if (writer.ok) return 1;
  // Half an entry would read as a whole one: take back what went in. The
  // held handle is on the same file and still open.
  (void)TruncateReport(held_, file.size);
  return LoseEntry(writer.error);
}

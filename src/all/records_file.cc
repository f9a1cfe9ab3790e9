/*
 * Owns one output handle from Open until Close or the destructor, and empties the file once, ahead
 * of the first bytes written.
 */
#include "records_file.h"

#include <string_view>

#include "files.h"
#include "output_files.h"

RecordsFile::~RecordsFile() {
  std::string reason;
  if (handle_ >= 0) (void)CloseAppendFile(handle_, &reason);
}

bool RecordsFile::Open(const std::string& path, std::string* reason) {
  handle_ = OpenOutputFile(path, reason);
  if (handle_ < 0) return false;
  // Taken after the open, when a file that was missing exists.
  identity_ = FileIdentity(path);
  return true;
}

int RecordsFile::Write(const char* bytes, std::size_t size) {
  if (unwritten_) return 1;
  std::string reason;  // the run says once that the output is lost
  if (!emptied_ && !EmptyOutputFile(handle_, &reason)) return 0;
  emptied_ = true;
  return AppendToFile(handle_, std::string_view(bytes, size), &reason) ? 1 : 0;
}

bool RecordsFile::Close(std::string* reason) {
  int handle = handle_;
  // Cleared before the close, so that the destructor does not close the handle again.
  handle_ = -1;
  return handle < 0 || CloseAppendFile(handle, reason);
}

// --output-file: the file the run's records and summary go to in place of
// standard output. It is made when missing at the run's start, and emptied
// only at the first write, so that a FILE which the walk finds among the
// scripts before anything is written stays byte for byte as it was.
#ifndef SCENCHECK_ALL_RECORDS_FILE_H_
#define SCENCHECK_ALL_RECORDS_FILE_H_

#include <atomic>
#include <cstddef>
#include <string>

class RecordsFile {
 public:
  RecordsFile() = default;
  ~RecordsFile();
  RecordsFile(const RecordsFile&) = delete;
  RecordsFile& operator=(const RecordsFile&) = delete;

  // false with *reason set when the file cannot be opened for writing.
  bool Open(const std::string& path, std::string* reason);
  // The file's identity, as files.h's FileIdentity gives it; "" for none.
  const std::string& Identity() const { return identity_; }

  // Writes every byte, emptying the file first the first time; 0 when not
  // all went. Once left unwritten, a write counts as done.
  int Write(const char* bytes, std::size_t size);
  // From now on nothing is written: the file is one of the scripts. Set
  // from any thread.
  void LeaveUnwritten() { unwritten_ = true; }

  // false with *reason set when what was written may not have reached it.
  bool Close(std::string* reason);

 private:
  int handle_ = -1;
  bool emptied_ = false;
  std::string identity_;
  std::atomic<bool> unwritten_{false};
};

#endif  // SCENCHECK_ALL_RECORDS_FILE_H_

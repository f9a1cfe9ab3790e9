// In-memory implementation of platform.h for the fuzz targets.
#include "platform_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform.h"

namespace {

// A file's contents; a handle keeps them after the name is gone, as an
// open file outlives its deletion.
struct Node {
  std::string bytes;
  // Drawn from next_index, so a file put again at the same path gets another number and can be
  // told from the one it replaced.
  unsigned long long index;
  int locked_by = -1;  // the handle holding the lock, or -1
};

struct Handle {
  std::shared_ptr<Node> node;
  std::size_t pos;  // next byte to read; unused for writing
  bool reading;
  // For writing: bytes this handle may still write before it fails, or -1.
  long long write_budget;
};

std::map<std::string, std::shared_ptr<Node>> files;
std::set<std::string> directories;
std::map<int, Handle> handles;
// Starts past the three standard descriptors. Numbers are not reused, even after a reset, so a
// closed handle cannot come to mean another file.
int next_handle = 3;
unsigned long long next_index = 1;
std::size_t read_chunk = 1 << 16;
// SIZE_MAX means reads do not fail, since no read position gets that far.
std::size_t failing_read = SIZE_MAX;
std::string console;
int existing_opens = 0;
int failing_open = -1;
EntryFailure failure = EntryFailure::kOpen;
std::size_t failure_keep = 0;
int failure_error = 0;
bool truncate_fails = false;
int create_error = 0;
// Kept per thread, as errno is. A success does not clear it, so it tells something only right
// after a failed call.
thread_local int last_error = 0;

// Every failure goes through here, as every failed system call sets errno.
int Fail(int error, int result) {
  last_error = error;
  return result;
}

std::shared_ptr<Node> NewNode(const std::string& bytes) {
  auto node = std::make_shared<Node>();
  node->bytes = bytes;
  node->index = next_index++;
  return node;
}

int Open(const std::shared_ptr<Node>& node, bool reading, long long write_budget) {
  int handle = next_handle++;
  handles[handle] = Handle{node, 0, reading, write_budget};
  return handle;
}

// Null for a handle that is unknown, closed or open for reading, which callers here turn into a
// failure.
Handle* Writable(int handle) {
  auto it = handles.find(handle);
  return it == handles.end() || it->second.reading ? nullptr : &it->second;
}

}  // namespace

void ResetMemoryPlatform() {
  files.clear();
  directories.clear();
  handles.clear();
  read_chunk = 1 << 16;
  failing_read = SIZE_MAX;
  console.clear();
  existing_opens = 0;
  // An open count is never -1, so this alone disarms the planned entry failure, whatever its other
  // settings still hold.
  failing_open = -1;
  truncate_fails = false;
  create_error = 0;
}

void PutMemoryFile(const std::string& path, const std::string& bytes) {
  files[path] = NewNode(bytes);
}
void PutMemoryDirectory(const std::string& path) { directories.insert(path); }

const std::string* MemoryFile(const std::string& path) {
  auto it = files.find(path);
  return it == files.end() ? nullptr : &it->second->bytes;
}

// At least 1, because a read of 0 bytes would look like the end of the file.
void SetMemoryReadChunk(std::size_t bytes) { read_chunk = std::max<std::size_t>(bytes, 1); }
void SetMemoryFailingRead(std::size_t after) { failing_read = after; }
void SetMemoryFailingEntry(int time, EntryFailure how, std::size_t keep, int error) {
  failing_open = time;
  failure = how;
  failure_keep = keep;
  failure_error = error;
}
void SetMemoryFailingCreate(int error) { create_error = error; }
const std::string& MemoryStdout() { return console; }
int OpenMemoryHandles() { return static_cast<int>(handles.size()); }

void InitPlatform() {}

int LastPlatformError() { return last_error; }

DeleteResult DeleteFilePath(const char* path) {
  if (directories.count(path) != 0) return DeleteResult::kRefused;
  // Only the name goes: a handle still open shares the node and can go on using its bytes.
  return files.erase(path) == 1 ? DeleteResult::kDeleted : DeleteResult::kAbsent;
}

int OpenInput(const char* path) {
  if (directories.count(path) != 0) return Fail(kRefusedNotRegular, -1);
  auto it = files.find(path);
  if (it == files.end()) return Fail(ENOENT, -1);
  return Open(it->second, true, -1);
}

long ReadInput(int handle, char* buffer, std::size_t size) {
  auto it = handles.find(handle);
  if (it == handles.end() || !it->second.reading) return Fail(EBADF, -1);
  Handle& h = it->second;
  const std::string& bytes = h.node->bytes;
  // Checked before the end of the file: with failing_read 10, a 10-byte file ends in EIO, while a
  // 9-byte one ends normally with 0.
  if (h.pos >= failing_read) return Fail(EIO, -1);
  // Stopping exactly at failing_read hands out the good bytes first. With a chunk of 4 and
  // failing_read 10, reads give 4, 4 and 2 bytes, and the next one fails.
  std::size_t n = std::min({size, read_chunk, bytes.size() - h.pos, failing_read - h.pos});
  std::memcpy(buffer, bytes.data() + h.pos, n);
  h.pos += n;
  return static_cast<long>(n);
}

void CloseInput(int handle) { handles.erase(handle); }

int OpenReport(const char* path, ReportOpen how, ReportFile* file) {
  if (directories.count(path) != 0) return Fail(kRefusedNotRegular, -1);
  auto it = files.find(path);
  long long budget = -1;
  if (how == ReportOpen::kCreateNew) {
    // An existing file wins over a planned create error, so the caller sees EEXIST and can tell
    // the two apart.
    if (it != files.end()) return Fail(EEXIST, -1);
    if (create_error != 0) return Fail(create_error, -1);
    it = files.emplace(path, NewNode("")).first;
  } else {
    // Counts each open of an existing report that no directory blocks, even if the file turns out
    // to be absent. Creating a report is not counted, so time 0 is the first open after it.
    if (existing_opens++ == failing_open) {
      if (failure == EntryFailure::kOpen) return Fail(failure_error, -1);
      // The open itself succeeds; the budget makes a later write through this handle fail.
      budget = static_cast<long long>(failure_keep);
      truncate_fails = failure == EntryFailure::kWriteAndTruncate;
    }
    if (it == files.end()) return Fail(ENOENT, -1);
  }
  const Node& node = *it->second;
  *file = ReportFile{0, node.index, 1, node.bytes.size(), false};
  return Open(it->second, false, budget);
}

int LockReport(int handle) {
  Handle* h = Writable(handle);
  if (h == nullptr) return Fail(EBADF, 0);
  int holder = h->node->locked_by;
  // A lock whose holder is no longer in the handle table counts as free, and the holder may lock
  // again.
  if (holder != -1 && holder != handle && handles.count(holder) != 0) return Fail(kRefusedHeld, 0);
  h->node->locked_by = handle;
  return 1;
}

int OpenReportEntry(int /*held*/, const ReportFile& /*held_file*/, const char* path,
                    ReportFile* file) {
  // Shares the open count with OpenReport, so a planned failure can hit an entry's open too.
  return OpenReport(path, ReportOpen::kExisting, file);
}

int TruncateReport(int handle, unsigned long long size) {
  Handle* h = Writable(handle);
  // Only shrinks: a size past the end is refused rather than filled with zeros.
  if (h == nullptr || truncate_fails || size > h->node->bytes.size()) return Fail(failure_error, 0);
  h->node->bytes.resize(size);
  return 1;
}

int WriteOutput(int handle, const char* bytes, std::size_t size) {
  Handle* h = Writable(handle);
  if (h == nullptr) return Fail(EBADF, 0);
  if (h->write_budget >= 0 && static_cast<unsigned long long>(h->write_budget) < size) {
    // The part that fits still goes in, as on a disk that fills up. With 5 bytes left, a write of
    // 8 appends 5 and fails, and later non-empty writes append nothing.
    h->node->bytes.append(bytes, static_cast<std::size_t>(h->write_budget));
    h->write_budget = 0;
    return Fail(failure_error, 0);
  }
  if (h->write_budget >= 0) h->write_budget -= static_cast<long long>(size);
  h->node->bytes.append(bytes, size);
  return 1;
}

int CloseOutput(int handle) {
  auto it = handles.find(handle);
  if (it == handles.end()) return Fail(EBADF, 0);
  // Frees the lock only if this handle holds it; closing another handle on the same file leaves it
  // in place.
  if (it->second.node->locked_by == handle) it->second.node->locked_by = -1;
  handles.erase(it);
  return 1;
}

int StdoutIsFile(const char*) { return 0; }

int WriteStdout(const char* bytes, std::size_t size) {
  console.append(bytes, size);
  return 1;
}

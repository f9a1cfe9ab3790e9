// In-memory implementation of platform.h for the fuzz targets.
#include "platform_memory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform.h"

namespace {

struct Handle {
  std::string path;
  std::size_t pos;  // next byte to read; unused for appending
  bool reading;
};

std::map<std::string, std::string> files;
std::set<std::string> directories;
std::map<int, Handle> handles;
int next_handle = 3;
std::size_t read_chunk = 1 << 16;
std::string console;
int appends = 0;
int failing_append = -1;

int Open(const std::string& path, bool reading) {
  int handle = next_handle++;
  handles[handle] = Handle{path, 0, reading};
  return handle;
}

}  // namespace

void ResetMemoryPlatform() {
  files.clear();
  directories.clear();
  handles.clear();
  read_chunk = 1 << 16;
  console.clear();
  appends = 0;
  failing_append = -1;
}

void PutMemoryFile(const std::string& path, const std::string& bytes) { files[path] = bytes; }
void PutMemoryDirectory(const std::string& path) { directories.insert(path); }

const std::string* MemoryFile(const std::string& path) {
  auto it = files.find(path);
  return it == files.end() ? nullptr : &it->second;
}

void SetMemoryReadChunk(std::size_t bytes) { read_chunk = std::max<std::size_t>(bytes, 1); }
void SetMemoryFailingAppend(int time) { failing_append = time; }
const std::string& MemoryStdout() { return console; }
int OpenMemoryHandles() { return static_cast<int>(handles.size()); }

void InitPlatform() {}

void DeleteFilePath(const char* path) { files.erase(path); }

int OpenInput(const char* path) {
  if (files.count(path) == 0) return -1;
  return Open(path, true);
}

long ReadInput(int handle, char* buffer, std::size_t size) {
  auto it = handles.find(handle);
  if (it == handles.end() || !it->second.reading) return -1;
  Handle& h = it->second;
  const std::string& bytes = files[h.path];
  std::size_t n = std::min({size, read_chunk, bytes.size() - h.pos});
  std::memcpy(buffer, bytes.data() + h.pos, n);
  h.pos += n;
  return static_cast<long>(n);
}

void CloseInput(int handle) { handles.erase(handle); }

int OpenAppend(const char* path) {
  if (directories.count(path) != 0 || appends++ == failing_append) return -1;
  files[path];  // created if absent
  return Open(path, false);
}

int WriteOutput(int handle, const char* bytes, std::size_t size) {
  auto it = handles.find(handle);
  if (it == handles.end() || it->second.reading) return 0;
  files[it->second.path].append(bytes, size);
  return 1;
}

int CloseOutput(int handle) { return handles.erase(handle) == 1 ? 1 : 0; }

int WriteStdout(const char* bytes, std::size_t size) {
  console.append(bytes, size);
  return 1;
}

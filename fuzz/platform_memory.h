// An in-memory implementation of platform.h, so that a fuzz target can run
// the tool in-process and look at its console and report afterwards.
#ifndef SCENCHECK_FUZZ_PLATFORM_MEMORY_H_
#define SCENCHECK_FUZZ_PLATFORM_MEMORY_H_

#include <cstddef>
#include <string>

// Empties the file system and the console and closes every handle.
void ResetMemoryPlatform();

void PutMemoryFile(const std::string& path, const std::string& bytes);
void PutMemoryDirectory(const std::string& path);
// The file's bytes, or nullptr if there is no file at path.
const std::string* MemoryFile(const std::string& path);

// Every read hands out at most this many bytes, so that block boundaries
// fall where the fuzzer likes.
void SetMemoryReadChunk(std::size_t bytes);

// Reads fail once `after` bytes of a file have been read through a handle,
// as a disk that goes bad part way does.
void SetMemoryFailingRead(std::size_t after);

// How the report's open for one entry goes wrong.
enum class EntryFailure {
  kOpen,              // the open fails, as when a folder stands at the path
  kWrite,             // writes fail once `keep` bytes have gone in
  kWriteAndTruncate,  // so do they, and taking the bytes back fails too
};
// The time-th open of an existing report (0 for the first) fails as how
// says, the failing call with error as its LastPlatformError.
void SetMemoryFailingEntry(int time, EntryFailure how, std::size_t keep, int error = 0);
// Every new file's making fails with error, as in a folder the run may not
// write or on a full disk; 0 lets them be made again.
void SetMemoryFailingCreate(int error);

const std::string& MemoryStdout();
// How many handles are open; a run must leave none behind.
int OpenMemoryHandles();

#endif  // SCENCHECK_FUZZ_PLATFORM_MEMORY_H_

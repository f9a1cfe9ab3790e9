// Standard output and standard error as the run writes them: gathered in
// a buffer and written in pieces of about kOutputChunk, so that a large
// run makes few writes and holds little; a failed write is remembered.
#ifndef SCENCHECK_ALL_BUFFERED_OUTPUT_H_
#define SCENCHECK_ALL_BUFFERED_OUTPUT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "console_io.h"
#include "unified_diff.h"

// Output goes out in writes of about this size, and at once whenever the
// run waits for a check.
inline constexpr std::size_t kOutputChunk = 64 * 1024;

class Output {
 public:
  // write is one of console_io.h's: WriteResults, WriteBytes or WriteErrors.
  explicit Output(int (*write)(const char*, std::size_t) = WriteResults) : write_(write) {}
  // Writes what is gathered.
  void Flush();
  // Writes what is gathered once it is a chunk.
  void FlushFull() {
    if (text.size() >= kOutputChunk) Flush();
  }
  std::string text;
  bool failed = false;

 private:
  int (*write_)(const char*, std::size_t);
};

// A diff goes out as it is made, in writes of about kOutputChunk.
class OutputDiff : public DiffOutput {
 public:
  explicit OutputDiff(Output* output) : output_(output) {}
  bool Put(std::string_view text) override;

 private:
  Output* output_;
};

#endif  // SCENCHECK_ALL_BUFFERED_OUTPUT_H_

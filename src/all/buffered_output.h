// Standard output and standard error as the run writes them: gathered in
// a buffer and written in pieces of about kOutputChunk, so that a large
// run makes few writes and holds little; a failed write is remembered.
#ifndef SCENCHECK_ALL_BUFFERED_OUTPUT_H_
#define SCENCHECK_ALL_BUFFERED_OUTPUT_H_

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console_io.h"
#include "unified_diff.h"

// Output goes out in writes of about this size, and at once whenever the
// run waits for a check.
inline constexpr std::size_t kOutputChunk = 64 * 1024;

class Output {
 public:
  // Writes bytes whole, 0 when not all went: one of console_io.h's
  // WriteResults, WriteBytes or WriteErrors, or --output-file's.
  using WriteFn = std::function<int(const char*, std::size_t)>;
  explicit Output(WriteFn write = WriteResults) : write_(std::move(write)) {}
  // Writes what is gathered.
  void Flush();
  // Writes what is gathered once it is a chunk.
  void FlushFull() {
    if (text.size() >= kOutputChunk) Flush();
  }
  std::string text;
  bool failed = false;

 private:
  WriteFn write_;
};

// The end of a run before its walk is done. Ended: no task is made after
// (an output is one of the scripts). Lost: its output is lost too (a write
// failed, or standard output's reader has gone), so that the checks in
// flight stop between their blocks. Set and read from any thread.
class RunEnd {
 public:
  // watch_reader: standard output carries the run's output, and a reader
  // of it that has gone loses the run.
  explicit RunEnd(bool watch_reader = true) : watch_reader_(watch_reader) {}
  void End() { ended_ = true; }
  void Lose() {
    lost_ = true;
    End();
  }
  bool Ended() const { return ended_; }
  bool Lost() const { return lost_; }
  // For a check's reader before its block-th block: Lost(), and every so
  // many blocks whether standard output's reader has gone, which loses it.
  bool LostBefore(unsigned long long block);
  bool ReaderGone() const { return reader_gone_; }

 private:
  bool watch_reader_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> lost_{false};
  std::atomic<bool> reader_gone_{false};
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

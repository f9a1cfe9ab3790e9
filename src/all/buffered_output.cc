#include "buffered_output.h"

namespace {

// 1 MB of 64 KB blocks: the system is asked a few hundred times a second
// at most, for a check that reads about 4 GB a second.
constexpr unsigned long long kBlocksPerAsk = 16;

}  // namespace

bool RunEnd::LostBefore(unsigned long long block) {
  if (Lost()) return true;
  if (!watch_reader_ || block % kBlocksPerAsk != 0 || !OutputReaderGone()) return false;
  reader_gone_ = true;
  Lose();
  return true;
}

void Output::Flush() {
  // Once a write failed the rest is not tried: the run is ending.
  if (!text.empty() && !failed && !write_(text.data(), text.size())) failed = true;
  text.clear();
}

bool OutputDiff::Put(std::string_view text) {
  output_->text += text;
  output_->FlushFull();
  return !output_->failed;
}

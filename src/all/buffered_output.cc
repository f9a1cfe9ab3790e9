#include "buffered_output.h"

void Output::Flush() {
  if (!text.empty() && !write_(text.data(), text.size())) failed = true;
  text.clear();
}

bool OutputDiff::Put(std::string_view text) {
  output_->text += text;
  output_->FlushFull();
  return !output_->failed;
}

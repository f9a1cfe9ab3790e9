#include "lsp_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The bytes of the UTF-8 sequence that starts with lead; the text comes
// from the JSON parser, which lets only valid UTF-8 through.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// A line of the text: its first byte, and its line feed or the text's end.
struct LineSpan {
  std::size_t start;
  std::size_t feed;
};

// The offset of the character-th unit of the line; byte(i) is the text's
// byte i.
template <typename ByteAt>
std::size_t CharacterOffset(ByteAt byte, LineSpan line, unsigned long long character, PositionEncoding encoding) {
  std::size_t at = line.start;
  std::size_t end = line.feed > at && byte(line.feed - 1) == '\r' ? line.feed - 1 : line.feed;
  unsigned long long units = 0;
  while (at < end && units < character) {
    std::size_t length = SequenceLength(static_cast<unsigned char>(byte(at)));
    units += encoding == PositionEncoding::kUtf8 ? length : (length == 4 ? 2 : 1);
    at += length;
  }
  return std::min(at, end);
}

}  // namespace

TextChanges::TextChanges(std::string* text, PositionEncoding encoding)
    : text_(text), encoding_(encoding), budget_(kWorkPerByte * text->size() + kWorkFloor) {
  TakeText(std::move(*text));
}

// The gap starts at the text's end, in room the string has already: a
// change then moves bytes within it and copies the text only once it
// grows past that room.
void TextChanges::TakeText(std::string&& text) {
  buffer_ = std::move(text);
  gap_start_ = buffer_.size();
  buffer_.resize(std::min(buffer_.capacity(), gap_start_ + gap_start_ / 32 + 4096));
  gap_end_ = buffer_.size();
}

TextChanges::~TextChanges() {
  CloseGap();
  *text_ = std::move(buffer_);
}

std::size_t TextChanges::NextFeed(std::size_t from) const {
  std::size_t gap = gap_end_ - gap_start_;
  const std::string_view whole(buffer_);
  if (from < gap_start_) {
    std::size_t lf = whole.substr(0, gap_start_).find('\n', from);
    if (lf != std::string_view::npos) return lf;
    from = gap_start_;
  }
  std::size_t lf = whole.find('\n', from + gap);
  return lf == std::string_view::npos ? size() : lf - gap;
}

std::size_t TextChanges::LineStart(unsigned long long line) {
  std::size_t at;
  if (line >= line_ || line <= line_ - line) {
    // Forward, from the known line or from the start, whichever is nearer.
    at = line >= line_ ? line_offset_ : 0;
    std::size_t from = at;
    for (unsigned long long i = line >= line_ ? line_ : 0; i < line; ++i) {
      std::size_t lf = NextFeed(at);
      if (lf == size()) {
        work_ += size() - from;
        return size();  // past the last line
      }
      at = lf + 1;
    }
    work_ += at - from;
  } else {
    // Back over the line feed before the known line and line_ - line more:
    // the line starts after the last of them.
    unsigned long long feeds = line_ - line + 1;
    at = line_offset_;
    while (at > 0 && feeds > 0) {
      --at;
      if (At(at) == '\n') --feeds;
    }
    work_ += line_offset_ - at;
    if (feeds == 0) ++at;
  }
  line_ = line;
  line_offset_ = at;
  return at;
}

std::size_t TextChanges::Locate(TextPosition position) {
  std::size_t start = LineStart(position.line);
  if (start == size()) return start;
  std::size_t at =
      CharacterOffset([this](std::size_t i) { return At(i); }, {start, NextFeed(start)}, position.character, encoding_);
  work_ += at - start;
  return at;
}

void TextChanges::MoveGap(std::size_t to) {
  std::size_t gap = gap_end_ - gap_start_;
  char* data = &buffer_[0];
  if (to < gap_start_) {
    std::memmove(data + to + gap, data + to, gap_start_ - to);
    work_ += gap_start_ - to;
  } else if (to > gap_start_) {
    std::memmove(data + gap_start_, data + gap_end_, to - gap_start_);
    work_ += to - gap_start_;
  }
  gap_start_ = to;
  gap_end_ = to + gap;
}

void TextChanges::Replace(std::size_t start, std::size_t end, std::string_view new_text) {
  MoveGap(start);
  gap_end_ += end - start;
  if (new_text.size() > gap_end_ - gap_start_) {
    // The text is held about twice while it grows: a gap of a thirty-second
    // of it keeps that to a few copies for a notification's changes, and
    // the slack it leaves after them small.
    std::size_t gap = new_text.size() + size() / 32 + 4096;
    std::string grown;
    grown.reserve(size() + gap);
    grown.append(buffer_, 0, gap_start_);
    grown.append(gap, '\0');
    grown.append(buffer_, gap_end_, std::string::npos);
    work_ += grown.size();
    gap_end_ = gap_start_ + gap;
    buffer_ = std::move(grown);
  }
  std::copy(new_text.begin(), new_text.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(gap_start_));
  gap_start_ += new_text.size();
  work_ += new_text.size();
}

void TextChanges::CloseGap() {
  buffer_.erase(gap_start_, gap_end_ - gap_start_);
  gap_end_ = gap_start_;
}

ChangeResult TextChanges::Apply(const TextRange& range, std::string_view new_text) {
  std::size_t start = Locate(range.start);
  std::size_t start_line = line_offset_;
  unsigned long long start_line_number = line_;
  std::size_t end = Locate(range.end);
  if (work_ > budget_) return ChangeResult::kTooMuch;
  if (end < start) return ChangeResult::kBackwards;
  Replace(start, end, new_text);
  // The start's line still starts where it did; later lines may not.
  line_ = start_line_number;
  line_offset_ = start_line;
  return ChangeResult::kApplied;
}

void TextChanges::ReplaceAll(std::string&& new_text) {
  TakeText(std::move(new_text));
  line_ = 0;
  line_offset_ = 0;
  budget_ += kWorkPerByte * size();
}

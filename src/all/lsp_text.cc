#include "lsp_text.h"

#include <cstring>

namespace {

std::size_t LineStart(const std::string& text, unsigned long long line) {
  std::size_t at = 0;
  for (unsigned long long i = 0; i < line; ++i) {
    const void* lf = std::memchr(text.data() + at, '\n', text.size() - at);
    if (lf == nullptr) return text.size();
    at = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
  }
  return at;
}

// Where the line's content ends: before its LF or CR LF.
std::size_t LineContentEnd(const std::string& text, std::size_t start) {
  std::size_t lf = text.find('\n', start);
  if (lf == std::string::npos) return text.size();
  return lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
}

// The bytes of the UTF-8 sequence that starts with lead; the text comes
// from the JSON parser, which lets only valid UTF-8 through.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

std::size_t OffsetOf(const std::string& text, TextPosition position, PositionEncoding encoding) {
  std::size_t at = LineStart(text, position.line);
  std::size_t end = LineContentEnd(text, at);
  unsigned long long units = 0;
  while (at < end && units < position.character) {
    std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
    units += encoding == PositionEncoding::kUtf8 ? length : (length == 4 ? 2 : 1);
    at += length;
  }
  return at < end ? at : end;
}

bool ApplyChange(std::string* text, const TextRange& range, const std::string& new_text,
                 PositionEncoding encoding) {
  std::size_t start = OffsetOf(*text, range.start, encoding);
  std::size_t end = OffsetOf(*text, range.end, encoding);
  if (end < start) return false;
  text->replace(start, end - start, new_text);
  return true;
}

// Byte-string helpers that stand in for the Windows ones the checker was
// first written against: a bounded formatter, token finding and the
// Shift-JIS lead-byte test. All work on raw bytes; nothing is decoded.
#ifndef SCENCHECK_TEXT_H_
#define SCENCHECK_TEXT_H_

#include <string_view>

#include "run_state.h"

// Formats into a kTextSize buffer. A longer result is cut to kTextSize - 1
// bytes and stays terminated. Outside text goes in the arguments only.
void FormatText(char (&out)[kTextSize], const char* format, ...);

// Where the first token of text starts when text is split at the bytes of
// delimiters: the first byte that is not a delimiter, or npos if text holds
// nothing else. The text is left as it is.
inline std::size_t FirstToken(std::string_view text, const char* delimiters) {
  // A plain loop: the first byte nearly always decides, and the library's
  // find_first_not_of searches the delimiters anew for every byte.
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool is_delimiter = false;
    for (const char* d = delimiters; *d != '\0'; ++d) is_delimiter |= text[i] == *d;
    if (!is_delimiter) return i;
  }
  return std::string_view::npos;
}

inline bool StartsWith(std::string_view text, char c) { return !text.empty() && text[0] == c; }
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Whether byte starts a two-byte Shift-JIS (code page 932) character.
bool IsLeadByte(char byte);
// Whether byte can be the second byte of a two-byte Shift-JIS character.
bool IsTrailByte(char byte);

#endif  // SCENCHECK_TEXT_H_

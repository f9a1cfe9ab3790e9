// Byte-string helpers that stand in for the Windows ones the checker was
// first written against: a bounded formatter, token finding and the
// Shift-JIS lead-byte test. All work on raw bytes; nothing is decoded.
#ifndef SCENCHECK_TEXT_H_
#define SCENCHECK_TEXT_H_

#include "run_state.h"

// Formats into a kTextSize buffer. A longer result is cut to kTextSize - 1
// bytes and stays terminated. Outside text goes in the arguments only.
void FormatText(char (&out)[kTextSize], const char* format, ...);

// The first token of text when split at the bytes of delimiters: the first
// byte that is not a delimiter, or nullptr if text holds nothing else.
// The text is left as it is.
const char* FirstToken(const char* text, const char* delimiters);

// Whether byte starts a two-byte Shift-JIS (code page 932) character.
bool IsLeadByte(char byte);

#endif  // SCENCHECK_TEXT_H_

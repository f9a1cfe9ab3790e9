// An open document's text under the editor's changes: positions in the
// negotiated encoding turned to byte offsets in the UTF-8 text.
#ifndef SCENCHECK_ALL_LSP_TEXT_H_
#define SCENCHECK_ALL_LSP_TEXT_H_

#include <cstddef>
#include <string>

#include "document_check.h"

// The byte offset of a position in text. A line past the last is the end
// of the text; a character past its line's end is that end (before CR LF
// or LF); a position inside a character is after it.
std::size_t OffsetOf(const std::string& text, TextPosition position, PositionEncoding encoding);

// Replaces the range with new_text; false, text as it was, when the range
// ends before it starts.
bool ApplyChange(std::string* text, const TextRange& range, const std::string& new_text,
                 PositionEncoding encoding);

#endif  // SCENCHECK_ALL_LSP_TEXT_H_

// An open document's text under the editor's changes: positions in the
// negotiated encoding turned to byte offsets in the UTF-8 text, and the
// changes of one notification applied in order.
#ifndef SCENCHECK_ALL_LSP_TEXT_H_
#define SCENCHECK_ALL_LSP_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "document_check.h"

enum class ChangeResult {
  kApplied,
  kBackwards,  // the range ends before it starts: left out, the text as it was
  kTooMuch,    // the changes so far cost far more than the text's size: stop
};

// Applies the changes of one notification to a text, each on the text the
// ones before it left. A position's line past the last is the end of the
// text; a character past its line's end is that end (before CR LF or LF);
// a position inside a character is after it. Editors send many
// changes at once (a replace-all, a multi-cursor edit, keys typed during a
// check), from the last to the first or the first to the last: the text
// holds a gap where the last change was made, and each change is found
// from the last one's line, so that changes near each other cost their
// distance, not the text's size each. Whatever the order, the work is
// bounded: past kWorkPerByte times the text's size the changes stop.
class TextChanges {
 public:
  TextChanges(std::string* text, PositionEncoding encoding);
  // The text in full, with every change applied.
  ~TextChanges();
  TextChanges(const TextChanges&) = delete;
  TextChanges& operator=(const TextChanges&) = delete;

  ChangeResult Apply(const TextRange& range, std::string_view new_text);
  // A change without a range: the whole text.
  void ReplaceAll(std::string&& new_text);

  // Changes scattered to and fro across a 10 MB text, a few bytes each,
  // reach this after a few hundred; the editors' runs never come near it.
  static constexpr std::size_t kWorkPerByte = 64;
  static constexpr std::size_t kWorkFloor = 1 << 20;

 private:
  // Logical offsets, as if there were no gap.
  std::size_t size() const { return buffer_.size() - (gap_end_ - gap_start_); }
  char At(std::size_t i) const { return buffer_[i < gap_start_ ? i : i + (gap_end_ - gap_start_)]; }
  std::size_t NextFeed(std::size_t from) const;  // the next '\n' at or after from, or size()
  std::size_t LineStart(unsigned long long line);
  std::size_t Locate(TextPosition position);
  void MoveGap(std::size_t to);
  void Replace(std::size_t start, std::size_t end, std::string_view new_text);
  void CloseGap();
  void TakeText(std::string&& text);

  std::string* text_;
  PositionEncoding encoding_;
  std::string buffer_;  // the text, with the gap [gap_start_, gap_end_) inside it
  std::size_t gap_start_ = 0;
  std::size_t gap_end_ = 0;
  // A line whose start is known: where the last change was found.
  unsigned long long line_ = 0;
  std::size_t line_offset_ = 0;
  std::size_t work_ = 0;  // bytes looked at, moved or copied
  std::size_t budget_;
};

#endif  // SCENCHECK_ALL_LSP_TEXT_H_

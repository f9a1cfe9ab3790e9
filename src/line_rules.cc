/*
 * Sorts a line into a kind and turns that kind into at most one fault. ClassifyLine looks at the
 * line alone, while the caller carries the blank-line flag. LineFault needs that flag as it stood
 * before the line, since BlankAfter clears it at a command.
 */
#include "line_rules.h"

#include "text.h"

namespace {

// The spaces before a misplaced command mark, or 0 for none.
std::size_t IndentOfCommand(std::string_view line) {
  std::size_t token = FirstToken(line, kIndentBytes);
  // The npos test comes first because a line of only spaces has no byte to index. A mark at 0 also
  // gives 0, so CheckCommand handles that case beforehand.
  return token != std::string_view::npos && line[token] == kCommandMark ? token : 0;
}

}  // namespace

LineClass CheckComment(std::string_view line) {
  if (StartsWith(line, kCommentMark)) return {LineKind::kComment};
  if (StartsWith(line, kFullWidthCommentMark)) return {LineKind::kCommentFullWidth, 0, 2};
  return {LineKind::kOther};
}

bool CheckBlank(std::string_view line) { return FirstToken(line, kBlankBytes) == std::string_view::npos; }

LineClass CheckCommand(std::string_view line) {
  if (StartsWith(line, kCommandMark)) return {LineKind::kCommand};
  if (StartsWith(line, kFullWidthCommandMark)) return {LineKind::kCommandFullWidth, 0, 2};
  std::size_t indent = IndentOfCommand(line);
  // With two spaces before the mark, the range 0 to 2 covers the spaces, not the mark.
  if (indent > 0) return {LineKind::kCommandNotAtStart, 0, indent};
  return {LineKind::kOther};
}

LineClass ClassifyLine(std::string_view line) {
  LineClass comment = CheckComment(line);
  if (comment.kind != LineKind::kOther) return comment;
  if (CheckBlank(line)) return {LineKind::kBlank};
  return CheckCommand(line);
}

bool BlankAfter(LineKind kind, bool blank_before) {
  switch (kind) {
    case LineKind::kBlank: return true;
    case LineKind::kCommand:
    case LineKind::kOther: return false;
    // A blank line, a comment, then a command is still a fault, as the comment passes the flag on.
    case LineKind::kComment:
    case LineKind::kCommentFullWidth:
    case LineKind::kCommandFullWidth:
    case LineKind::kCommandNotAtStart: return blank_before;
  }
  return blank_before;
}

bool LineFault(LineKind kind, bool blank_before, FaultKind* fault) {
  switch (kind) {
    case LineKind::kCommentFullWidth: *fault = FaultKind::kCommentFullWidth; return true;
    case LineKind::kCommandFullWidth: *fault = FaultKind::kCommandFullWidth; return true;
    case LineKind::kCommandNotAtStart: *fault = FaultKind::kCommandNotAtStart; return true;
    case LineKind::kCommand:
      // *fault stays unwritten whenever the result is false.
      if (!blank_before) return false;
      *fault = FaultKind::kBlankBeforeCommand;
      return true;
    case LineKind::kComment:
    case LineKind::kBlank:
    case LineKind::kOther: return false;
  }
  return false;
}

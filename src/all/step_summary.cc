/*
 * Turns records into the rows of a Markdown table within a byte budget. Row and End count what
 * they return as written, so the caller must append each piece in order, and call CountHeld before
 * the first Row.
 */
#include "step_summary.h"

#include "catalog.h"

namespace {

// Room kept under the limit for the note and the summary line.
constexpr std::size_t kEndRoom = 1024;

bool IsMarkup(char c) {
  switch (c) {
    case '\\': case '`': case '*': case '_': case '[': case ']': case '#': case '~': case '!':
    case '|': case '$':
      return true;
    default:
      return false;
  }
}

// The severity column's word, in the run's language.
const char* SeverityWord(Level level) {
  switch (level) {
    case Level::kError: return Text(Msg::kSeverityError);
    case Level::kWarning: return Text(Msg::kSeverityWarning);
    case Level::kNote: break;
  }
  return Text(Msg::kSeverityNote);
}

}  // namespace

// A name such as a_b<c comes out as a\_b&lt;c: angle brackets and ampersands become entities,
// other markup gets a backslash.
std::string MarkdownCell(std::string_view text) {
  std::string out;
  for (char c : EscapeControlBytes(text)) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (IsMarkup(c)) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

std::string StepSummaryText::Row(const Record& record) {
  std::string row;
  if (rows_ == 0) {
    row = std::string("### scencheck-all\n\n") + Text(Msg::kStepSummaryHead) + "\n| --- | ---: | --- | --- | --- |\n";
  }
  row += "| " + MarkdownCell(record.path) + " | ";
  if (record.line > 0) row += std::to_string(record.line);
  row += " | ";
  row += SeverityWord(record.level);
  row += " | ";
  row += MarkdownCell(record.code);
  row += " | ";
  row += MarkdownCell(record.text);
  row += " |\n";
  // Once one row is left out, so is every later one, however short, so the table has no gaps. If
  // the first does not fit, its head goes with it and rows_ stays 0.
  if (left_out_ > 0 || written_ + row.size() + kEndRoom > limit_) {
    ++left_out_;
    return "";
  }
  ++rows_;
  written_ += row.size();
  return row;
}

std::string StepSummaryText::End(const std::string& summary_line) {
  // With no row written the heading is still owed; otherwise the blank line ends the table.
  std::string end = rows_ == 0 ? "### scencheck-all\n\n" : "\n";
  if (left_out_ > 0) {
    end += "*" + Say(Msg::kRowsLeftOut, {SayCount(CountMsg::kRowsLeftOut, left_out_)}) + "*\n\n";
  }
  std::string line = summary_line;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  end += "**" + MarkdownCell(line) + "**\n";
  // Measured against the whole limit, since the rows stopped kEndRoom short of it.
  if (written_ + end.size() > limit_) return "";
  written_ += end.size();
  return end;
}

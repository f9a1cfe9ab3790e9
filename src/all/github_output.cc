#include "github_output.h"

#include <string_view>

#include "rule_table.h"

namespace {

// GitHub's escaping of a workflow command's message; a property also
// escapes the characters that separate properties.
std::string EscapeGithub(std::string_view text, bool property) {
  std::string out;
  for (char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string GithubCommand(const Record& record) {
  // GitHub knows only its own words: a note is a notice, and a mend says
  // so before its text.
  const bool mended = record.kind == RecordKind::kMended;
  std::string out = "::";
  out += record.level == Level::kNote ? "notice" : LineWord(record);
  out += " file=";
  out += EscapeGithub(EscapeControlBytes(record.path), true);
  if (record.line > 0) out += ",line=" + std::to_string(record.line);
  if (record.line > 0 && record.start_column > 0) out += ",col=" + std::to_string(record.start_column);
  if (record.line > 0 && record.end_column > 0) out += ",endColumn=" + std::to_string(record.end_column);
  out += ",title=" + EscapeGithub(RuleTitle(RuleAt(RuleIndex(record))), true);
  out += "::";
  if (mended) {
    out += LineWord(record);
    out += ": ";
  }
  out += EscapeGithub(EscapeControlBytes(record.text), false);
  out += '\n';
  return out;
}

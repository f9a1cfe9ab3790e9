/*
 * Makes paths printable, picks the words for levels and builds the summary line. Utf8Length is the
 * base of the escaping: IsUtf8 steps through a text by it, and EscapeControlBytes uses it to
 * choose between copying a character and escaping a byte. LinePath adds its guard on top of the
 * escaped text.
 */
#include "output_format.h"

#include "catalog.h"

namespace {

const char kHex[] = "0123456789abcdef";

// The length of the valid UTF-8 sequence at text[i], or 0: no overlong
// form, no surrogate, nothing past U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  // Through unsigned char, because a plain char may be signed and bytes from 0x80 up would then
  // compare as negative.
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = at(i);
  std::size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  // Checked before the loop below, so that a sequence cut off by the end of the text is not read
  // past it.
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  }
  // The second byte's range, where the first narrows it.
  unsigned char second = n > 1 ? at(i + 1) : 0;
  // Examples of what is refused: E0 80 80 is overlong, ED A0 80 is the surrogate U+D800, and F4 90
  // 80 80 would be U+110000.
  if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) ||
      (b == 0xF0 && second < 0x90) || (b == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return n;
}

void AppendHex(unsigned char b, std::string* out) {
  *out += "\\x";
  *out += kHex[b >> 4];
  *out += kHex[b & 0xF];
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8Length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    auto b = static_cast<unsigned char>(c);
    std::size_t n = Utf8Length(text, i);
    if (n > 1) {
      out.append(text.data() + i, n);
      i += n;
      continue;
    }
    // A bad byte moves the scan on by one only, and the next is judged afresh: E2 82 41 comes out
    // as \xe2\x82A.
    ++i;
    if (n == 1 && b >= 0x20 && b != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      AppendHex(b, &out);
    }
  }
  return out;
}

Level LevelOf(Severity severity) { return severity == Severity::kError ? Level::kError : Level::kWarning; }

const char* LevelWord(Level level) {
  switch (level) {
    case Level::kError: return "error";
    case Level::kWarning: return "warning";
    // Leaves the switch for the return below, which also gives a value outside the enum a word.
    case Level::kNote: break;
  }
  return "note";
}

std::string LinePath(std::string_view path) {
  std::string shown = EscapeControlBytes(path);
  // A path of ::error::x is shown as ./::error::x, which still names the same file.
  if (shown.compare(0, 2, "::") == 0) shown.insert(0, "./");
  return shown;
}

const char* LineWord(const Record& record) {
  // The kind goes before the level, so a mend reads "mended" whatever level it carries.
  if (record.kind == RecordKind::kMended) return "mended";
  return LevelWord(record.level);
}

std::string FormatSummary(const Totals& totals) {
  return Say(Msg::kSummary, {SayCount(CountMsg::kScriptsChecked, totals.checked),
                            SayCount(CountMsg::kWithFindings, totals.with_findings),
                            SayCount(CountMsg::kFindings, totals.findings),
                            SayCount(CountMsg::kNotChecked, totals.not_checked)}) +
         "\n";
}

std::string FormatMendSummary(const Totals& totals) {
  return Say(Msg::kMendSummary, {SayCount(CountMsg::kScriptsChecked, totals.checked),
                                SayCount(CountMsg::kScriptsMended, totals.mended_scripts),
                                SayCount(CountMsg::kFaultsMended, totals.mended_faults),
                                SayCount(CountMsg::kWithFindings, totals.with_findings),
                                SayCount(CountMsg::kFindingsLeft, totals.findings),
                                SayCount(CountMsg::kNotChecked, totals.not_checked)}) +
         "\n";
}

// The flag decides, not the counts: a mending run that mended nothing still reports its zeros.
std::string SummaryLine(const Totals& totals, bool mend) {
  return mend ? FormatMendSummary(totals) : FormatSummary(totals);
}

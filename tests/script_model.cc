/*
 * Works out, from a script's raw bytes, the console echo and the report a run should give.
 * ModelScript turns the bytes into text form, cuts them into pieces and judges each in order,
 * carrying only one flag from piece to piece. ModelEcho and the report builders then read that
 * finished model, while the report's wording comes separately from ExpectedReportTexts.
 */
#include "script_model.h"

#include <iconv.h>

#include <cstdlib>
#include <vector>

#include "expected_texts.h"

namespace {

constexpr std::size_t kPieceBytes = 1022;

// Windows text form, as a whole: the input ends at the first 0x1A, and each
// CR LF pair becomes one LF.
std::string TextForm(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    // Only a CR directly before an LF is dropped, so "c\r\r\n" becomes "c\r\n", and a lone CR
    // stays in the text.
    bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    text += crlf ? '\n' : bytes[i];
    if (crlf) ++i;
  }
  return text;
}

// Lines up to and including their LF, cut into pieces of kPieceBytes.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    // The LF counts towards the limit: 2000 bytes and an LF give pieces of 1022 and 979 bytes.
    if (end - start > kPieceBytes) end = start + kPieceBytes;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Adds a CR before every LF, even one that already follows a CR, so a lone CR kept by TextForm
// comes out doubled.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool ToCp932(const std::string& utf8, std::string* out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> in(utf8.begin(), utf8.end());
  // CP932 takes at most two bytes a character, so the output cannot run out of room.
  std::vector<char> converted(utf8.size() * 2 + 16);
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char* out_ptr = converted.data();
  size_t out_left = converted.size();
  bool ok = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1);
  iconv_close(cd);
  // Also set when iconv stops at a bad character: out then holds the bytes converted up to there,
  // and the result is false.
  out->assign(converted.data(), converted.size() - out_left);
  return ok;
}

ReportTexts ExpectedReportTexts() {
  // The expected entries end in a line feed; the model adds its own.
  auto entry = [](const std::string& utf8) {
    std::string bytes;
    if (!ToCp932(utf8, &bytes)) std::abort();
    if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    return bytes;
  };
  ReportTexts t;
  t.start_suffix = entry(kStartSuffix);
  t.fault_entry[static_cast<int>(Fault::kCommentFullWidth)] = entry(kFullWidthComment);
  t.fault_entry[static_cast<int>(Fault::kBlankBeforeCommand)] = entry(kBlankError);
  t.fault_entry[static_cast<int>(Fault::kCommandFullWidth)] = entry(kFullWidthCommand);
  t.fault_entry[static_cast<int>(Fault::kCommandNotAtStart)] = entry(kNotAtStart);
  t.record_suffix = entry(kRecordSuffix);
  t.verdict_ok = entry(kOkVerdict);
  t.verdict_errors = entry(kErrorVerdict);
  return t;
}

// Without a zero byte, find gives npos and the whole line stays. With one, the line's LF is cut
// off too.
std::string Visible(const std::string& line) { return line.substr(0, line.find('\0')); }

ScriptModel ModelScript(const std::string& bytes) {
  ScriptModel model;
  model.lines = SplitLines(TextForm(bytes));
  // Comments and misplaced or full-width commands leave this flag alone; only a proper command or
  // other text clears it. "\n/c\n#a\n" thus faults the piece at index 2.
  bool after_blank = false;
  for (std::size_t i = 0; i < model.lines.size(); ++i) {
    const std::string line = Visible(model.lines[i]);
    auto fault = [&](Fault f) { model.faults.push_back({f, i}); };
    if (StartsWith(line, "/")) continue;
    if (StartsWith(line, "\x81\x5e")) {
      fault(Fault::kCommentFullWidth);
      continue;
    }
    // True for an empty line as well, such as one starting with a zero byte, but not for one
    // holding a CR.
    if (line.find_first_not_of(" \n") == std::string::npos) {
      after_blank = true;
      continue;
    }
    if (StartsWith(line, "#")) {
      if (after_blank) fault(Fault::kBlankBeforeCommand);
      after_blank = false;
      continue;
    }
    if (StartsWith(line, "\x81\x94")) {
      fault(Fault::kCommandFullWidth);
      continue;
    }
    std::size_t first = line.find_first_not_of(' ');
    // A '#' in first place was handled above, so one found here has spaces before it.
    if (first != std::string::npos && line[first] == '#') {
      fault(Fault::kCommandNotAtStart);
      continue;
    }
    after_blank = false;
  }
  return model;
}

std::string ModelEcho(const ScriptModel& model) {
  std::string echo;
  // The added LF comes on top of the line's own: "a\n" echoes as "a\n\n".
  for (const std::string& line : model.lines) echo += Visible(line) + "\n";
  return echo;
}

std::vector<std::string> ModelReportEntries(const std::string& path, const ScriptModel& model,
                                            const ReportTexts& texts) {
  std::vector<std::string> entries = {WithCrLf(path + texts.start_suffix + "\n")};
  for (const ModelFault& f : model.faults) {
    entries.push_back(WithCrLf(texts.fault_entry[static_cast<int>(f.fault)] + "\n"));
    // Indexes count from 0 and the report from 1, with pieces counted rather than whole lines.
    entries.push_back(WithCrLf(std::to_string(f.line + 1) + texts.record_suffix +
                               Visible(model.lines[f.line]) + "\n"));
  }
  entries.push_back(
      WithCrLf((model.faults.empty() ? texts.verdict_ok : texts.verdict_errors) + "\n"));
  return entries;
}

std::string ModelReport(const std::string& path, const ScriptModel& model,
                        const ReportTexts& texts) {
  std::string report;
  for (const std::string& entry : ModelReportEntries(path, model, texts)) report += entry;
  return report;
}

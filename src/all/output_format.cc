#include "output_format.h"

namespace {

const char kHex[] = "0123456789abcdef";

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

const char* SeverityWord(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

}  // namespace

std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

namespace {

// word stands between the place and the text. GitHub knows only its own
// words: given one, ours goes before the text there.
std::string FormatLine(OutputFormat format, std::string_view path, unsigned long long line,
                       const char* word, const char* github_word, std::string_view text) {
  std::string out;
  if (format == OutputFormat::kGithub) {
    out = "::";
    out += github_word != nullptr ? github_word : word;
    out += " file=";
    out += EscapeGithub(path, true);
    if (line > 0) out += ",line=" + std::to_string(line);
    out += "::";
    if (github_word != nullptr) {
      out += word;
      out += ": ";
    }
    out += EscapeGithub(text, false);
  } else {
    out = EscapeControlBytes(path);
    if (line > 0) out += ":" + std::to_string(line);
    out += ": ";
    out += word;
    out += ": ";
    out += EscapeControlBytes(text);
  }
  out += '\n';
  return out;
}

}  // namespace

std::string FormatFinding(OutputFormat format, std::string_view path, unsigned long long line,
                          Severity severity, std::string_view text) {
  return FormatLine(format, path, line, SeverityWord(severity), nullptr, text);
}

std::string FormatMended(OutputFormat format, std::string_view path, unsigned long long line,
                         std::string_view text) {
  return FormatLine(format, path, line, "mended", "notice", text);
}

std::string FormatSummary(const Totals& totals) {
  return std::to_string(totals.checked) + " scripts checked, " +
         std::to_string(totals.with_findings) + " with findings, " +
         std::to_string(totals.findings) + " findings, " + std::to_string(totals.not_checked) +
         " not checked\n";
}

std::string FormatMendSummary(const Totals& totals) {
  return std::to_string(totals.checked) + " scripts checked, " +
         std::to_string(totals.mended_scripts) + " scripts mended, " +
         std::to_string(totals.mended_faults) + " faults mended, " +
         std::to_string(totals.with_findings) + " with findings, " +
         std::to_string(totals.findings) + " findings left, " + std::to_string(totals.not_checked) +
         " not checked\n";
}

// The lines scencheck-all writes: GNU-style "PATH:LINE: error: TEXT" that
// editors and problem matchers read, or GitHub Actions workflow commands.
// Every line stays one line whatever bytes a path holds.
#ifndef SCENCHECK_ALL_OUTPUT_FORMAT_H_
#define SCENCHECK_ALL_OUTPUT_FORMAT_H_

#include <string>
#include <string_view>

#include "faults.h"

enum class OutputFormat { kGnu, kGithub };

struct Totals {
  unsigned long long checked = 0;
  unsigned long long with_findings = 0;
  unsigned long long findings = 0;
  unsigned long long not_checked = 0;
  unsigned long long mended_scripts = 0;
  unsigned long long mended_faults = 0;
};

// Control bytes (below 0x20, and 0x7F) as C escapes, and every byte that is
// no part of a valid UTF-8 character as \xNN, so that the output is UTF-8
// whatever a path holds; all else as it is. Both formats use it.
std::string EscapeControlBytes(std::string_view text);

// One finding, with its line end. line 0 means the finding is about the
// whole file.
std::string FormatFinding(OutputFormat format, std::string_view path, unsigned long long line,
                          Severity severity, std::string_view text);

// A fault mended: "PATH:LINE: mended: TEXT", or a GitHub notice.
std::string FormatMended(OutputFormat format, std::string_view path, unsigned long long line,
                         std::string_view text);

// "N scripts checked, N with findings, N findings, N not checked".
std::string FormatSummary(const Totals& totals);
// After a mend: "N scripts checked, N scripts mended, N faults mended,
// N with findings, N findings left, N not checked".
std::string FormatMendSummary(const Totals& totals);

#endif  // SCENCHECK_ALL_OUTPUT_FORMAT_H_

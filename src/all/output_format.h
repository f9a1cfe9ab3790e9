// What scencheck-all's output is made of, whatever its format: the records
// and the run's totals, the escaping every format shares, the summary line.
// Each format has its module (gnu_output.h, msvc_output.h, github_output.h,
// json_output.h for JSON Lines and SARIF) and its writer (output_writer.h).
// Every line stays one line whatever bytes a path holds.
#ifndef SCENCHECK_ALL_OUTPUT_FORMAT_H_
#define SCENCHECK_ALL_OUTPUT_FORMAT_H_

#include <string>
#include <string_view>

#include "faults.h"

enum class OutputFormat { kGnu, kGithub, kJson, kMsvc, kSarif };

// What an output line is about. Each kind but kFault has a code of its own;
// a fault's is its FaultInfo code.
enum class RecordKind {
  kFault,         // one of the four faults
  kEncoding,      // the script looks like another encoding
  kNotChecked,    // a script or PATH the check did not complete
  kSkipped,       // a check report named as a script
  kSharesReport,  // two scripts, one report
  kNotMended,     // --fix left a fault or a whole script as it was
  kMended,        // --fix mended a fault; the last kind, with its SARIF rule
};

enum class Level { kError, kWarning, kNote };

// The codes of what is not one of the four faults, as tools see them.
inline constexpr char kCodeEncoding[] = "SC-ENCODING";
inline constexpr char kCodeNotChecked[] = "SC-NOT-CHECKED";
inline constexpr char kCodeSkipped[] = "SC-SKIPPED";
inline constexpr char kCodeSharesReport[] = "SC-SHARES-REPORT";
inline constexpr char kCodeNotMended[] = "SC-NOT-MENDED";
inline constexpr char kCodeMended[] = "SC-MENDED";

// One output line's facts, whatever the format. Columns count UTF-16 code
// units from 1, the end one past the last; 0 where not known cheaply.
struct Record {
  RecordKind kind;
  std::string_view path;    // display path
  unsigned long long line;  // 0: about the whole file
  Level level;
  std::string_view code;
  std::string_view text;
  unsigned long long start_column = 0;
  unsigned long long end_column = 0;  // 0 with a start column: to the line's end
};

Level LevelOf(Severity severity);
// "error", "warning" or "note": SARIF's words, which the JSON lines use too.
const char* LevelWord(Level level);

// Takes a run's records one at a time, as the scripts are emitted.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void Put(const Record& record) = 0;
};

// The word the human formats put before the text: "error", "warning",
// "note", or "mended" for a mend.
const char* LineWord(const Record& record);
// The path as the human formats' lines start with it: escaped, and with
// "./" before a path that starts with "::", so that no line of a CI log
// reads as a GitHub workflow command.
std::string LinePath(std::string_view path);

struct Totals {
  unsigned long long checked = 0;
  unsigned long long with_findings = 0;
  unsigned long long findings = 0;
  unsigned long long not_checked = 0;
  unsigned long long mended_scripts = 0;
  unsigned long long mended_faults = 0;
  // Not in the summary; each has its line. Any error line means a status
  // of 1 at least, and a mend that failed (not one the mend leaves by
  // design) a status of 2, as a script not checked does.
  unsigned long long errors = 0;
  unsigned long long warnings = 0;  // warning lines, for --max-warnings
  unsigned long long failed_mends = 0;
};

// Control bytes (below 0x20, and 0x7F) as C escapes, and every byte that is
// no part of a valid UTF-8 character as \xNN, so that the output is UTF-8
// whatever a path holds; all else as it is. Every format uses it.
std::string EscapeControlBytes(std::string_view text);
// Whether every byte is part of a valid UTF-8 character.
bool IsUtf8(std::string_view text);

// "N scripts checked, N with findings, N findings, N not checked".
std::string FormatSummary(const Totals& totals);
// After a mend: "N scripts checked, N scripts mended, N faults mended,
// N with findings, N findings left, N not checked".
std::string FormatMendSummary(const Totals& totals);
// The one or the other: the mend's after --fix.
std::string SummaryLine(const Totals& totals, bool mend);

#endif  // SCENCHECK_ALL_OUTPUT_FORMAT_H_

// A second reading of a script, written apart from the tool and as plainly
// as possible: the lines it must deliver, the faults it must find, and the
// console echo and report that follow from them. The fuzz targets and the
// hostile-input tests hold the tool against it.
#ifndef SCENCHECK_TESTS_SCRIPT_MODEL_H_
#define SCENCHECK_TESTS_SCRIPT_MODEL_H_

#include <string>
#include <vector>

enum class Fault { kCommentFullWidth, kBlankBeforeCommand, kCommandFullWidth, kCommandNotAtStart };

struct ModelFault {
  Fault fault;
  std::size_t line;  // index into ScriptModel::lines
};

struct ScriptModel {
  std::vector<std::string> lines;  // as read: text form, pieces, zero bytes kept
  std::vector<ModelFault> faults;  // in the order the report lists them
};

ScriptModel ModelScript(const std::string& bytes);

// Text as a report or a Windows console holds it: every LF as CR LF.
std::string WithCrLf(const std::string& text);

// The CP932 bytes of a UTF-8 text, by iconv, apart from the tool's own
// tables. False when iconv cannot convert the whole text.
bool ToCp932(const std::string& utf8, std::string* out);

// A line as the tool uses it after reading: up to its first zero byte.
std::string Visible(const std::string& line);

// The echo of every line read: each visible line and a line end.
std::string ModelEcho(const ScriptModel& model);

// The fixed report texts, in the bytes the report holds, without line ends.
struct ReportTexts {
  std::string start_suffix;     // what follows the path in the start entry
  std::string fault_entry[4];   // the whole entry of each Fault
  std::string record_suffix;    // what follows the number in a line record
  std::string verdict_ok;
  std::string verdict_errors;
};

// The fixed texts as the tests expect them (expected_texts.h), in CP932.
ReportTexts ExpectedReportTexts();

// The entries of the report of a run on the script at path, in order, each
// with its CR LF line ends; joined, they are the whole report.
std::vector<std::string> ModelReportEntries(const std::string& path, const ScriptModel& model,
                                            const ReportTexts& texts);
std::string ModelReport(const std::string& path, const ScriptModel& model,
                        const ReportTexts& texts);

#endif  // SCENCHECK_TESTS_SCRIPT_MODEL_H_

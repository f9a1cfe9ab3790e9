// The machine formats: JSON Lines, one object a record and the summary
// last, and a SARIF 2.1.0 log whose results are written as they come, its
// head and tail fixed, so that a run of any size holds one result at a time.
#ifndef SCENCHECK_ALL_JSON_OUTPUT_H_
#define SCENCHECK_ALL_JSON_OUTPUT_H_

#include <map>
#include <string>
#include <string_view>

#include "output_format.h"

// The unit of every column given, SARIF's name for it.
inline constexpr char kColumnKind[] = "utf16CodeUnits";

// One JSON line of a record, with its line end.
std::string JsonRecord(const Record& record);
// The last JSON line: the counts.
std::string JsonSummary(const Totals& totals);

// The log up to its first result; current_folder "" when unknown.
std::string SarifHead(const char* version, const std::string& current_folder);
// One result, its path a ToolPath (file_uri.h), its fingerprint ""
// for none; after the first, each starts with the comma between them.
std::string SarifResult(const Record& record, bool first, const std::string& fingerprint = "");

// The key of the results' partialFingerprints.
inline constexpr char kFingerprintKey[] = "scencheckRuleOccurrence/v1";

// The fingerprints of the results, one a record in the order written: a
// hash of the code, the path and how many results of that code came
// before it in the same file. It stays while lines are added, removed or
// edited elsewhere in the file, as a line number would not; code
// scanning adds its own hash of the line's text beside it.
class SarifFingerprints {
 public:
  std::string Next(const Record& record);

 private:
  std::string path_;
  std::map<std::string, unsigned long long> seen_;
};
// The rest of the log after the last result.
std::string SarifTail();

#endif  // SCENCHECK_ALL_JSON_OUTPUT_H_

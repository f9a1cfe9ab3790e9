// The machine formats: JSON Lines, one object a record and the summary
// last, and a SARIF 2.1.0 log whose results are written as they come, its
// head and tail fixed, so that a run of any size holds one result at a time.
#ifndef SCENCHECK_ALL_JSON_OUTPUT_H_
#define SCENCHECK_ALL_JSON_OUTPUT_H_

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
// One result; after the first, each starts with the comma between them.
std::string SarifResult(const Record& record, bool first);
// The rest of the log after the last result.
std::string SarifTail();

#endif  // SCENCHECK_ALL_JSON_OUTPUT_H_

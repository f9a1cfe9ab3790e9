/*
 * Tallies a run's findings by code and lays the tally out as an aligned table. Count is called
 * once a record and builds up counts_; Lines then sorts a copy, measures the columns and takes
 * each row's closing words from CodeText.
 */
#include "code_statistics.h"

#include <algorithm>
#include <iterator>

#include "catalog.h"
#include "faults.h"

void CodeStatistics::Count(const Record& record) {
  if (record.level == Level::kNote) return;
  auto counted = std::find_if(counts_.begin(), counts_.end(), [&](const auto& c) { return c.first == record.code; });
  if (counted != counts_.end()) {
    ++counted->second;
  } else {
    counts_.emplace_back(std::string(record.code), 1);
  }
}

// Searches the fault table first, then the codes that are no script faults. A code in neither
// gives "", and its row in Lines ends after the padding.
std::string CodeText(const std::string& code) {
  const FaultInfo* fault =
      std::find_if(std::begin(kFaults), std::end(kFaults), [&](const FaultInfo& f) { return code == f.code; });
  if (fault != std::end(kFaults)) return fault->utf8;
  struct Other {
    const char* code;
    Msg text;
  };
  static const Other kOthers[] = {
      {kCodeEncoding, Msg::kStatisticsEncoding},       {kCodeNotChecked, Msg::kStatisticsNotChecked},
      {kCodeSkipped, Msg::kStatisticsSkipped},         {kCodeSharesReport, Msg::kStatisticsSharesReport},
      {kCodeNotMended, Msg::kStatisticsNotMended},
  };
  const Other* other =
      std::find_if(std::begin(kOthers), std::end(kOthers), [&](const Other& o) { return code == o.code; });
  return other != std::end(kOthers) ? Text(other->text) : "";
}

std::string CodeStatistics::Lines() const {
  auto sorted = counts_;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    // Codes are unique in the list, so the tie-break makes the order independent of which was
    // counted first.
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::size_t count_width = 0;
  std::size_t code_width = 0;
  for (const auto& [code, count] : sorted) {
    count_width = std::max(count_width, std::to_string(count).size());
    code_width = std::max(code_width, code.size());
  }
  std::string out;
  for (const auto& [code, count] : sorted) {
    std::string number = std::to_string(count);
    // The widths are maxima over these same rows, so neither subtraction goes below 0. With counts
    // 12 and 3, the 3 gets one space before it.
    out += std::string(count_width - number.size(), ' ') + number + "  ";
    out += code + std::string(code_width - code.size(), ' ') + "  " + CodeText(code) + "\n";
  }
  return out;
}

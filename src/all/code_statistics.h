// --statistics: how many lines of each code a run listed, for the human
// formats after the findings, as ruff and flake8 count them:
//
//   3  SC2             '＃' コマンド命令が全角になっています
//   1  SC-NOT-CHECKED  not checked
//
// the counts right-aligned, the codes padded to one width, most first and
// equal counts by code. Notes (mended faults) are not counted.
#ifndef SCENCHECK_ALL_CODE_STATISTICS_H_
#define SCENCHECK_ALL_CODE_STATISTICS_H_

#include <string>
#include <utility>
#include <vector>

#include "output_format.h"

class CodeStatistics {
 public:
  void Count(const Record& record);
  // The lines, each with its line end; "" when nothing was counted.
  std::string Lines() const;

 private:
  // A handful of codes at most: a list read in full is quickest.
  std::vector<std::pair<std::string, unsigned long long>> counts_;
};

// What lines of a code are about, in a few words: a fault's own text, the
// catalog's words for the others.
std::string CodeText(const std::string& code);

#endif  // SCENCHECK_ALL_CODE_STATISTICS_H_

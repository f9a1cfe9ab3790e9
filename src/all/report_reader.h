// Reads a check report back into findings: each WORNING or ERROR entry with
// the number of the line record that follows it. The entry texts are the
// tool's own fixed texts, so they are matched whole and given in UTF-8.
#ifndef SCENCHECK_ALL_REPORT_READER_H_
#define SCENCHECK_ALL_REPORT_READER_H_

#include <string>
#include <string_view>

#include "faults.h"
#include "line_reader.h"

struct ReportFinding {
  Severity severity;
  const char* text;               // UTF-8
  unsigned long long piece;       // the check's line number; 0 if no record came
};

enum class ReportState { kFinding, kEnd, kBroken };

class ReportReader {
 public:
  // script is the path the check was given: the start entry's label.
  ReportReader(ReadBytesFn read, void* source, std::string_view script);
  // The next finding, kEnd after the verdict, or kBroken for a report that
  // is not this check's whole report (no start entry, no verdict, a read
  // error).
  ReportState Next(ReportFinding* finding);

 private:
  bool Fill();
  bool ReadLineOfReport();
  bool SkipStartEntry();

  ReadBytesFn read_;
  void* source_;
  std::string start_entry_;
  bool started_ = false;
  bool failed_ = false;
  std::string line_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  char block_[16384] = {};
};

#endif  // SCENCHECK_ALL_REPORT_READER_H_

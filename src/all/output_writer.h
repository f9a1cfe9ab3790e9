// One writer per output format, behind one interface: the head before the
// first record, each record as the scripts are emitted, the summary of the
// counts, the tail. The run picks its writer once, from --format; a format
// is added here, as a writer of its own and a line of MakeOutputWriter.
#ifndef SCENCHECK_ALL_OUTPUT_WRITER_H_
#define SCENCHECK_ALL_OUTPUT_WRITER_H_

#include <memory>
#include <string>

#include "output_format.h"

class OutputWriter : public RecordSink {
 public:
  virtual void Head() {}
  void Put(const Record& record) override = 0;
  virtual void Summary(const Totals& totals) = 0;
  virtual void Tail() {}
};

// Where a writer's text goes, and what it needs to know of the run.
struct WriterSetup {
  std::string* lines;         // the records' stream
  std::string* watched;       // what a person watching the run reads: standard error
  bool mend_summary = false;  // --fix: the summary counts the mend too
  const char* version = "";   // scencheck-all's, which a log names
};

std::unique_ptr<OutputWriter> MakeOutputWriter(OutputFormat format, const WriterSetup& setup);

#endif  // SCENCHECK_ALL_OUTPUT_WRITER_H_

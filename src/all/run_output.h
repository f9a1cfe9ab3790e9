// Where the run's records go: to the writer of the format asked for, as a
// row of the step summary when there is one, a sink beside it, and with
// --statistics into the counts per code, written before the summary.
#ifndef SCENCHECK_ALL_RUN_OUTPUT_H_
#define SCENCHECK_ALL_RUN_OUTPUT_H_

#include <string>

#include "code_statistics.h"
#include "output_format.h"
#include "output_writer.h"
#include "step_summary_file.h"

class RunOutput : public RecordSink {
 public:
  // summary may be null; statistics, the records' stream, is null without
  // --statistics.
  RunOutput(OutputWriter* writer, StepSummaryFile* summary, std::string* statistics = nullptr)
      : writer_(writer), summary_(summary), statistics_(statistics) {}
  void Put(const Record& record) override;
  // The run's end: the counts, the writer's tail, the step summary's end;
  // false when any of the step summary was lost.
  bool Finish(const Totals& totals, bool mend_summary);

 private:
  OutputWriter* writer_;
  StepSummaryFile* summary_;
  std::string* statistics_;
  CodeStatistics counts_;
};

#endif  // SCENCHECK_ALL_RUN_OUTPUT_H_

// Where the run's records go: to the writer of the format asked for, and
// as a row of the step summary when there is one, a sink beside it.
#ifndef SCENCHECK_ALL_RUN_OUTPUT_H_
#define SCENCHECK_ALL_RUN_OUTPUT_H_

#include "output_format.h"
#include "output_writer.h"
#include "step_summary_file.h"

class RunOutput : public RecordSink {
 public:
  // summary may be null.
  RunOutput(OutputWriter* writer, StepSummaryFile* summary) : writer_(writer), summary_(summary) {}
  void Put(const Record& record) override;
  // The run's end: the counts, the writer's tail, the step summary's end;
  // false when any of the step summary was lost.
  bool Finish(const Totals& totals, bool mend_summary);

 private:
  OutputWriter* writer_;
  StepSummaryFile* summary_;
};

#endif  // SCENCHECK_ALL_RUN_OUTPUT_H_

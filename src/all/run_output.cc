/*
 * Hands each record to the format's writer, the per-code counts and the step summary, then ends
 * them in Finish, where only the step summary reports a loss.
 */
#include "run_output.h"

void RunOutput::Put(const Record& record) {
  writer_->Put(record);
  if (statistics_ != nullptr) counts_.Count(record);
  if (summary_ != nullptr) summary_->Add(summary_->markdown.Row(record));
}

bool RunOutput::Finish(const Totals& totals, bool mend_summary) {
  if (statistics_ != nullptr) *statistics_ += counts_.Lines();
  writer_->Summary(totals);
  writer_->Tail();
  if (summary_ == nullptr) return true;
  summary_->Add(summary_->markdown.End(SummaryLine(totals, mend_summary)));
  return summary_->Close();
}

// The file of the GitHub step summary (step_summary.h makes its Markdown):
// opened for appending when GitHub Actions names one and the format is
// GitHub's, and appended to in writes of about kOutputChunk. Its first
// failure is reported, and nothing more is written to it.
#ifndef SCENCHECK_ALL_STEP_SUMMARY_FILE_H_
#define SCENCHECK_ALL_STEP_SUMMARY_FILE_H_

#include <string>

#include "output_format.h"
#include "step_summary.h"

// GITHUB_STEP_SUMMARY with --format github, else "".
std::string StepSummaryPath(OutputFormat format);

class StepSummaryFile {
 public:
  // diagnose reports a failure, the file's name and the system's reason in it.
  StepSummaryFile(std::string path, void (*diagnose)(const std::string& text));
  void Add(const std::string& bytes);
  void Flush();
  // false when any of the summary was lost.
  bool Close();
  StepSummaryText markdown;

 private:
  void Fail(const std::string& reason);
  std::string path_;
  void (*diagnose_)(const std::string& text);
  int handle_ = -1;
  bool failed_ = false;
  std::string buffer_;
};

#endif  // SCENCHECK_ALL_STEP_SUMMARY_FILE_H_

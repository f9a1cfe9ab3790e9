// The files the run writes its output into, by identity. A script that is
// one of them is not read, mended or written into: its check would read
// the run's own lines, and the output would grow a Shift-JIS script with
// UTF-8 text.
#ifndef SCENCHECK_ALL_RUN_OUTPUTS_H_
#define SCENCHECK_ALL_RUN_OUTPUTS_H_

#include <string>
#include <utility>
#include <vector>

enum class RunStream { kNone, kOutput, kErrors, kOutputFile };

class RunOutputs {
 public:
  // Standard output and standard error, each where it is a regular file.
  static RunOutputs OfStandardStreams();

  // A file the run writes into, by files.h's FileIdentity; "" is no file.
  void Add(std::string id, RunStream which);
  // Which of the run's outputs the file at a display path is. Costs no
  // call to the system when no output is a file.
  RunStream Which(const std::string& path) const;

 private:
  std::vector<std::pair<std::string, RunStream>> files_;
};

#endif  // SCENCHECK_ALL_RUN_OUTPUTS_H_

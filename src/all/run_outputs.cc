/*
 * Collects the identities of the run's output files and matches a script's identity against them,
 * the first match winning.
 */
#include "run_outputs.h"

#include "files.h"

RunOutputs RunOutputs::OfStandardStreams() {
  RunOutputs outputs;
  outputs.Add(StreamIdentity(StandardStream::kOutput), RunStream::kOutput);
  outputs.Add(StreamIdentity(StandardStream::kErrors), RunStream::kErrors);
  return outputs;
}

void RunOutputs::Add(std::string id, RunStream which) {
  if (!id.empty()) files_.emplace_back(std::move(id), which);
}

RunStream RunOutputs::Which(const std::string& path) const {
  if (files_.empty()) return RunStream::kNone;
  std::string id = FileIdentity(path);
  // A path that yields no identity counts as none of the outputs.
  if (id.empty()) return RunStream::kNone;
  for (const auto& [file, which] : files_) {
    if (SameFile(file, id)) return which;
  }
  return RunStream::kNone;
}

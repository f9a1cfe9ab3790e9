// Fuzzes a whole run on one script: any bytes in. The console must echo the
// script exactly as a plain second reading of its text form gives it, and
// the report must hold the start entry, every fault entry directly followed
// by its line record, and the verdict, byte for byte. The run ends with
// status 0 and leaves no handle open.
//
// For a third of the inputs, picked by a hash, one report entry cannot be
// written: its open fails, or its write fails part way. That entry alone is
// missing, or, when taking its bytes back fails too, only its first bytes
// stand; the console ends with the write failure and the status is 1. For
// another third the script's reading fails part way: the lines read before
// are checked, the verdict is missing, the console ends with the read
// failure and the status is 1. (A console that fails is not tried here: the
// console stays lost for the rest of the process, as it should in a run, so
// later inputs would not be judged on their own; the end-to-end and failure
// tests cover it with real pipes and /dev/full.)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform_memory.h"
#include "run.h"
#include "script_model.h"


namespace {

const char kScript[] = "s.txt";
const char kReport[] = "s_check.txt";

// Where two byte strings first differ, for the crash report.
std::size_t FirstDifference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

std::uint64_t Hash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 14695981039346656037u;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211u;
  return h;
}

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "scan_fuzz: %s\n", what);
  std::abort();
}

void RequireSame(const std::string& got, const std::string& want, const char* what) {
  if (got == want) return;
  std::fprintf(stderr, "scan_fuzz: %s differs at byte %zu (got %zu bytes, want %zu)\n", what,
               FirstDifference(got, want), got.size(), want.size());
  std::abort();
}

// What a run reads of a script whose reading fails after `after` bytes:
// the lines that ended before, as a prefix of the script gives them. A
// line the failure cuts short is lost; 0x1A before it ends the script well.
ScriptModel ModelCutScript(const std::string& script, std::size_t after) {
  ScriptModel model = ModelScript(script.substr(0, after));
  if (!model.lines.empty() && model.lines.back().back() != '\n') {
    const std::size_t kept = model.lines.size() - 1;
    model.lines.pop_back();
    while (!model.faults.empty() && model.faults.back().line >= kept) model.faults.pop_back();
  }
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  static const ReportTexts texts = ExpectedReportTexts();
  const std::uint64_t hash = Hash(data, size);
  // A third of the inputs have their reading fail part way, unless a 0x1A
  // before that point ends the script first.
  const std::size_t read_fails_at = static_cast<std::size_t>(hash >> 24) % (size + 1);
  const bool read_fails =
      hash % 3 == 1 && script.find('\x1a') >= read_fails_at;
  const ScriptModel model = read_fails ? ModelCutScript(script, read_fails_at) : ModelScript(script);
  std::vector<std::string> entries = ModelReportEntries(kScript, model, texts);
  if (read_fails) entries.pop_back();  // no verdict
  const std::string echo = "argv[0]=scencheck\nargv[1]=" + std::string(kScript) + "\n" + kScript +
                           "\n" + ModelEcho(model);

  ResetMemoryPlatform();
  PutMemoryFile(kScript, script);
  PutMemoryFile(kReport, "an old report\r\n");
  // Short reads of a size that moves with the input put block boundaries
  // inside CR LF pairs and two-byte characters.
  SetMemoryReadChunk(1 + size % 97);
  if (hash % 3 == 1) SetMemoryFailingRead(read_fails_at);
  const bool lose_entry = hash % 3 == 0;
  if (lose_entry) {
    const std::size_t lost = static_cast<std::size_t>(hash >> 8) % entries.size();
    const auto how = static_cast<EntryFailure>((hash >> 40) % 3);
    const std::size_t keep = static_cast<std::size_t>(hash >> 16) % entries[lost].size();
    SetMemoryFailingEntry(static_cast<int>(lost), how, keep);
    if (how == EntryFailure::kWriteAndTruncate) {
      entries[lost].resize(keep);
    } else {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(lost));
    }
  }

  char arg0[] = "scencheck";
  char arg1[sizeof kScript];
  std::snprintf(arg1, sizeof arg1, "%s", kScript);
  char* argv[] = {arg0, arg1, nullptr};
  const int status = RunCheck(2, argv);

  Require(OpenMemoryHandles() == 0, "a handle was left open");
  const std::string* report = MemoryFile(kReport);
  Require(report != nullptr, "no report");
  std::string want_report;
  for (const std::string& entry : entries) want_report += entry;
  RequireSame(*report, want_report, "report");
  if (lose_entry) {
    Require(status == 1, "status is not 1 with a lost entry");
    RequireSame(MemoryStdout(), echo + "ERROR:WriteCheck()\n", "console");
  } else if (read_fails) {
    Require(status == 1, "status is not 1 after a failed read");
    RequireSame(MemoryStdout(), echo + "ERROR:fgets()\nERROR:ReadSce()\n", "console");
  } else {
    Require(status == 0, "status is not 0");
    RequireSame(MemoryStdout(), echo, "console");
  }
  return 0;
}

// scencheck-all: checks every scenario script in the PATHs given with the
// check scencheck runs, in this process, and lists what it found, one line
// a finding, for editors, pipelines and CI.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "check_path.h"
#include "catalog.h"
#include "console_io.h"
#include "files.h"
#include "job_runner.h"
#include "json_output.h"
#include "key_wait.h"
#include "lsp_run.h"
#include "lsp_stream.h"
#include "options.h"
#include "output_files.h"
#include "output_format.h"
#include "platform.h"
#include "script_check.h"
#include "script_mend.h"
#include "step_summary.h"
#include "walk.h"

namespace {

constexpr int kStatusClean = 0;
constexpr int kStatusFindings = 1;
constexpr int kStatusTrouble = 2;
constexpr unsigned kJobsPerCore = 4;
// Output goes out in writes of about this size, and at once whenever the
// run waits for a check.
constexpr std::size_t kOutputChunk = 64 * 1024;

ListFile ReadListFile(const std::string& path, ListForm form) {
  ListFile list{false, "", ""};
  int handle = path == "-" ? OpenStandardInput(&list.reason) : OpenListPath(path, &list.reason);
  if (handle < 0) return list;
  list = ReadListInput(handle, form, kMostListBytes);
  CloseInput(handle);
  return list;
}

class Output {
 public:
  explicit Output(int (*write)(const char*, std::size_t) = WriteResults) : write_(write) {}
  void Flush() {
    if (!text.empty() && !write_(text.data(), text.size())) failed = true;
    text.clear();
  }
  std::string text;
  bool failed = false;

 private:
  int (*write_)(const char*, std::size_t);
};

// A diff goes out as it is made, in writes of about kOutputChunk.
class OutputDiff : public DiffOutput {
 public:
  explicit OutputDiff(Output* output) : output_(output) {}
  bool Put(std::string_view text) override {
    output_->text += text;
    if (output_->text.size() >= kOutputChunk) output_->Flush();
    return !output_->failed;
  }

 private:
  Output* output_;
};

void Diagnose(const std::string& text) { WriteDiagnostic("scencheck-all: " + EscapeControlBytes(text)); }

// The step summary's file, appended to in writes of about kOutputChunk. Its
// first failure is reported, and nothing more is written to it.
class StepSummaryFile {
 public:
  explicit StepSummaryFile(std::string path) : path_(std::move(path)) {
    std::string reason;
    handle_ = OpenAppendFile(path_, &reason);
    if (handle_ < 0) Fail(reason);
  }
  void Add(const std::string& bytes) {
    if (failed_) return;
    buffer_ += bytes;
    if (buffer_.size() >= kOutputChunk) Flush();
  }
  void Flush() {
    std::string reason;
    if (!failed_ && !buffer_.empty() && !AppendToFile(handle_, buffer_, &reason)) Fail(reason);
    buffer_.clear();
  }
  // false when any of the summary was lost.
  bool Close() {
    Flush();
    std::string reason;
    if (handle_ >= 0 && !CloseAppendFile(handle_, &reason) && !failed_) Fail(reason);
    handle_ = -1;
    return !failed_;
  }
  StepSummaryText markdown;

 private:
  void Fail(const std::string& reason) {
    failed_ = true;
    Diagnose(Say(Msg::kStepSummaryUnwritable, {path_, reason}));
  }
  std::string path_;
  int handle_ = -1;
  bool failed_ = false;
  std::string buffer_;
};

// Each record in the format asked for, and as a row of the step summary
// when there is one.
class RunOutput : public RecordSink {
 public:
  RunOutput(OutputFormat format, std::string* lines, StepSummaryFile* summary)
      : format_(format), lines_(lines), summary_(summary) {}
  void Put(const Record& record) override {
    switch (format_) {
      case OutputFormat::kJson: *lines_ += JsonRecord(record); break;
      case OutputFormat::kSarif:
        *lines_ += SarifResult(record, first_);
        first_ = false;
        break;
      case OutputFormat::kGnu:
      case OutputFormat::kGithub: *lines_ += FormatRecord(format_, record); break;
    }
    if (summary_ != nullptr) summary_->Add(summary_->markdown.Row(record));
  }

 private:
  OutputFormat format_;
  std::string* lines_;
  StepSummaryFile* summary_;
  bool first_ = true;
};

// The step summary's file, when GitHub Actions names one and the format is
// GitHub's.
std::string StepSummaryPath(OutputFormat format) {
  if (format != OutputFormat::kGithub) return "";
  const char* path = std::getenv("GITHUB_STEP_SUMMARY");
  return path != nullptr ? path : "";
}

// Makes tasks from the walk: one check per name of a script, and the report
// each would write, so that two checks of one report are put one after the
// other.
class TaskMaker {
 public:
  TaskMaker(Walker* walker, bool reports) : walker_(walker), reports_wanted_(reports) {}

  bool Make(ScriptTask* task, std::size_t index, TaskPlan* plan) {
    do {
      if (!walker_->Next(&task->item)) return false;
    } while (!Fresh(task));
    plan->needs_check = false;
    if (task->item.kind != ItemKind::kScript) return true;
    plan->needs_check = true;
    if (!reports_wanted_) return true;
    char report[kPathSize];
    if (!MakeCheckFilePath(task->tool_path.c_str(), report)) return true;  // the check says so
    task->report_path = report;
    auto [it, fresh] = reports_.try_emplace(ReportKey(task->report_path), index, task->item.path);
    if (!fresh) {
      plan->after = it->second.first;
      task->shares_with = it->second.second;
      it->second = {index, task->item.path};
    }
    return true;
  }

 private:
  static void Refuse(ScriptTask* task, const std::string& reason) {
    task->item.kind = ItemKind::kNotChecked;
    task->item.reason = reason;
  }

  // Readies a script's tool path; false for a name already checked. A name
  // is its folder and the entry in it as the file system compares names,
  // so `dir` and `dir/a.txt` name a.txt once, while two hard links or a
  // link beside its file are two names with two reports.
  bool Fresh(ScriptTask* task) {
    if (task->item.kind != ItemKind::kScript) return true;
    if (task->item.path.find('\0') != std::string::npos) {
      Refuse(task, Text(Msg::kNameHoldsZero));
      return true;
    }
    if (!ToToolPath(task->item.path, &task->tool_path)) {
      task->tool_path.clear();
      // Without a report the check needs no tool path: it opens the name itself.
      if (!reports_wanted_) return seen_.insert(NameKey(task->item.path)).second;
      Refuse(task, Text(Msg::kNameNotInCodePage));
      return true;
    }
    // ReportKey is the key of a name for any path, a script's as a report's.
    return seen_.insert(ReportKey(task->tool_path)).second;
  }

  Walker* walker_;
  bool reports_wanted_;
  std::unordered_set<std::string> seen_;
  std::unordered_map<std::string, std::pair<std::size_t, std::string>> reports_;
};

int Run(const std::vector<std::string>& args, bool* serving) {
  Options options;
  std::string error = ParseArguments(args, ReadListFile, &options);
  if (options.language_given) SetLanguage(options.language);
  if (!error.empty()) {
    Diagnose(Say(Msg::kUsageError, {error}));
    return kStatusTrouble;
  }
  Output output;
  if (options.help || options.version) {
    output.text = options.help ? Text(Msg::kUsage) : "scencheck-all " SCENCHECK_VERSION "\n";
    output.Flush();
    return output.failed ? kStatusTrouble : kStatusClean;
  }
  if (options.lsp) {
    // An editor's child: no console of its own to keep open.
    *serving = true;
    bool output_failed = false;
    ServerSetup setup{SCENCHECK_VERSION};
    setup.language_given = options.language_given;
    int status = RunLanguageServer(StandardInput(), StandardOutput(), setup, &output_failed);
    if (output_failed) Diagnose(Text(Msg::kCannotWriteOutput));
    return status;
  }
  // Past four checks a core they only queue for the cores, and each job
  // costs a thread and its stack.
  unsigned most_jobs = kJobsPerCore * CoreCount();
  unsigned jobs = options.jobs != 0 ? std::min(options.jobs, most_jobs) : CoreCount();
  // The check reads each script once for itself and its encoding: there is
  // nothing to prepare.
  RunnerSize size{jobs, 0, std::max<std::size_t>(64, 4 * static_cast<std::size_t>(jobs))};

  Walker walker(options.paths, options.extensions);
  TaskMaker maker(&walker, !options.no_reports);
  Totals totals;
  CheckReport report = options.no_reports ? CheckReport::kNone : CheckReport::kWrite;
  // A mend decides on the encoding's verdict, so it is checked first, on a
  // read of its own.
  bool mending = options.fix || options.diff;
  MendMode mode = options.diff ? MendMode::kDiff : MendMode::kFix;
  // With --diff standard output is the diff alone, for a review or patch,
  // in the scripts' own bytes.
  if (options.diff) output = Output(WriteBytes);
  Output errors(WriteErrors);
  Output& lines = options.diff ? errors : output;
  std::unique_ptr<StepSummaryFile> summary;
  std::string summary_path = StepSummaryPath(options.format);
  if (!summary_path.empty()) summary = std::make_unique<StepSummaryFile>(summary_path);
  RunOutput records(options.format, &lines.text, summary.get());
  if (options.format == OutputFormat::kSarif) {
    std::string folder;
    if (!CurrentFolder(&folder)) folder.clear();
    lines.text += SarifHead(SCENCHECK_VERSION, folder);
  }
  RunJobs<ScriptTask>(
      size,
      [&](ScriptTask* task, std::size_t index, TaskPlan* plan) { return maker.Make(task, index, plan); },
      [](ScriptTask*) {},
      [&](ScriptTask* task) {
        if (mending) {
          CheckScriptEncoding(task);
          MendScript(mode, task);
        }
        CheckScript(report, mending, task);
      },
      [&](ScriptTask* task) {
        if (options.diff) {
          OutputDiff diff(&output);
          WriteMendDiff(task, &diff);
        }
        EmitTask(&records, task, &totals);
        if (output.text.size() >= kOutputChunk) output.Flush();
        if (errors.text.size() >= kOutputChunk) errors.Flush();
      },
      [&] {
        output.Flush();
        errors.Flush();
      });
  std::string summary_line = options.fix && !options.diff ? FormatMendSummary(totals) : FormatSummary(totals);
  switch (options.format) {
    case OutputFormat::kJson: lines.text += JsonSummary(totals); break;
    // Standard output is the log alone, for a file or an upload; a person
    // watching the run still sees the counts.
    case OutputFormat::kSarif:
      lines.text += SarifTail();
      errors.text += summary_line;
      break;
    case OutputFormat::kGnu:
    case OutputFormat::kGithub: lines.text += summary_line; break;
  }
  bool summary_lost = false;
  if (summary != nullptr) {
    summary->Add(summary->markdown.End(summary_line));
    summary_lost = !summary->Close();
  }
  output.Flush();
  errors.Flush();
  if (output.failed || errors.failed) {
    Diagnose(Text(Msg::kCannotWriteOutput));
    return kStatusTrouble;
  }
  if (summary_lost) return kStatusTrouble;
  if (totals.not_checked > 0) return kStatusTrouble;
  return totals.findings > 0 ? kStatusFindings : kStatusClean;
}

}  // namespace

int main(int argc, char* argv[]) {
  InitAllPlatform();
  SetLanguage(UserLanguage());
  // Asked before any check starts: each one shares the console for a while.
  ConsoleFacts console = ReadConsoleFacts();
  bool serving = false;
  int status = Run(ProgramArguments(argc, argv), &serving);
  if (!serving && ShouldWaitForKey(console)) WaitForKey(Text(Msg::kKeyPrompt));
  return status;
}

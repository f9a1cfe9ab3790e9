// scencheck-all: checks every scenario script in the PATHs given with the
// check scencheck runs, in this process, and lists what it found, one line
// a finding, for editors, pipelines and CI.
#include <algorithm>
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
#include "key_wait.h"
#include "lsp_run.h"
#include "lsp_stream.h"
#include "options.h"
#include "output_format.h"
#include "platform.h"
#include "script_check.h"
#include "script_mend.h"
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

void Diagnose(const std::string& text) { WriteDiagnostic("scencheck-all: " + EscapeControlBytes(text)); }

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
        EmitTask(options.format, task, &totals, &lines.text);
        if (output.text.size() >= kOutputChunk) output.Flush();
        if (errors.text.size() >= kOutputChunk) errors.Flush();
      },
      [&] {
        output.Flush();
        errors.Flush();
      });
  lines.text += options.fix && !options.diff ? FormatMendSummary(totals) : FormatSummary(totals);
  output.Flush();
  errors.Flush();
  if (output.failed || errors.failed) {
    Diagnose(Text(Msg::kCannotWriteOutput));
    return kStatusTrouble;
  }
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

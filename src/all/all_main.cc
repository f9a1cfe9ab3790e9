// scencheck-all: checks every scenario script in the PATHs given with the
// check scencheck runs, in this process, and lists what it found, one line
// a finding, for editors, pipelines and CI.
#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "buffered_output.h"
#include "catalog.h"
#include "console_io.h"
#include "files.h"
#include "job_runner.h"
#include "key_wait.h"
#include "lsp_run.h"
#include "lsp_stream.h"
#include "options.h"
#include "output_format.h"
#include "output_writer.h"
#include "platform.h"
#include "run_output.h"
#include "run_outputs.h"
#include "script_check.h"
#include "script_mend.h"
#include "step_summary_file.h"
#include "task_diff.h"
#include "task_maker.h"
#include "task_records.h"
#include "walk.h"

namespace {

constexpr int kStatusClean = 0;
constexpr int kStatusFindings = 1;
constexpr int kStatusTrouble = 2;
constexpr unsigned kJobsPerCore = 4;

ListFile ReadListFile(const std::string& path, ListForm form) {
  ListFile list{false, "", ""};
  int handle = path == "-" ? OpenStandardInput(&list.reason) : OpenListPath(path, &list.reason);
  if (handle < 0) return list;
  list = ReadListInput(handle, form, kMostListBytes);
  CloseInput(handle);
  return list;
}

void Diagnose(const std::string& text) { WriteDiagnostic("scencheck-all: " + EscapeControlBytes(text)); }

// The options, or false once the usage error is reported.
bool ReadOptions(const std::vector<std::string>& args, Options* options) {
  std::string error = ParseArguments(args, ReadListFile, options);
  if (options->language_given) SetLanguage(options->language);
  if (error.empty()) return true;
  Diagnose(Say(Msg::kUsageError, {error}));
  return false;
}

int ShowHelpOrVersion(const Options& options) {
  Output output;
  output.text = options.help ? Text(Msg::kUsage) : "scencheck-all " SCENCHECK_VERSION "\n";
  output.Flush();
  return output.failed ? kStatusTrouble : kStatusClean;
}

int Serve(const Options& options) {
  bool output_failed = false;
  ServerSetup setup{SCENCHECK_VERSION};
  setup.language_given = options.language_given;
  int status = RunLanguageServer(StandardInput(), StandardOutput(), setup, &output_failed);
  if (output_failed) Diagnose(Text(Msg::kCannotWriteOutput));
  return status;
}

// Past four checks a core they only queue for the cores, and each job
// costs a thread and its stack.
RunnerSize SizeOfRun(const Options& options) {
  unsigned most_jobs = kJobsPerCore * CoreCount();
  unsigned jobs = options.jobs != 0 ? std::min(options.jobs, most_jobs) : CoreCount();
  return RunnerSize{jobs, std::max<std::size_t>(64, 4 * static_cast<std::size_t>(jobs))};
}

// The run's two streams. With --diff standard output is the diff alone,
// for a review or patch, in the scripts' own bytes, and the records go to
// standard error.
struct Streams {
  explicit Streams(bool diff) : output(diff ? WriteBytes : WriteResults), lines(diff ? &errors : &output) {}
  void FlushFull() {
    output.FlushFull();
    errors.FlushFull();
  }
  void Flush() {
    output.Flush();
    errors.Flush();
  }
  Output output;
  Output errors{WriteErrors};
  Output* lines;
};

// Which of the run's streams a task's script is, if it is one.
RunStream StreamOfScript(const ScriptTask& task) {
  if (task.item.kind != ItemKind::kNotChecked) return RunStream::kNone;
  if (task.item.why == NotCheckedWhy::kIsStandardOutput) return RunStream::kOutput;
  if (task.item.why == NotCheckedWhy::kIsStandardError) return RunStream::kErrors;
  return RunStream::kNone;
}

// A script that is one of the run's streams is never written into: that
// stream is left unwritten from now on, and where it was to carry the
// records or the diff no task is made after it: its lines could not be
// seen. The tasks made before it are done.
void LeaveStreamOfScript(const ScriptTask& task, bool diff, RunEnd* end) {
  switch (StreamOfScript(task)) {
    case RunStream::kNone: return;
    case RunStream::kOutput:
      LeaveOutputUnwritten();
      end->End();
      return;
    case RunStream::kErrors:
      LeaveErrorsUnwritten();
      if (diff) end->End();
      return;
  }
}

// Makes the next task, none once the run has ended.
bool MakeTask(TaskMaker* maker, bool diff, RunEnd* end, ScriptTask* task, std::size_t index, TaskPlan* plan) {
  if (end->Ended() || !maker->Make(task, index, plan)) return false;
  task->run_end = end;
  LeaveStreamOfScript(*task, diff, end);
  return true;
}

// Once the output is lost the run ends at once: a write failed, or the
// reader of standard output has gone.
void EndIfOutputLost(Streams* streams, RunEnd* end) {
  if (end->ReaderGone()) streams->output.failed = true;
  if (streams->output.failed || streams->errors.failed) end->Lose();
}

// The line of a script that is standard output, which the records would
// not show, goes to standard error.
void SayWhereLinesCannotGo(const ScriptTask& task, bool diff) {
  if (StreamOfScript(task) != RunStream::kOutput || diff) return;
  Diagnose(task.item.path + ": " + Say(Msg::kNotChecked, {Text(Msg::kIsStandardOutput)}));
}

// Checks every script of the walk, each task's records and diff handed on
// in the walk's order.
void CheckScripts(const Options& options, Streams* streams, RecordSink* records, Totals* totals) {
  Walker walker(options.paths, options.extensions);
  TaskMaker maker([&walker](WalkItem* item) { return walker.Next(item); }, !options.no_reports);
  maker.LeaveOut(RunOutputs::OfStandardStreams());
  CheckReport report = options.no_reports ? CheckReport::kNone : CheckReport::kWrite;
  // A mend decides on the encoding of the bytes it reads itself; the check
  // that follows reads the script as it is then.
  bool mending = options.fix || options.diff;
  MendMode mode = options.diff ? MendMode::kDiff : MendMode::kFix;
  const DiffNames names = options.diff ? DiffNames::OfCurrentFolder() : DiffNames();
  RunEnd end;
  RunJobs<ScriptTask>(
      SizeOfRun(options),
      [&](ScriptTask* task, std::size_t index, TaskPlan* plan) {
        return MakeTask(&maker, options.diff, &end, task, index, plan);
      },
      [&](ScriptTask* task) {
        if (end.Lost()) return;
        if (mending) MendScript(mode, task);
        CheckScript(report, task);
        if (mending) SettleMend(task);
      },
      [&](ScriptTask* task) {
        if (end.Lost()) return;  // nothing more can be written
        SayWhereLinesCannotGo(*task, options.diff);
        if (options.diff) {
          OutputDiff diff(&streams->output);
          WriteMendDiff(task, names, &diff);
        }
        PutTaskRecords(*task, records, totals);
        streams->FlushFull();
        EndIfOutputLost(streams, &end);
      },
      [&] {
        streams->Flush();
        EndIfOutputLost(streams, &end);
      });
  EndIfOutputLost(streams, &end);
}

int StatusOf(const Streams& streams, bool summary_lost, const Totals& totals) {
  if (streams.output.failed || streams.errors.failed) {
    Diagnose(Text(Msg::kCannotWriteOutput));
    return kStatusTrouble;
  }
  if (summary_lost) return kStatusTrouble;
  if (totals.not_checked > 0 || totals.failed_mends > 0) return kStatusTrouble;
  return totals.findings > 0 || totals.errors > 0 ? kStatusFindings : kStatusClean;
}

int CheckAll(const Options& options) {
  Streams streams(options.diff);
  bool mend_summary = options.fix && !options.diff;
  std::unique_ptr<OutputWriter> writer =
      MakeOutputWriter(options.format, {&streams.lines->text, &streams.errors.text, mend_summary, SCENCHECK_VERSION});
  std::unique_ptr<StepSummaryFile> summary;
  std::string summary_path = StepSummaryPath(options.format);
  if (!summary_path.empty()) summary = std::make_unique<StepSummaryFile>(summary_path, Diagnose);
  RunOutput records(writer.get(), summary.get());
  Totals totals;
  writer->Head();
  try {
    CheckScripts(options, &streams, &records, &totals);
  } catch (...) {
    streams.Flush();  // what was listed stays listed; main says why the run ended
    throw;
  }
  bool summary_lost = !records.Finish(totals, mend_summary);
  streams.Flush();
  return StatusOf(streams, summary_lost, totals);
}

int Run(const std::vector<std::string>& args, bool* serving) {
  Options options;
  if (!ReadOptions(args, &options)) return kStatusTrouble;
  if (options.help || options.version) return ShowHelpOrVersion(options);
  if (options.lsp) {
    // An editor's child: no console of its own to keep open.
    *serving = true;
    return Serve(options);
  }
  return CheckAll(options);
}

// The run's end when it cannot go on: one line, and the status of trouble.
int Stopped(Msg message, const char* what = nullptr) {
  try {
    Diagnose(what != nullptr ? Say(message, {what}) : Text(message));
  } catch (const std::exception&) {
    // No memory even for the line: the status alone says it.
  }
  return kStatusTrouble;
}

// The last resort: whatever the run throws ends it with a line of
// scencheck-all's own, never with the runtime's abort.
int RunToEnd(int argc, char* argv[], bool* serving) {
  try {
    return Run(ProgramArguments(argc, argv), serving);
  } catch (const std::bad_alloc&) {
    return Stopped(Msg::kOutOfMemory);
  } catch (const std::exception& error) {
    return Stopped(Msg::kCannotGoOn, error.what());
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  InitAllPlatform();
  SetLanguage(UserLanguage());
  // Asked before any check starts: each one shares the console for a while.
  ConsoleFacts console = ReadConsoleFacts();
  bool serving = false;
  int status = RunToEnd(argc, argv, &serving);
  if (!serving && ShouldWaitForKey(console)) WaitForKey(Text(Msg::kKeyPrompt));
  return status;
}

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
#include "records_file.h"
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

// Where the run's output goes: standard output is the diff with --diff,
// the records go to --output-file's file, or else to standard error with
// --diff and to standard output without.
struct OutputPlan {
  OutputPlan(const Options& options, RecordsFile* records_file)
      : diff(options.diff),
        file(records_file),
        lines(file != nullptr ? RunStream::kOutputFile : diff ? RunStream::kErrors : RunStream::kOutput) {}
  // Whether standard output carries anything.
  bool UsesOutput() const { return diff || lines == RunStream::kOutput; }
  bool diff;
  RecordsFile* file;  // null without --output-file
  RunStream lines;
};

Output::WriteFn WriterOf(RecordsFile* file) {
  if (file == nullptr) return WriteResults;  // never called: nothing goes there
  return [file](const char* bytes, std::size_t size) { return file->Write(bytes, size); };
}

// The run's streams: standard output, standard error and --output-file's.
struct Streams {
  explicit Streams(const OutputPlan& plan)
      : output(plan.diff ? WriteBytes : WriteResults),
        records_file(WriterOf(plan.file)),
        lines(plan.lines == RunStream::kOutputFile ? &records_file
              : plan.lines == RunStream::kErrors   ? &errors
                                                   : &output) {}
  void FlushFull() {
    output.FlushFull();
    errors.FlushFull();
    records_file.FlushFull();
  }
  void Flush() {
    output.Flush();
    errors.Flush();
    records_file.Flush();
  }
  bool Failed() const { return output.failed || errors.failed || records_file.failed; }
  Output output;
  Output errors{WriteErrors};
  Output records_file;
  Output* lines;
};

// The files the run writes into, by identity: standard output where it
// carries anything, standard error, and --output-file's.
RunOutputs OutputsOf(const OutputPlan& plan) {
  RunOutputs outputs;
  if (plan.UsesOutput()) outputs.Add(StreamIdentity(StandardStream::kOutput), RunStream::kOutput);
  outputs.Add(StreamIdentity(StandardStream::kErrors), RunStream::kErrors);
  if (plan.file != nullptr) outputs.Add(plan.file->Identity(), RunStream::kOutputFile);
  return outputs;
}

// Which of the run's outputs a task's script is, if it is one.
RunStream StreamOfScript(const ScriptTask& task) {
  if (task.item.kind != ItemKind::kNotChecked) return RunStream::kNone;
  if (task.item.why == NotCheckedWhy::kIsStandardOutput) return RunStream::kOutput;
  if (task.item.why == NotCheckedWhy::kIsStandardError) return RunStream::kErrors;
  if (task.item.why == NotCheckedWhy::kIsOutputFile) return RunStream::kOutputFile;
  return RunStream::kNone;
}

// A script that is one of the run's outputs is never written into: that
// output is left unwritten from now on, and where it was to carry the
// records or the diff no task is made after it: its lines could not be
// seen. The tasks made before it are done.
void LeaveStreamOfScript(const ScriptTask& task, const OutputPlan& plan, RunEnd* end) {
  switch (StreamOfScript(task)) {
    case RunStream::kNone: return;
    case RunStream::kOutput:
      LeaveOutputUnwritten();
      end->End();
      return;
    case RunStream::kErrors:
      LeaveErrorsUnwritten();
      if (plan.lines == RunStream::kErrors) end->End();
      return;
    case RunStream::kOutputFile:
      plan.file->LeaveUnwritten();
      end->End();
      return;
  }
}

// Makes the next task, none once the run has ended.
bool MakeTask(TaskMaker* maker, const OutputPlan& output, RunEnd* end, ScriptTask* task, std::size_t index,
              TaskPlan* plan) {
  if (end->Ended() || !maker->Make(task, index, plan)) return false;
  task->run_end = end;
  LeaveStreamOfScript(*task, output, end);
  return true;
}

// Once the output is lost the run ends at once: a write failed, or the
// reader of standard output has gone.
void EndIfOutputLost(Streams* streams, RunEnd* end) {
  if (end->ReaderGone()) streams->output.failed = true;
  if (streams->Failed()) end->Lose();
}

// The line of a script that is the records' output, which the records
// would not show, goes to standard error.
void SayWhereLinesCannotGo(const ScriptTask& task, const OutputPlan& plan) {
  if (plan.lines == RunStream::kErrors || StreamOfScript(task) != plan.lines) return;
  Diagnose(task.item.path + ": " + Say(Msg::kNotChecked, {NotCheckedReason(task.item)}));
}

// Checks every script of the walk, each task's records and diff handed on
// in the walk's order.
void CheckScripts(const Options& options, const OutputPlan& output, Streams* streams, RecordSink* records,
                  Totals* totals) {
  Walker walker(options.paths, options.extensions, options.stdin_path);
  TaskMaker maker([&walker](WalkItem* item) { return walker.Next(item); }, !options.no_reports);
  maker.LeaveOut(OutputsOf(output));
  CheckReport report = options.no_reports ? CheckReport::kNone : CheckReport::kWrite;
  // A mend decides on the encoding of the bytes it reads itself; the check
  // that follows reads the script as it is then.
  bool mending = options.fix || options.diff;
  MendMode mode = options.diff ? MendMode::kDiff : MendMode::kFix;
  const DiffNames names = options.diff ? DiffNames::OfCurrentFolder() : DiffNames();
  RunEnd end(output.UsesOutput());
  RunJobs<ScriptTask>(
      SizeOfRun(options),
      [&](ScriptTask* task, std::size_t index, TaskPlan* plan) {
        return MakeTask(&maker, output, &end, task, index, plan);
      },
      [&](ScriptTask* task) {
        if (end.Lost()) return;
        if (mending) MendScript(mode, task);
        CheckScript(report, task);
        if (mending) SettleMend(task);
      },
      [&](ScriptTask* task) {
        if (end.Lost()) return;  // nothing more can be written
        SayWhereLinesCannotGo(*task, output);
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

// What the findings make of the status: 1, unless --exit-zero passes
// them all, or --max-warnings passes warnings alone up to its count.
int StatusOfFindings(const Options& options, const Totals& totals) {
  if (totals.findings == 0 && totals.errors == 0) return kStatusClean;
  if (options.exit_zero) return kStatusClean;
  bool warnings_pass = options.max_warnings_given && totals.errors == 0 && totals.warnings <= options.max_warnings;
  return warnings_pass ? kStatusClean : kStatusFindings;
}

int StatusOf(const Options& options, const Streams& streams, bool summary_lost, const Totals& totals) {
  if (streams.Failed()) {
    Diagnose(Text(Msg::kCannotWriteOutput));
    return kStatusTrouble;
  }
  if (summary_lost) return kStatusTrouble;
  if (totals.not_checked > 0 || totals.failed_mends > 0) return kStatusTrouble;
  return StatusOfFindings(options, totals);
}

// --output-file's file, opened, or null once its failure is said.
std::unique_ptr<RecordsFile> OpenRecordsFile(const std::string& path) {
  auto file = std::make_unique<RecordsFile>();
  std::string reason;
  if (file->Open(path, &reason)) return file;
  Diagnose(Say(Msg::kOutputFileUnwritable, {path, reason}));
  return nullptr;
}

// The records and the summary, in the format asked for, and the run's
// status.
int CheckInto(const Options& options, const OutputPlan& output) {
  Streams streams(output);
  bool mend_summary = options.fix && !options.diff;
  std::unique_ptr<OutputWriter> writer =
      MakeOutputWriter(options.format, {&streams.lines->text, &streams.errors.text, mend_summary, SCENCHECK_VERSION});
  std::unique_ptr<StepSummaryFile> summary;
  std::string summary_path = StepSummaryPath(options.format);
  if (!summary_path.empty()) summary = std::make_unique<StepSummaryFile>(summary_path, Diagnose);
  RunOutput records(writer.get(), summary.get(), options.statistics ? &streams.lines->text : nullptr);
  Totals totals;
  writer->Head();
  try {
    CheckScripts(options, output, &streams, &records, &totals);
  } catch (...) {
    streams.Flush();  // what was listed stays listed; main says why the run ended
    throw;
  }
  bool summary_lost = !records.Finish(totals, mend_summary);
  streams.Flush();
  std::string reason;
  if (output.file != nullptr && !output.file->Close(&reason)) streams.records_file.failed = true;
  return StatusOf(options, streams, summary_lost, totals);
}

int CheckAll(const Options& options) {
  std::unique_ptr<RecordsFile> file;
  if (!options.output_file.empty()) {
    file = OpenRecordsFile(options.output_file);
    if (file == nullptr) return kStatusTrouble;
  }
  return CheckInto(options, OutputPlan(options, file.get()));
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

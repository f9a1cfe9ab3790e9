// The check report of one run: made anew at the run's start, then each
// entry appended in turn. The calling sequence, written once here:
//
//   CheckReportFile report;
//   MakeCheckFilePath(script, report.CheckFilePath);  // or any path
//   report.MakeCheckFile(DeleteFilePath(report.CheckFilePath));
//   report.WriteCheck(label, text);  // every entry, in order
//   report.ReleaseCheckFile();        // at the run's end, always
//
// An entry that cannot be written is lost, never half written, and sets
// WriteErrorFlag: the run must then not pass as good. LossError says why
// the first entry was lost.
#ifndef SCENCHECK_CHECK_REPORT_H_
#define SCENCHECK_CHECK_REPORT_H_

#include "platform.h"
#include "run_state.h"

class CheckReportFile {
 public:
  CheckReportFile() = default;
  CheckReportFile(const CheckReportFile&) = delete;
  CheckReportFile& operator=(const CheckReportFile&) = delete;

  // Makes the report at CheckFilePath anew for this run, after the delete
  // that gave deleted: a new file, or the old one emptied when the delete
  // was refused and it is a writable regular file with one name. The run
  // then holds the file, locked, to its end, so that no other run can take
  // it. Returns 1, or 0 when the run gets no report of its own; then every
  // entry is lost.
  int MakeCheckFile(DeleteResult deleted);

  // Lets the report go at the end of the run. A destructor does not: the
  // close may be a thread's cancellation point, which scencheck does
  // without the C++ runtime's unwinding for.
  void ReleaseCheckFile();

  // Appends one entry: the label if given, then, if a text is given, the
  // full-width colon, the text and a line end. Line feeds reach the file as
  // CR LF. Each entry is in the file before the run goes on, and goes in
  // only if the path still names the file this run made (OpenReportEntry
  // looks). Returns 1, or 0 when the entry could not be written.
  int WriteCheck(const char* label, const char* text);

  // Why the first entry lost since WriteErrorFlag was last cleared was
  // lost: a LastPlatformError code (platform.h), or 0 when none was.
  int LossError() const { return WriteErrorFlag ? loss_error_ : 0; }

  // The report's path; set before MakeCheckFile.
  char CheckFilePath[kPathSize] = {};
  // 1 once an entry of this run was lost.
  int WriteErrorFlag = 0;

 private:
  int LoseEntry(int error);

  // The file this run made, held open and locked from its start to its
  // end, so that its identity cannot pass to another file meanwhile.
  int held_ = -1;
  ReportFile held_file_ = {};
  // Why the run got no report of its own, for the entries it then loses.
  int make_error_ = 0;
  int loss_error_ = 0;
};

#endif  // SCENCHECK_CHECK_REPORT_H_

// A finished script task as the output's records: the facts the check and
// the mend left in it, worded by the catalog, in the order the run lists
// them, and counted in the run's totals.
#ifndef SCENCHECK_ALL_TASK_RECORDS_H_
#define SCENCHECK_ALL_TASK_RECORDS_H_

#include <string>

#include "output_format.h"
#include "script_check.h"

// Hands the task's records to sink, in output order, and counts them.
void PutTaskRecords(const ScriptTask& task, RecordSink* sink, Totals* totals);

// Why a check did not complete, as scencheck-all words it, the system's
// reasons in it; "" when it did.
std::string FailureReason(const ScriptTask& task);

// A LastPlatformError code (platform.h) in words: the system's reason or
// the tool's own refusal.
std::string PlatformReason(int code);

// Why the walk or the task maker left an item not checked, as
// scencheck-all words it.
std::string NotCheckedReason(const WalkItem& item);

// Why a mend left its script as it is, as scencheck-all words it; reason
// is the system's, or what the refusal's own words need.
std::string RefusalReason(MendRefusal refusal, const std::string& reason);

#endif  // SCENCHECK_ALL_TASK_RECORDS_H_

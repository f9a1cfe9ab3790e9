// The four faults a check can find, in one table: the report, scencheck-all's
// output and the mend all take their labels and texts from here.
#ifndef SCENCHECK_FAULTS_H_
#define SCENCHECK_FAULTS_H_

#include "messages.h"

enum class FaultKind { kCommentFullWidth, kBlankBeforeCommand, kCommandFullWidth, kCommandNotAtStart };

enum class Severity { kError, kWarning };

struct FaultInfo {
  FaultKind kind;
  const char* code;   // short and stable, for tools: "SC1" to "SC4"
  const char* label;  // the report's label: WORNING or ERROR
  Severity severity;
  const char* sjis;   // the report's text
  const char* utf8;   // the same text for scencheck-all's output
};

// In the order of FaultKind, so that a kind indexes its entry.
inline constexpr FaultInfo kFaults[] = {
    {FaultKind::kCommentFullWidth, "SC1", kLabelWarning, Severity::kWarning, kTextCommentFullWidth,
     kTextCommentFullWidthUtf8},
    {FaultKind::kBlankBeforeCommand, "SC2", kLabelError, Severity::kError, kTextBlankBeforeCommand,
     kTextBlankBeforeCommandUtf8},
    {FaultKind::kCommandFullWidth, "SC3", kLabelError, Severity::kError, kTextCommandFullWidth,
     kTextCommandFullWidthUtf8},
    {FaultKind::kCommandNotAtStart, "SC4", kLabelError, Severity::kError, kTextCommandNotAtStart,
     kTextCommandNotAtStartUtf8},
};

constexpr const FaultInfo& FaultOf(FaultKind kind) { return kFaults[static_cast<int>(kind)]; }

#endif  // SCENCHECK_FAULTS_H_

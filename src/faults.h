// The four faults a check can find, in one table: the report, scencheck-all's
// output and the mend all take their labels and texts from here.
#ifndef SCENCHECK_FAULTS_H_
#define SCENCHECK_FAULTS_H_

#include "messages.h"

#include <cstddef>

// A new kind goes last here and gets its row in kFaults below.
enum class FaultKind { kCommentFullWidth, kBlankBeforeCommand, kCommandFullWidth, kCommandNotAtStart };
inline constexpr std::size_t kFaultCount = 4;

enum class Severity { kError, kWarning };

struct FaultInfo {
  FaultKind kind;
  const char* code;   // short and stable, for tools: "SC1" to "SC4"
  const char* name;   // the rule's name for tools, as SARIF's rules give it
  const char* label;  // the report's label: WORNING or ERROR
  Severity severity;
  const char* sjis;   // the report's text
  const char* utf8;   // the same text for scencheck-all's output
};

// In the order of FaultKind, so that a kind indexes its entry.
inline constexpr FaultInfo kFaults[] = {
    {FaultKind::kCommentFullWidth, "SC1", "FullWidthCommentMark", kLabelWarning, Severity::kWarning, kTextCommentFullWidth,
     kTextCommentFullWidthUtf8},
    {FaultKind::kBlankBeforeCommand, "SC2", "BlankLineBeforeCommand", kLabelError, Severity::kError, kTextBlankBeforeCommand,
     kTextBlankBeforeCommandUtf8},
    {FaultKind::kCommandFullWidth, "SC3", "FullWidthCommandMark", kLabelError, Severity::kError, kTextCommandFullWidth,
     kTextCommandFullWidthUtf8},
    {FaultKind::kCommandNotAtStart, "SC4", "CommandNotAtLineStart", kLabelError, Severity::kError, kTextCommandNotAtStart,
     kTextCommandNotAtStartUtf8},
};

static_assert(sizeof kFaults / sizeof kFaults[0] == kFaultCount, "a row for every kind");

constexpr bool FaultsInKindOrder() {
  for (std::size_t i = 0; i < kFaultCount; ++i) {
    if (static_cast<std::size_t>(kFaults[i].kind) != i) return false;
  }
  return true;
}
static_assert(FaultsInKindOrder(), "kFaults is indexed by FaultKind");

constexpr const FaultInfo& FaultOf(FaultKind kind) { return kFaults[static_cast<int>(kind)]; }

#endif  // SCENCHECK_FAULTS_H_

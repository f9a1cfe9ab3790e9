/*
 * Holds one constant table of rules, the fault rules first and then a row for each other kind of
 * record, and turns its rows into text. A record is mapped to its row by RuleIndex, and RuleAt
 * gives that row to the functions that build its summary, title, anchor and help. The rows keep
 * message ids, which become words only when a text is built, so the whole table can be constexpr.
 */
#include "rule_table.h"

#include <cctype>

#ifndef SCENCHECK_DOCS_URL
#define SCENCHECK_DOCS_URL ""
#endif

namespace {

struct FaultWords {
  Msg about;
  Msg mend;
  // A script excerpt that shows the fault; after holds the same excerpt once mended.
  const char* before;
  const char* after;
};

// In the order of FaultKind, beside kFaults.
constexpr FaultWords kFaultWords[] = {
    {Msg::kRuleAboutCommentFullWidth, Msg::kRuleMendCommentFullWidth, "／ a comment\n#wait 10",
     "/ a comment\n#wait 10"},
    {Msg::kRuleAboutBlankBeforeCommand, Msg::kRuleMendBlankBeforeCommand, "text\n\n/ a comment\n#wait 10",
     "text\n/ a comment\n#wait 10"},
    {Msg::kRuleAboutCommandFullWidth, Msg::kRuleMendCommandFullWidth, "text\n＃wait 10", "text\n#wait 10"},
    {Msg::kRuleAboutCommandNotAtStart, Msg::kRuleMendCommandNotAtStart, "text\n  #wait 10", "text\n#wait 10"},
};
// The array takes its size from its rows, so a missing row fails here. A wrong order would still
// compile and pair a fault with another's words.
static_assert(sizeof kFaultWords / sizeof kFaultWords[0] == kFaultCount, "words for every fault");

// Index i reads kFaults and kFaultWords alike. Msg::kCount only fills the summary field:
// RuleSummary takes fault_text first, so it is not looked up.
constexpr RuleInfo FaultRule(std::size_t i) {
  return RuleInfo{kFaults[i].code,
                  kFaults[i].name,
                  kFaults[i].severity == Severity::kError ? Level::kError : Level::kWarning,
                  kFaults[i].utf8,
                  Msg::kCount,
                  kFaultWords[i].about,
                  kFaultWords[i].mend,
                  kFaultWords[i].before,
                  kFaultWords[i].after};
}

// One row for each kind after kFault, kMended the last.
constexpr RuleInfo kRules[kRuleCount] = {
    FaultRule(0),
    FaultRule(1),
    FaultRule(2),
    FaultRule(3),
    {kCodeEncoding, "NotShiftJis", Level::kWarning, nullptr, Msg::kRuleSummaryEncoding, Msg::kRuleAboutEncoding,
     Msg::kRuleMendEncoding, "iconv -f UTF-8 -t CP932 ev02.txt > ev02.sjis && mv ev02.sjis ev02.txt", nullptr},
    {kCodeNotChecked, "NotChecked", Level::kError, nullptr, Msg::kRuleSummaryNotChecked, Msg::kRuleAboutNotChecked,
     Msg::kRuleMendNotChecked, "scencheck-all game/ev01.txt game/missing.txt", nullptr},
    {kCodeSkipped, "CheckReport", Level::kWarning, nullptr, Msg::kRuleSummarySkipped, Msg::kRuleAboutSkipped,
     Msg::kRuleMendSkipped, "scencheck-all game/ev01.txt game/ev01_check.txt", nullptr},
    {kCodeSharesReport, "SharedReport", Level::kWarning, nullptr, Msg::kRuleSummarySharesReport,
     Msg::kRuleAboutSharesReport, Msg::kRuleMendSharesReport, "scencheck-all --ext=.txt,.ks game/", nullptr},
    {kCodeNotMended, "NotMended", Level::kWarning, nullptr, Msg::kRuleSummaryNotMended, Msg::kRuleAboutNotMended,
     Msg::kRuleMendNotMended, "chmod u+w game/ev09.txt && scencheck-all --fix game/ev09.txt", nullptr},
    {kCodeMended, "Mended", Level::kNote, nullptr, Msg::kRuleSummaryMended, Msg::kRuleAboutMended, Msg::kRuleMendMended,
     "scencheck-all --diff game/ > mend.diff && scencheck-all --fix game/", nullptr},
};

// Each line of text indented, as a plain text's example.
std::string Indented(const char* text) {
  std::string out = "    ";
  // The indent follows every line feed, so an empty line inside an example becomes four spaces and
  // stays part of the block.
  for (const char* c = text; *c != '\0'; ++c) {
    out += *c;
    if (*c == '\n') out += "    ";
  }
  return out + "\n";
}

std::string Fenced(const char* text) { return std::string("```text\n") + text + "\n```\n"; }

}  // namespace

// The index is not checked: it must be below kRuleCount.
const RuleInfo& RuleAt(std::size_t index) { return kRules[index]; }

std::size_t RuleIndex(const Record& record) {
  if (record.kind == RecordKind::kFault) {
    for (std::size_t i = 0; i < kFaultCount; ++i) {
      if (record.code == kFaults[i].code) return i;
    }
  }
  // The rows after the faults follow the order of RecordKind. With four faults, a kind of value 1
  // gives 4 + 1 - 1 = 4, the kCodeEncoding row.
  return kFaultCount + static_cast<std::size_t>(record.kind) - 1;
}

std::string RuleSummary(const RuleInfo& rule) {
  return rule.fault_text != nullptr ? rule.fault_text : Text(rule.summary);
}

std::string RuleTitle(const RuleInfo& rule) { return std::string(rule.id) + " " + rule.name; }

// Derived from the title, so a changed code or name changes the anchor too: a title ending in "
// NotMended" gives "-notmended". The cast to unsigned char matters because tolower is undefined
// for negative values.
std::string RuleAnchor(const RuleInfo& rule) {
  std::string anchor;
  for (char c : RuleTitle(rule))
    anchor += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return anchor;
}

std::string RuleHelpText(const RuleInfo& rule) {
  std::string text = std::string(Text(rule.about)) + "\n\n" + Text(Msg::kHelpMendHead) + ": " + Text(rule.mend) +
                     "\n\n" + Text(Msg::kHelpExampleHead) + ":\n\n" + Indented(rule.before);
  // Indented ends with a line feed, so one more makes the blank line before this part. Rules
  // without an after example end at the first one.
  if (rule.after != nullptr) text += std::string("\n") + Text(Msg::kHelpAfterFix) + "\n\n" + Indented(rule.after);
  return text;
}

std::string RuleHelpMarkdown(const RuleInfo& rule) {
  std::string text = std::string(Text(rule.about)) + "\n\n## " + Text(Msg::kHelpMendHead) + "\n\n" + Text(rule.mend) +
                     "\n\n## " + Text(Msg::kHelpExampleHead) + "\n\n" + Fenced(rule.before);
  if (rule.after != nullptr) text += std::string("\n") + Text(Msg::kHelpAfterFix) + "\n\n" + Fenced(rule.after);
  return text;
}

const char* DocsUrl() { return SCENCHECK_DOCS_URL; }

// The rules behind scencheck-all's codes, one a code: the four faults of
// kFaults, then one for each other kind of record, in the order of
// RecordKind. SARIF's rules and GitHub's annotation titles come from here,
// their words from the catalog in the run's language.
#ifndef SCENCHECK_ALL_RULE_TABLE_H_
#define SCENCHECK_ALL_RULE_TABLE_H_

#include <cstddef>
#include <string>

#include "catalog.h"
#include "output_format.h"

struct RuleInfo {
  const char* id;          // the code: "SC3", "SC-ENCODING"
  const char* name;        // SARIF's name: "FullWidthCommandMark"
  Level level;             // its default level
  const char* fault_text;  // a fault's one line, scencheck's; else nullptr
  Msg summary;             // the others' one line
  Msg about;               // what it finds
  Msg mend;                // how --fix mends it, or what to do instead
  const char* before;      // an example, UTF-8: a script's lines or a command
  const char* after;       // the lines after --fix; nullptr when it changes none
};

inline constexpr std::size_t kRuleCount = kFaultCount + static_cast<std::size_t>(RecordKind::kMended);

const RuleInfo& RuleAt(std::size_t index);
// The index of the record's rule.
std::size_t RuleIndex(const Record& record);

// The one-line description: a fault's own text, the others' in the run's
// language.
std::string RuleSummary(const RuleInfo& rule);
// "SC3 FullWidthCommandMark": the code and the name.
std::string RuleTitle(const RuleInfo& rule);
// The heading's anchor in docs/rules.md: "sc3-fullwidthcommandmark".
std::string RuleAnchor(const RuleInfo& rule);
// The rule's help, in the run's language: what it finds, how --fix mends
// it, an example; as plain text or as Markdown.
std::string RuleHelpText(const RuleInfo& rule);
std::string RuleHelpMarkdown(const RuleInfo& rule);

// Where this build's docs are (a URL ending in '/'), from the build's
// SCENCHECK_DOCS_URL; "" when it was given none.
const char* DocsUrl();

#endif  // SCENCHECK_ALL_RULE_TABLE_H_

// The line rules, the one place that says what a line is: a comment, a
// blank line, a command, one of the faults, or anything else. The check,
// the mend, its diff and the editor's quick fixes all ask ClassifyLine, so
// that what one finds the others mend.
//
// Each line meets the rules in this order, and the first that claims it
// ends its check: CheckComment, CheckBlank, CheckCommand. Whether a command
// stands after a blank line depends on the lines before it: BlankAfter
// carries that state from line to line, and LineFault turns a line's kind
// and that state into a fault.
#ifndef SCENCHECK_LINE_RULES_H_
#define SCENCHECK_LINE_RULES_H_

#include <cstddef>
#include <string_view>

#include "faults.h"

// Result of a line rule, as the check's stages return it.
inline constexpr int kRuleClaimed = 1;   // the line is the rule's; nothing more is examined
inline constexpr int kRuleNone = 0;      // not the rule's concern; the line goes on
inline constexpr int kRuleFault = -1;    // the rule found its fault and wrote its entry

// The marks, spelled once.
inline constexpr char kCommentMark = '/';
inline constexpr char kCommandMark = '#';
inline constexpr char kFullWidthCommentMark[] = "\x81\x5e";  // ／
inline constexpr char kFullWidthCommandMark[] = "\x81\x94";  // ＃
// A blank line holds nothing but these.
inline constexpr char kBlankBytes[] = " \n";
// What may stand before a misplaced command mark: only spaces, so that a
// tab or a full-width space before it makes a line of another kind.
inline constexpr char kIndentBytes[] = " ";

// What the rules make of a line on its own. A new kind needs its case in
// every switch on it (the compiler says where: none has a default).
enum class LineKind {
  kComment,            // starts with '/'
  kCommentFullWidth,   // starts with ／: a fault
  kBlank,              // nothing but spaces and a line feed
  kCommand,            // starts with '#'; a fault after a blank line
  kCommandFullWidth,   // starts with ＃: a fault
  kCommandNotAtStart,  // spaces, then '#': a fault
  kOther,              // dialogue, narration, anything no rule claims
};

// A line's kind, and for a fault of its own the bytes it lies in.
struct LineClass {
  LineKind kind;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The three rules, each on its own: kOther when the line is not its concern.
LineClass CheckComment(std::string_view line);
bool CheckBlank(std::string_view line);
LineClass CheckCommand(std::string_view line);

// The rules in their order: the first that claims the line decides.
LineClass ClassifyLine(std::string_view line);

// The blank-line state after a line of this kind, given the state before:
// a blank line sets it, a command or any other line clears it, and comments
// and the lines of the mark faults leave it as it was.
bool BlankAfter(LineKind kind, bool blank_before);

// The fault a line of this kind shows, when the last line that counted was
// blank or not; false when it shows none.
bool LineFault(LineKind kind, bool blank_before, FaultKind* fault);

// The first bytes a rule may claim a line by, taken from the marks and the
// rules' byte sets above, so that a change to a rule's bytes reaches it.
struct RuleStarts {
  bool may_claim[256] = {};
  constexpr RuleStarts() {
    Add(kCommentMark);
    Add(kCommandMark);
    Add(kFullWidthCommentMark[0]);
    Add(kFullWidthCommandMark[0]);
    for (const char* c = kBlankBytes; *c != '\0'; ++c) Add(*c);
    for (const char* c = kIndentBytes; *c != '\0'; ++c) Add(*c);
  }
  constexpr void Add(char c) { may_claim[static_cast<unsigned char>(c)] = true; }
};
inline constexpr RuleStarts kRuleStarts;

// The fast path looks at one lead byte for both full-width marks.
static_assert(kFullWidthCommentMark[0] == kFullWidthCommandMark[0], "one lead byte");

// Most lines are dialogue or narration, which no rule claims; their first
// byte, or two after the marks' lead byte, says so at once, so that they
// cost a branch or two. For every line it says true of, ClassifyLine says
// kOther.
inline bool IsPlainLine(std::string_view line) {
  if (line.empty()) return false;  // blank
  unsigned char first = static_cast<unsigned char>(line[0]);
  if (first != static_cast<unsigned char>(kFullWidthCommentMark[0])) return !kRuleStarts.may_claim[first];
  return line.size() < 2 || (line[1] != kFullWidthCommentMark[1] && line[1] != kFullWidthCommandMark[1]);
}

#endif  // SCENCHECK_LINE_RULES_H_

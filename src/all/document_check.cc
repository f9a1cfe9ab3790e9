#include "document_check.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "catalog.h"
#include "code_page.h"
#include "encoding_check.h"
#include "files.h"
#include "mend.h"
#include "output_format.h"
#include "platform.h"
#include "scenario_check.h"

namespace {

constexpr char kCodeCp932[] = "SC-CP932";
constexpr char kDocumentName[] = "document";

// The code page 932 bytes as a check reads a file: in blocks, and again
// from any offset for the mend.
struct MemorySource {
  std::string_view bytes;
  std::size_t pos;
};

long ReadMemory(void* source, char* buffer, std::size_t size) {
  auto* in = static_cast<MemorySource*>(source);
  std::size_t n = std::min({size, kReadBlockSize, in->bytes.size() - in->pos});
  std::memcpy(buffer, in->bytes.data() + in->pos, n);
  in->pos += n;
  return static_cast<long>(n);
}

bool SkipMemory(void* source, unsigned long long offset) {
  auto* in = static_cast<MemorySource*>(source);
  if (offset > in->bytes.size()) return false;
  in->pos = static_cast<std::size_t>(offset);
  return true;
}

class FindingList : public FindingSink {
 public:
  void Found(const Finding& finding) override { findings.push_back(finding); }
  std::vector<Finding> findings;
};

// A place in the code page 932 bytes: the editor's line from 0 and the
// byte in it. kLineEnd stands for the end of the line before its line end.
struct BytePlace {
  unsigned long long line;
  std::size_t offset;
};
constexpr std::size_t kLineEnd = ~std::size_t{0};

// The code units of a UTF-8 character of `size` bytes: UTF-16 takes two
// for one outside the BMP.
unsigned long long Units(std::size_t size, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return size;
  return size == 4 ? 2 : 1;
}

// Turns byte places of the code page 932 bytes into the editor's
// characters by walking a line's UTF-8 and its code page 932 bytes side by
// side, character by character: each character is one in both, a character
// the code page lacks one '?'. Places must come in order; lines without one
// are passed over by their line feeds alone.
// The text as the editor holds it, and as it will be saved.
struct BothForms {
  std::string_view utf8;
  std::string_view sjis;
};

class Locator {
 public:
  Locator(const BothForms& text, PositionEncoding encoding)
      : utf8_(text.utf8), sjis_(text.sjis), encoding_(encoding) {}

  // Places come sorted, by line and by offset in the line. A place inside
  // a character (a long line cut between its two bytes) is its start, or
  // for the end of a range its end, so that the range covers it.
  unsigned long long CharacterAt(const BytePlace& place, bool range_end) {
    while (line_ < place.line) {
      u_line_ = NextLine(utf8_, u_line_);
      s_line_ = NextLine(sjis_, s_line_);
      ++line_;
      u_ = u_line_;
      s_ = s_line_;
      character_ = 0;
    }
    while (s_ - s_line_ < place.offset && !AtLineEnd(place.offset == kLineEnd)) {
      if (s_ - s_line_ + SjisSize() > place.offset) {
        return range_end ? character_ + Units(Utf8CharSize(utf8_, u_), encoding_) : character_;
      }
      Step();
    }
    return character_;
  }

 private:
  static std::size_t NextLine(std::string_view text, std::size_t from) {
    if (from >= text.size()) return text.size();
    const void* lf = std::memchr(text.data() + from, '\n', text.size() - from);
    if (lf == nullptr) return text.size();
    return static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
  }

  // At the line feed, or with before_cr_lf at the CR of a CR LF.
  bool AtLineEnd(bool before_cr_lf) const {
    if (s_ >= sjis_.size() || sjis_[s_] == '\n') return true;
    return before_cr_lf && sjis_[s_] == '\r' && s_ + 1 < sjis_.size() && sjis_[s_ + 1] == '\n';
  }

  std::size_t SjisSize() const {
    return IsSjisLead(static_cast<unsigned char>(sjis_[s_])) && s_ + 1 < sjis_.size() ? 2 : 1;
  }

  // One character on in both; not at the line's end, so that u_ is on one.
  void Step() {
    std::size_t size = Utf8CharSize(utf8_, u_);
    character_ += Units(size, encoding_);
    u_ += size;
    s_ += SjisSize();
  }

  std::string_view utf8_;
  std::string_view sjis_;
  PositionEncoding encoding_;
  unsigned long long line_ = 0;  // the line u_line_ and s_line_ start
  std::size_t u_line_ = 0;
  std::size_t s_line_ = 0;
  std::size_t u_ = 0;
  std::size_t s_ = 0;
  unsigned long long character_ = 0;  // at u_, from the line's start
};

// A position wanted, and where its character goes once it is known.
struct Request {
  BytePlace place;
  bool range_end;
  unsigned long long* character;
};

class Requests {
 public:
  // pos.line is set now; pos.character once Resolve runs.
  void Add(BytePlace place, bool range_end, TextPosition* pos) {
    pos->line = place.line;
    pos->character = 0;
    list_.push_back({place, range_end, &pos->character});
  }
  void AddRange(BytePlace begin, BytePlace end, TextRange* range) {
    Add(begin, false, &range->start);
    Add(end, true, &range->end);
  }
  void Resolve(Locator* locator) {
    std::stable_sort(list_.begin(), list_.end(), [](const Request& a, const Request& b) {
      return a.place.line != b.place.line ? a.place.line < b.place.line
                                           : a.place.offset < b.place.offset;
    });
    for (const Request& r : list_) *r.character = locator->CharacterAt(r.place, r.range_end);
  }

 private:
  std::vector<Request> list_;
};

// The mend's changes in code page 932 bytes, as ApplyMend hands them out:
// each mark at its line start, and each run of removed pieces as one edit.
struct ByteEdit {
  BytePlace begin;
  BytePlace end;
  std::string new_text;  // UTF-8
  bool removal;
};

class EditSink : public MendSink {
 public:
  bool Write(std::string_view bytes) override {
    // After a mark the line is shorter than it was; no edit follows on it,
    // since a blank piece goes only with its whole line.
    offset_ += bytes.size();
    removing_ = false;
    Advance(bytes);
    return true;
  }
  bool Remove(std::string_view line) override {
    BytePlace begin{line_, offset_};
    offset_ += line.size();
    Advance(line);
    BytePlace end{line_, offset_};
    if (removing_) {
      edits.back().end = end;
    } else {
      edits.push_back({begin, end, std::string(), true});
    }
    removing_ = true;
    return true;
  }
  void Mark(const MarkEdit& edit) override {
    std::string text;
    (void)SjisToUtf8(edit.after, &text);  // '/' or '#': ASCII, the same in both
    edits.push_back({{line_, offset_}, {line_, offset_ + edit.before.size()}, text, false});
    removing_ = false;
  }

  std::vector<ByteEdit> edits;

 private:
  // Pieces come whole: only the last byte of one can end a line.
  void Advance(std::string_view bytes) {
    if (!bytes.empty() && bytes.back() == '\n') {
      ++line_;
      offset_ = 0;
    }
  }

  unsigned long long line_ = 0;
  std::size_t offset_ = 0;
  bool removing_ = false;
};

std::size_t PieceStart(const Finding& f) { return static_cast<std::size_t>(f.piece) * kLineMax; }

}  // namespace

DocumentCheck CheckDocument(std::string_view utf8_text, PositionEncoding encoding, DocumentFixes fixes) {
  DocumentCheck result;
  std::string sjis;
  std::vector<std::size_t> lost;
  if (!Utf8ToSjis(utf8_text, &sjis, &lost)) {
    DocumentDiagnostic d{};
    d.severity = Severity::kError;
    d.code = kCodeCp932;
    d.message = Text(Msg::kNoConversion);
    result.diagnostics.push_back(d);
    return result;
  }

  FindingList found;
  {
    MemorySource source{sjis, 0};
    ScenarioCheck check(nullptr, &found);
    // Nothing but memory is read, and no report is made: the run cannot fail.
    (void)check.Run(kDocumentName, CheckReport::kNone, ReadMemory, &source);
  }

  // The mend, planned only when there is something to mend.
  MendPlan plan;
  EditSink sink;
  if (fixes == DocumentFixes::kMake && !found.findings.empty()) {
    MemorySource source{sjis, 0};
    MendSource from{ReadMemory, SkipMemory, &source};
    // Memory cannot fail a read; a mend stopped part way would still give
    // no half a fix.
    if (PlanMend(from, &plan) && plan.Changes() && !ApplyMend(from, plan, &sink)) sink.edits.clear();
  }

  Requests requests;
  // The faults and the characters code page 932 lacks, each list in line
  // order, merged once both are placed.
  std::vector<DocumentDiagnostic> diagnostics(found.findings.size());
  std::vector<DocumentDiagnostic> unsaved(lost.size());
  for (std::size_t i = 0; i < found.findings.size(); ++i) {
    const Finding& f = found.findings[i];
    DocumentDiagnostic& d = diagnostics[i];
    const FaultInfo& info = FaultOf(f.fault);
    d.severity = info.severity;
    d.code = info.code;
    d.message = info.utf8;
    requests.AddRange({f.line - 1, PieceStart(f) + f.begin}, {f.line - 1, PieceStart(f) + f.end}, &d.range);
    if (f.fault == FaultKind::kBlankBeforeCommand && f.blank_first > 0) {
      d.related.resize(1);
      requests.AddRange({f.blank_first - 1, 0}, {f.blank_last - 1, kLineEnd}, &d.related[0]);
    }
  }

  // The mend's edits, in the editor's positions.
  result.fix_all.resize(sink.edits.size());
  for (std::size_t i = 0; i < sink.edits.size(); ++i) {
    const ByteEdit& e = sink.edits[i];
    TextEdit& t = result.fix_all[i];
    requests.AddRange(e.begin, e.end, &t.range);
    t.new_text = e.new_text;
  }

  Locator locator({utf8_text, sjis}, encoding);
  requests.Resolve(&locator);

  // Each edit to the diagnostic of its fault. A mark's edit to the finding
  // of its line; a removal to the blank-line finding at its command, else
  // to one whose blank lines hold it, else to the mark that made the
  // command (a ＃ before which the check saw no command).
  std::vector<unsigned long long> removal_commands;
  for (const MendNote& note : plan.notes) {
    if (note.fault == FaultKind::kBlankBeforeCommand && note.left == MendLeft::kMended) {
      removal_commands.push_back(note.line);
    }
  }
  const std::vector<Finding>& findings = found.findings;
  // Findings come in line order, and so do their blank runs.
  auto finding_at = [&](unsigned long long line, bool blank) -> DocumentDiagnostic* {
    auto it = std::lower_bound(findings.begin(), findings.end(), line,
                               [](const Finding& f, unsigned long long l) { return f.line < l; });
    for (; it != findings.end() && it->line == line; ++it) {
      if (it->piece == 0 && (it->fault == FaultKind::kBlankBeforeCommand) == blank) {
        return &diagnostics[static_cast<std::size_t>(it - findings.begin())];
      }
    }
    return nullptr;
  };
  std::vector<std::size_t> blank_findings;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (findings[i].fault == FaultKind::kBlankBeforeCommand) blank_findings.push_back(i);
  }
  auto blank_run_holding = [&](unsigned long long line) -> DocumentDiagnostic* {
    auto it = std::lower_bound(blank_findings.begin(), blank_findings.end(), line,
                               [&](std::size_t i, unsigned long long l) { return findings[i].blank_last < l; });
    if (it == blank_findings.end() || findings[*it].blank_first > line) return nullptr;
    return &diagnostics[*it];
  };
  std::size_t removal = 0;
  for (std::size_t i = 0; i < sink.edits.size(); ++i) {
    const ByteEdit& e = sink.edits[i];
    unsigned long long line = e.begin.line + 1;
    DocumentDiagnostic* owner = nullptr;
    if (!e.removal) {
      owner = finding_at(line, false);
    } else {
      while (removal < removal_commands.size() && removal_commands[removal] <= line) ++removal;
      unsigned long long command = removal < removal_commands.size() ? removal_commands[removal] : 0;
      owner = finding_at(command, true);
      if (owner == nullptr) owner = blank_run_holding(line);
      if (owner == nullptr) owner = finding_at(command, false);
    }
    if (owner != nullptr) owner->fix.push_back(result.fix_all[i]);
  }

  // Each character code page 932 lacks, where it stands: a walk on from
  // the last, so that many on one line cost one walk of it.
  std::size_t scanned = 0;  // no line feed before this, since the last line start
  std::size_t u = 0;
  unsigned long long line = 0;
  unsigned long long character = 0;
  for (std::size_t i = 0; i < lost.size(); ++i) {
    std::size_t at = lost[i];
    for (;;) {
      const void* p = std::memchr(utf8_text.data() + scanned, '\n', at - scanned);
      if (p == nullptr) break;
      scanned = static_cast<std::size_t>(static_cast<const char*>(p) - utf8_text.data()) + 1;
      ++line;
      u = scanned;
      character = 0;
    }
    scanned = at;
    for (; u < at; u += Utf8CharSize(utf8_text, u)) character += Units(Utf8CharSize(utf8_text, u), encoding);
    DocumentDiagnostic& d = unsaved[i];
    d.range = {{line, character}, {line, character + Units(Utf8CharSize(utf8_text, at), encoding)}};
    d.severity = Severity::kError;
    d.code = kCodeCp932;
    d.message = Text(Msg::kNotCp932);
  }

  auto before = [](const DocumentDiagnostic& a, const DocumentDiagnostic& b) {
    return a.range.start.line != b.range.start.line ? a.range.start.line < b.range.start.line
                                                    : a.range.start.character < b.range.start.character;
  };
  result.diagnostics.reserve(diagnostics.size() + unsaved.size());
  std::merge(std::make_move_iterator(diagnostics.begin()), std::make_move_iterator(diagnostics.end()),
             std::make_move_iterator(unsaved.begin()), std::make_move_iterator(unsaved.end()),
             std::back_inserter(result.diagnostics), before);
  return result;
}

bool CheckSavedEncoding(const std::string& path, DocumentDiagnostic* warning) {
  std::string reason;
  int input = OpenDisplayPath(path, &reason);
  if (input < 0) return false;
  EncodingCheck check;
  std::unique_ptr<char[]> block(new char[kReadBlockSize]);
  long got = 0;
  while (!check.ended && (got = ReadInput(input, block.get(), kReadBlockSize)) > 0) {
    FeedEncodingCheck(&check, block.get(), static_cast<std::size_t>(got));
  }
  CloseInput(input);
  if (!check.ended && got < 0) return false;
  Encoding verdict = FinishEncodingCheck(&check);
  if (verdict != Encoding::kUtf8 && verdict != Encoding::kUtf8Bom) return false;
  *warning = DocumentDiagnostic{};
  warning->severity = Severity::kWarning;
  warning->code = kCodeEncoding;
  warning->message = EncodingWarning(verdict, check);
  return true;
}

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
#include "line_reader.h"
#include "platform.h"
#include "scenario_check.h"

namespace {

constexpr char kCodeCp932[] = "SC-CP932";
constexpr char kDocumentName[] = "document";
// A Shift-JIS script read in another encoding holds one of these in every
// line of Japanese; an author's own text seldom holds so many.
constexpr std::size_t kMisreadMarks = 8;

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

// A text code page 932 cannot hold at all: one error, and nothing else.
DocumentCheck Unconvertible() {
  DocumentCheck result;
  DocumentDiagnostic d{};
  d.severity = Severity::kError;
  d.code = kCodeCp932;
  d.message = Text(Msg::kNoConversion);
  result.diagnostics.push_back(d);
  return result;
}

std::vector<Finding> FindFaults(std::string_view sjis) {
  FindingList found;
  MemorySource source{sjis, 0};
  ScenarioCheck check(nullptr, &found);
  // Nothing but memory is read, and no report is made: the run cannot fail.
  (void)check.Run(kDocumentName, CheckReport::kNone, ReadMemory, &source);
  return std::move(found.findings);
}

// The mend's edits in code page 932 bytes; plan gets the mend's notes.
std::vector<ByteEdit> MendEdits(std::string_view sjis, MendPlan* plan) {
  EditSink sink;
  MemorySource source{sjis, 0};
  MendSource from{ReadMemory, SkipMemory, &source};
  // Memory cannot fail a read; a mend stopped part way would still give
  // no half a fix.
  if (PlanMend(from, plan) && plan->Changes() && !ApplyMend(from, *plan, &sink)) sink.edits.clear();
  return std::move(sink.edits);
}

// Each finding as a diagnostic, its ranges asked of requests.
void DescribeFaults(const std::vector<Finding>& findings, std::vector<DocumentDiagnostic>* diagnostics,
                    Requests* requests) {
  diagnostics->resize(findings.size());
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    DocumentDiagnostic& d = (*diagnostics)[i];
    const FaultInfo& info = FaultOf(f.fault);
    d.severity = info.severity;
    d.code = info.code;
    d.message = info.utf8;
    requests->AddRange({f.line - 1, PieceStart(f) + f.begin}, {f.line - 1, PieceStart(f) + f.end}, &d.range);
    if (f.fault == FaultKind::kBlankBeforeCommand && f.blank_first > 0) {
      d.related.resize(1);
      requests->AddRange({f.blank_first - 1, 0}, {f.blank_last - 1, kLineEnd}, &d.related[0]);
    }
  }
}

// The mend's edits as the editor's, their ranges asked of requests.
void DescribeEdits(const std::vector<ByteEdit>& edits, std::vector<TextEdit>* fix_all, Requests* requests) {
  fix_all->resize(edits.size());
  for (std::size_t i = 0; i < edits.size(); ++i) {
    requests->AddRange(edits[i].begin, edits[i].end, &(*fix_all)[i].range);
    (*fix_all)[i].new_text = edits[i].new_text;
  }
}

// The diagnostic each edit of the mend belongs to. A mark's edit goes to
// the finding of its line; a removal to the blank-line finding at its
// command, else to one whose blank lines hold it, else to the mark that
// made the command (a ＃ before which the check saw no command).
class FixOwners {
 public:
  FixOwners(const std::vector<Finding>& findings, const MendPlan& plan, std::vector<DocumentDiagnostic>* diagnostics)
      : findings_(findings), diagnostics_(*diagnostics) {
    for (const MendNote& note : plan.notes) {
      if (note.fault == FaultKind::kBlankBeforeCommand && note.left == MendLeft::kMended) removal_commands_.push_back(note.line);
    }
    for (std::size_t i = 0; i < findings.size(); ++i) {
      if (findings[i].fault == FaultKind::kBlankBeforeCommand) blank_findings_.push_back(i);
    }
  }

  // Edits come in line order, as the findings and their blank runs do.
  DocumentDiagnostic* Of(const ByteEdit& edit) {
    unsigned long long line = edit.begin.line + 1;
    if (!edit.removal) return FindingAt(line, false);
    while (removal_ < removal_commands_.size() && removal_commands_[removal_] <= line) ++removal_;
    unsigned long long command = removal_ < removal_commands_.size() ? removal_commands_[removal_] : 0;
    DocumentDiagnostic* owner = FindingAt(command, true);
    if (owner == nullptr) owner = BlankRunHolding(line);
    if (owner == nullptr) owner = FindingAt(command, false);
    return owner;
  }

 private:
  DocumentDiagnostic* FindingAt(unsigned long long line, bool blank) {
    auto it = std::lower_bound(findings_.begin(), findings_.end(), line,
                               [](const Finding& f, unsigned long long l) { return f.line < l; });
    for (; it != findings_.end() && it->line == line; ++it) {
      if (it->piece == 0 && (it->fault == FaultKind::kBlankBeforeCommand) == blank) {
        return &diagnostics_[static_cast<std::size_t>(it - findings_.begin())];
      }
    }
    return nullptr;
  }

  DocumentDiagnostic* BlankRunHolding(unsigned long long line) {
    auto it = std::lower_bound(blank_findings_.begin(), blank_findings_.end(), line,
                               [&](std::size_t i, unsigned long long l) { return findings_[i].blank_last < l; });
    if (it == blank_findings_.end() || findings_[*it].blank_first > line) return nullptr;
    return &diagnostics_[*it];
  }

  const std::vector<Finding>& findings_;
  std::vector<DocumentDiagnostic>& diagnostics_;
  std::vector<unsigned long long> removal_commands_;
  std::vector<std::size_t> blank_findings_;
  std::size_t removal_ = 0;  // the next command a removal may belong to
};

void AttachFixes(const std::vector<ByteEdit>& edits, const std::vector<TextEdit>& fix_all, FixOwners* owners) {
  for (std::size_t i = 0; i < edits.size(); ++i) {
    DocumentDiagnostic* owner = owners->Of(edits[i]);
    if (owner != nullptr) owner->fix.push_back(fix_all[i]);
  }
}

// The fix of a character code page 932 lacks: its twin, where it has one.
void OfferTwin(std::string_view character, DocumentDiagnostic* d) {
  std::string_view twin = Cp932Twin(character);
  if (twin.empty()) return;
  d->fix.push_back({d->range, std::string(twin)});
  d->fix_title = Say(Msg::kFixTwin, {character, twin});
}

// Each character code page 932 lacks, where it stands: a walk on from the
// last, so that many on one line cost one walk of it.
std::vector<DocumentDiagnostic> UnsavedCharacters(std::string_view utf8_text, const std::vector<std::size_t>& lost,
                                                  PositionEncoding encoding) {
  std::vector<DocumentDiagnostic> unsaved(lost.size());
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
    OfferTwin(utf8_text.substr(at, Utf8CharSize(utf8_text, at)), &d);
  }
  return unsaved;
}

// Every twin fix, in order; and the mend's edits with them as one list in
// order: they never overlap, since the mend changes marks, spaces and blank
// lines alone.
std::vector<TextEdit> TwinFixes(const std::vector<DocumentDiagnostic>& diagnostics) {
  std::vector<TextEdit> fixes;
  for (const DocumentDiagnostic& d : diagnostics) {
    if (d.code == kCodeCp932 && !d.fix.empty()) fixes.push_back(d.fix.front());
  }
  return fixes;
}

std::vector<TextEdit> WithTwinFixes(const std::vector<TextEdit>& mend, const std::vector<TextEdit>& twins) {
  auto before = [](const TextEdit& a, const TextEdit& b) {
    const TextPosition& x = a.range.start;
    const TextPosition& y = b.range.start;
    return x.line != y.line ? x.line < y.line : x.character < y.character;
  };
  std::vector<TextEdit> all;
  all.reserve(mend.size() + twins.size());
  std::merge(mend.begin(), mend.end(), twins.begin(), twins.end(), std::back_inserter(all), before);
  return all;
}

// Two lists each in line order, as one.
std::vector<DocumentDiagnostic> InLineOrder(std::vector<DocumentDiagnostic>&& faults,
                                            std::vector<DocumentDiagnostic>&& unsaved) {
  auto before = [](const DocumentDiagnostic& a, const DocumentDiagnostic& b) {
    return a.range.start.line != b.range.start.line ? a.range.start.line < b.range.start.line
                                                    : a.range.start.character < b.range.start.character;
  };
  std::vector<DocumentDiagnostic> merged;
  merged.reserve(faults.size() + unsaved.size());
  std::merge(std::make_move_iterator(faults.begin()), std::make_move_iterator(faults.end()),
             std::make_move_iterator(unsaved.begin()), std::make_move_iterator(unsaved.end()),
             std::back_inserter(merged), before);
  return merged;
}

// A character a Shift-JIS script read in another encoding is full of:
// U+FFFD, where a UTF-8 reading found no character, and U+0080..U+00FF, a
// Latin-1 reading's.
bool MisreadMark(std::string_view utf8, std::size_t at) {
  unsigned char lead = static_cast<unsigned char>(utf8[at]);
  if (lead == 0xc2 || lead == 0xc3) return Utf8CharSize(utf8, at) == 2;
  return utf8.compare(at, 3, "\xef\xbf\xbd") == 0;
}

// The text is full of characters code page 932 lacks, such marks most of
// them: more marks than the other characters beyond ASCII together.
bool LooksMisread(std::string_view utf8, const std::vector<std::size_t>& lost) {
  auto marks = static_cast<std::size_t>(
      std::count_if(lost.begin(), lost.end(), [&](std::size_t at) { return MisreadMark(utf8, at); }));
  if (marks < kMisreadMarks) return false;
  // Each character beyond ASCII has one lead byte, 0xC0 and up.
  auto non_ascii = static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xc0; }));
  return marks * 2 > non_ascii;
}

// The editor's position of the byte at in utf8.
TextPosition PositionOf(std::string_view utf8, std::size_t at, PositionEncoding encoding) {
  std::size_t line_start = at == 0 ? std::string_view::npos : utf8.rfind('\n', at - 1);
  line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
  TextPosition position{static_cast<unsigned long long>(std::count(utf8.begin(), utf8.begin() + line_start, '\n')), 0};
  for (std::size_t u = line_start; u < at; u += Utf8CharSize(utf8, u)) {
    position.character += Units(Utf8CharSize(utf8, u), encoding);
  }
  return position;
}

// The check reads no further than the first 0x1A, as scencheck's does.
std::optional<DocumentDiagnostic> EndOfText(std::string_view utf8, PositionEncoding encoding) {
  std::size_t at = utf8.find(kEndOfText);
  if (at == std::string_view::npos) return std::nullopt;
  DocumentDiagnostic d{};
  d.range.start = PositionOf(utf8, at, encoding);
  d.range.end = {d.range.start.line, d.range.start.character + 1};
  d.severity = Severity::kWarning;
  d.code = kCodeEndOfText;
  d.message = Text(Msg::kStopsAtEndOfText);
  return d;
}

// The whole file; false when it cannot be opened or a read fails, with the
// bytes read before the failure.
bool ReadSavedBytes(const std::string& path, std::string* bytes) {
  std::string reason;
  int input = OpenDisplayPath(path, &reason);
  if (input < 0) return false;
  std::unique_ptr<char[]> block(new char[kReadBlockSize]);
  long got = 0;
  while ((got = ReadInput(input, block.get(), kReadBlockSize)) > 0) bytes->append(block.get(), static_cast<std::size_t>(got));
  CloseInput(input);
  return got == 0;
}

// The encoding warning of the bytes; after a failed read only when they
// reach a 0x1A, past which nothing counts.
bool SavedEncodingWarning(std::string_view bytes, bool read_whole, DocumentDiagnostic* warning) {
  EncodingCheck check;
  FeedEncodingCheck(&check, bytes.data(), bytes.size());
  if (!check.ended && !read_whole) return false;
  Encoding verdict = FinishEncodingCheck(&check);
  if (verdict != Encoding::kUtf8 && verdict != Encoding::kUtf8Bom) return false;
  *warning = DocumentDiagnostic{};
  warning->severity = Severity::kWarning;
  warning->code = kCodeEncoding;
  warning->message = EncodingWarning(verdict, check);
  return true;
}

std::string_view WithoutLastLineEnd(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

// Equal but for CRs and a last line end: editors keep or add those as
// they please.
bool SameLines(std::string_view a, std::string_view b) {
  a = WithoutLastLineEnd(a);
  b = WithoutLastLineEnd(b);
  if (a == b) return true;
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    while (i < a.size() && a[i] == '\r') ++i;
    while (j < b.size() && b[j] == '\r') ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i++] != b[j++]) return false;
  }
}

}  // namespace

DocumentDiagnostic MisreadHint() {
  DocumentDiagnostic hint{};
  hint.severity = Severity::kWarning;
  hint.code = kCodeMisread;
  hint.message = Text(Msg::kMisread);
  return hint;
}

DocumentCheck CheckDocument(std::string_view utf8_text, PositionEncoding encoding, DocumentFixes fixes) {
  std::string sjis;
  std::vector<std::size_t> lost;
  if (!Utf8ToSjis(utf8_text, &sjis, &lost)) return Unconvertible();
  std::vector<Finding> findings = FindFaults(sjis);
  // The mend, planned only when there is something to mend.
  MendPlan plan;
  std::vector<ByteEdit> edits;
  if (fixes == DocumentFixes::kMake && !findings.empty()) edits = MendEdits(sjis, &plan);

  // Every place in code page 932 bytes, turned to the editor's in one walk.
  DocumentCheck result;
  std::vector<DocumentDiagnostic> faults;
  Requests requests;
  DescribeFaults(findings, &faults, &requests);
  DescribeEdits(edits, &result.fix_all, &requests);
  Locator locator({utf8_text, sjis}, encoding);
  requests.Resolve(&locator);

  FixOwners owners(findings, plan, &faults);
  AttachFixes(edits, result.fix_all, &owners);
  std::vector<DocumentDiagnostic> unsaved = UnsavedCharacters(utf8_text, lost, encoding);
  if (fixes == DocumentFixes::kMake) {
    result.twin_fixes = TwinFixes(unsaved);
    if (!result.twin_fixes.empty()) result.fix_all = WithTwinFixes(result.fix_all, result.twin_fixes);
  }
  result.diagnostics = InLineOrder(std::move(faults), std::move(unsaved));
  if (LooksMisread(utf8_text, lost)) result.misread = MisreadHint();
  result.end_of_text = EndOfText(utf8_text, encoding);
  return result;
}

bool CheckSavedEncoding(const std::string& path, DocumentDiagnostic* warning) {
  std::string bytes;
  bool read_whole = ReadSavedBytes(path, &bytes);
  return SavedEncodingWarning(bytes, read_whole, warning);
}

bool ShowsOtherText(std::string_view sjis, std::string_view utf8_text) {
  // ASCII reads as itself in every encoding an editor offers: a text that
  // differs from it differs for another reason (a restored unsaved edit).
  if (std::none_of(sjis.begin(), sjis.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return false;
  }
  // So does a line feed: other lines are an edit, not another reading.
  std::string_view lines = WithoutLastLineEnd(sjis);
  std::string_view text_lines = WithoutLastLineEnd(utf8_text);
  if (std::count(lines.begin(), lines.end(), '\n') != std::count(text_lines.begin(), text_lines.end(), '\n')) {
    return false;
  }
  std::string read;
  if (!SjisToUtf8(sjis, &read) || SameLines(read, utf8_text)) return false;
  // A save writes '?' for each character code page 932 lacks; and the
  // code page has characters twice, which a save writes one way.
  std::string saved;
  std::vector<std::size_t> lost;
  return Utf8ToSjis(utf8_text, &saved, &lost) && !SameLines(saved, sjis);
}

SavedFile CheckSavedFile(const std::string& path, std::string_view utf8_text) {
  SavedFile saved;
  std::string bytes;
  bool read_whole = ReadSavedBytes(path, &bytes);
  DocumentDiagnostic warning;
  if (SavedEncodingWarning(bytes, read_whole, &warning)) {
    saved.warning = std::move(warning);
  } else if (read_whole) {
    saved.shows_other_text = ShowsOtherText(bytes, utf8_text);
  }
  return saved;
}

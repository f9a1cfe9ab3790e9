#include "mend.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <memory>
#include <string>

#include "line_rules.h"

namespace {

// The mark fault a line's start shows, as the check finds it.
FaultKind MarkFaultOf(LineKind kind) {
  FaultKind fault = FaultKind::kCommandNotAtStart;
  (void)LineFault(kind, false, &fault);
  return fault;
}

bool EndsLine(std::string_view bytes) { return !bytes.empty() && bytes.back() == '\n'; }

// The bytes a line took up in the input. The reader reads a CR LF as LF and
// leaves the raw LF behind the line, so the line took one byte more then.
void RawLine(const LineReader& reader, const ScenarioLine& line, std::string* raw,
             unsigned long long* consumed) {
  auto taken = static_cast<std::size_t>(reader.block + reader.pos - line.bytes);
  raw->assign(line.bytes, line.size);
  if (taken == line.size + 1) {
    raw->back() = '\r';
    raw->push_back('\n');
  }
  *consumed += taken;
}

// Reads the script and mends the marks at every line start, a piece at a
// time. The first piece of a line is the same in the script and in the
// mended script, so it decides as the check of either would.
class MarkStage {
 public:
  MarkStage(const MendSource& source, std::vector<MendMark>* marks)
      : reader_(new LineReader), marks_(marks) {
    StartLineReader(reader_.get(), block_.get(), source.read, source.source);
  }

  // 1 with the next piece in bytes(), 0 at the end, -1 on a read error.
  int Next() {
    ScenarioLine line;
    long got = ReadLine(reader_.get(), &line);
    if (got <= 0) return got == 0 ? 0 : -1;
    RawLine(*reader_, line, &bytes_, &consumed_);
    if (line_start_) MendStart(line.text);
    line_start_ = EndsLine(bytes_);
    if (line_start_) ++line_;
    return 1;
  }
  const std::string& bytes() const { return bytes_; }
  // The script's bytes behind the pieces read so far.
  unsigned long long consumed() const { return consumed_; }

 private:
  // Each kind says what its start becomes: a new kind of line fails to
  // compile here until it does.
  void MendStart(std::string_view text) {
    const LineClass place = ClassifyLine(text);
    switch (place.kind) {
      case LineKind::kCommentFullWidth: bytes_.replace(place.begin, place.end, 1, kCommentMark); break;
      case LineKind::kCommandFullWidth: bytes_.replace(place.begin, place.end, 1, kCommandMark); break;
      case LineKind::kCommandNotAtStart: bytes_.erase(place.begin, place.end); break;
      case LineKind::kComment:
      case LineKind::kBlank:
      case LineKind::kCommand:
      case LineKind::kOther: return;
    }
    const std::size_t spaces = place.kind == LineKind::kCommandNotAtStart ? place.end : 0;
    if (marks_ != nullptr) marks_->push_back({line_, MarkFaultOf(place.kind), spaces});
  }

  std::unique_ptr<LineReader> reader_;  // its block is large
  std::unique_ptr<char[]> block_{new char[kLineBlockSize]};
  std::vector<MendMark>* marks_;
  std::string bytes_;
  unsigned long long consumed_ = 0;
  unsigned long long line_ = 1;
  bool line_start_ = true;
};

// The mark stage's pieces as one stream of bytes, for the second reader.
struct MarkedStream {
  MarkStage* stage;
  std::size_t offset;  // into the stage's current piece
  bool failed;
};

long ReadMarked(void* source, char* buffer, std::size_t size) {
  auto* stream = static_cast<MarkedStream*>(source);
  if (stream->failed) return -1;
  std::size_t put = 0;
  while (put < size) {
    const std::string& piece = stream->stage->bytes();
    if (stream->offset == piece.size()) {
      int got = stream->stage->Next();
      if (got < 0) stream->failed = true;
      if (got <= 0) break;
      stream->offset = 0;
      continue;
    }
    std::size_t n = std::min(size - put, piece.size() - stream->offset);
    piece.copy(buffer + put, n, stream->offset);
    put += n;
    stream->offset += n;
  }
  if (put == 0 && stream->failed) return -1;
  return static_cast<long>(put);
}

struct Piece {
  LineKind kind;
  std::string_view raw;   // its bytes in the marked script
  bool zero;              // holds a zero byte: the check sees only what stands before it
  bool starts_line;
  unsigned long long line;   // the line it is part of
  unsigned long long index;  // from 0
};

// The pieces of the script with its marks mended, as the check of the
// mended script reads them.
class MarkedReader {
 public:
  MarkedReader(const MendSource& source, std::vector<MendMark>* marks)
      : stage_(source, marks), stream_{&stage_, 0, false}, reader_(new LineReader) {
    StartLineReader(reader_.get(), block_.get(), ReadMarked, &stream_);
  }

  // 1 with the next piece, 0 at the end, -1 on a read error.
  int Next(Piece* piece) {
    ScenarioLine line;
    long got = ReadLine(reader_.get(), &line);
    if (got <= 0) return got == 0 ? 0 : -1;
    unsigned long long taken = 0;
    RawLine(*reader_, line, &raw_, &taken);
    *piece = {ClassifyLine(line.text).kind, raw_, line.text.size() < line.size, line_start_, line_, index_++};
    line_start_ = EndsLine(raw_);
    if (line_start_) ++line_;
    return 1;
  }
  unsigned long long consumed() const { return stage_.consumed(); }

 private:
  MarkStage stage_;
  MarkedStream stream_;
  std::unique_ptr<LineReader> reader_;
  std::unique_ptr<char[]> block_{new char[kLineBlockSize]};
  std::string raw_;
  unsigned long long line_ = 1;
  unsigned long long index_ = 0;
  bool line_start_ = true;
};

// The blank lines since the last line that clears the check's blank-line
// state. Comment lines and faults of the marks leave that state as it is.
struct BlankRun {
  bool open = false;
  unsigned long long first = 0;
  unsigned long long last = 0;
  MendLeft left = MendLeft::kMended;  // why these blank lines cannot go
};

class Planner {
 public:
  explicit Planner(MendPlan* plan) : plan_(plan) {}

  void Take(const Piece& p) {
    bool blank = p.kind == LineKind::kBlank;
    if (p.starts_line) line_blank_ = true;
    // A blank piece goes only with the whole line it is part of.
    if (run_.open && !blank && !p.starts_line && line_blank_ && run_.left == MendLeft::kMended) {
      run_.left = MendLeft::kBlankInLongLine;
    }
    switch (p.kind) {
      case LineKind::kComment:
        break;
      case LineKind::kCommentFullWidth:
      case LineKind::kCommandFullWidth:
      case LineKind::kCommandNotAtStart:
        found_.push_back({p.line, MarkFaultOf(p.kind), MendLeft::kInsideLongLine});
        break;
      case LineKind::kBlank:
        TakeBlank(p);
        break;
      case LineKind::kCommand:
        if (run_.open) TakeCommandAfterBlank(p);
        break;
      case LineKind::kOther:
        run_.open = false;
        break;
    }
    if (!blank) line_blank_ = false;
  }

  // Lists the marks mended and the faults left, in line order.
  void Finish() {
    std::vector<MendNote> marks(plan_->marks.size());
    std::transform(plan_->marks.begin(), plan_->marks.end(), marks.begin(),
                   [](const MendMark& m) { return MendNote{m.line, m.fault, MendLeft::kMended}; });
    plan_->notes.resize(marks.size() + found_.size());
    std::merge(marks.begin(), marks.end(), found_.begin(), found_.end(), plan_->notes.begin(),
               [](const MendNote& a, const MendNote& b) { return a.line < b.line; });
  }

 private:
  void TakeBlank(const Piece& p) {
    if (!run_.open) run_ = {true, p.index, p.index, MendLeft::kMended};
    run_.last = p.index;
    if (run_.left != MendLeft::kMended) return;
    if (p.zero) {
      run_.left = MendLeft::kBlankWithZero;
    } else if (!line_blank_) {
      run_.left = MendLeft::kBlankInLongLine;
    }
  }

  void TakeCommandAfterBlank(const Piece& p) {
    const MendLeft left = p.starts_line ? run_.left : MendLeft::kInsideLongLine;
    if (left == MendLeft::kMended) plan_->removals.emplace_back(run_.first, run_.last);
    found_.push_back({p.line, MendFault::kBlankBeforeCommand, left});
    run_.open = false;
  }

  MendPlan* plan_;
  BlankRun run_;
  bool line_blank_ = true;  // every piece of the line so far is blank
  // What this reading finds: blank lines mended, and every fault left.
  std::vector<MendNote> found_;
};

}  // namespace

bool PlanMend(const MendSource& source, MendPlan* plan) {
  *plan = MendPlan();
  if (!source.skip_to(source.source, 0)) return false;
  MarkedReader reader(source, &plan->marks);
  Planner planner(plan);
  Piece piece;
  int got;
  while ((got = reader.Next(&piece)) > 0) planner.Take(piece);
  if (got < 0) return false;
  planner.Finish();
  return true;
}

namespace {

// The start of a line as it was, and as it is after its mark was mended.
struct MarkBytes {
  std::string before;
  std::string after;
};

// Each fault says what its mark was and is: a new fault fails to compile
// here until it does.
MarkBytes BytesOf(const MendMark& mark) {
  switch (mark.fault) {
    case FaultKind::kCommentFullWidth: return {kFullWidthCommentMark, std::string(1, kCommentMark)};
    case FaultKind::kCommandFullWidth: return {kFullWidthCommandMark, std::string(1, kCommandMark)};
    case FaultKind::kCommandNotAtStart:
      return {std::string(mark.spaces, ' ') + kCommandMark, std::string(1, kCommandMark)};
    case FaultKind::kBlankBeforeCommand: break;  // lines removed, no mark
  }
  return {};
}

// The bytes from a 0x1A on are no part of what the check reads; they stay.
bool CopyRest(const MendSource& source, unsigned long long from, MendSink* sink) {
  if (!source.skip_to(source.source, from)) return false;
  char block[16384];
  long got;
  while ((got = source.read(source.source, block, sizeof block)) > 0) {
    if (!sink->Write(std::string_view(block, static_cast<std::size_t>(got)))) return false;
  }
  return got == 0;
}

}  // namespace

bool ApplyMend(const MendSource& source, const MendPlan& plan, MendSink* sink) {
  if (!source.skip_to(source.source, 0)) return false;
  MarkedReader reader(source, nullptr);
  std::size_t next_mark = 0;
  std::size_t next_removal = 0;
  Piece p;
  int got;
  while ((got = reader.Next(&p)) > 0) {
    if (p.starts_line && next_mark < plan.marks.size() && plan.marks[next_mark].line == p.line) {
      MarkBytes bytes = BytesOf(plan.marks[next_mark++]);
      sink->Mark({bytes.before, bytes.after});
    }
    while (next_removal < plan.removals.size() && plan.removals[next_removal].second < p.index) {
      ++next_removal;
    }
    bool removed = p.kind == LineKind::kBlank && next_removal < plan.removals.size() &&
                   plan.removals[next_removal].first <= p.index;
    if (!(removed ? sink->Remove(p.raw) : sink->Write(p.raw))) return false;
  }
  if (got < 0) return false;
  return CopyRest(source, reader.consumed(), sink);
}

namespace {

constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15u;

// A bijection of the state for a given word and of the word for a given
// state, so that no change of one word goes unseen.
std::uint64_t Mix(std::uint64_t state, std::uint64_t word) {
  state = (state ^ word) * kMultiplier;
  return state ^ (state >> 29);
}

}  // namespace

void ByteHash::MixBlock(const char* block) {
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    std::uint64_t word;
    std::memcpy(&word, block + 8 * lane, sizeof word);
    lanes_[lane] = Mix(lanes_[lane], word);
  }
}

void ByteHash::Add(std::string_view bytes) {
  size_ += bytes.size();
  std::size_t i = 0;
  if (tail_size_ > 0) {
    std::size_t n = std::min(kBlock - tail_size_, bytes.size());
    bytes.copy(tail_ + tail_size_, n);
    tail_size_ += n;
    i = n;
    if (tail_size_ < kBlock) return;
    MixBlock(tail_);
    tail_size_ = 0;
  }
  // The fast path: whole blocks straight from the bytes.
  for (; i + kBlock <= bytes.size(); i += kBlock) MixBlock(bytes.data() + i);
  tail_size_ = bytes.copy(tail_, kBlock, i);
}

std::uint64_t ByteHash::Value() const {
  std::uint64_t h = std::accumulate(std::begin(lanes_), std::end(lanes_), std::uint64_t{size_}, Mix);
  h = std::accumulate(tail_, tail_ + tail_size_, h,
                      [](std::uint64_t state, char c) { return Mix(state, static_cast<unsigned char>(c)); });
  // A final mix, so that the last bytes reach every bit.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53u;
  h ^= h >> 33;
  return h;
}


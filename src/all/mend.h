// Mends the four faults of a script in place of a person: a full-width ／ or
// ＃ at a line start becomes / or #, spaces before a # at a line start go,
// and the blank lines that stand directly before a command go. Nothing else
// changes, byte for byte.
//
// The script is read twice with the check's own line reader: once to plan,
// once to write. Each read runs two readers, one over the script, which
// mends the marks at line starts, and one over what that gives, which sees
// the lines as the check of the mended script will and decides the blank
// lines there. Faults the mend must leave (inside a line read in pieces, a
// blank line that is no line of the script) are listed as not mended.
#ifndef SCENCHECK_ALL_MEND_H_
#define SCENCHECK_ALL_MEND_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "faults.h"
#include "line_reader.h"

// The mend's faults are the check's.
using MendFault = FaultKind;

// Why a fault was left as it was.
enum class MendLeft {
  kMended,           // it was not: the mend mends it
  kInsideLongLine,   // it lies in a line read in pieces, past its first
  kBlankInLongLine,  // the blank line is part of a longer line
  kBlankWithZero,    // the blank line holds a zero byte, which the check reads as its end
};

struct MendNote {
  unsigned long long line;  // the line an editor shows, in the script before mending
  MendFault fault;
  MendLeft left;
};

// A mark mended at a line start: what stood there, and what stands now.
struct MendMark {
  unsigned long long line;
  MendFault fault;
  std::size_t spaces;  // the spaces removed before a #
};

struct MendPlan {
  std::vector<MendNote> notes;  // in line order
  std::vector<MendMark> marks;  // in line order
  // Blank pieces of the marked script to remove: every blank piece from
  // first to last, by piece number from 0.
  std::vector<std::pair<unsigned long long, unsigned long long>> removals;
  bool Changes() const { return !marks.empty() || !removals.empty(); }
};

// The script's bytes: read as ReadBytesFn does, and skip_to(source, offset)
// to read again from a byte offset (0 to start over). false on failure.
struct MendSource {
  ReadBytesFn read;
  bool (*skip_to)(void* source, unsigned long long offset);
  void* source;
};

// The start of a line as it was, and as the mend left it.
struct MarkEdit {
  std::string_view before;
  std::string_view after;
};

// Where the mended bytes go, with what a review needs to see.
class MendSink {
 public:
  virtual ~MendSink() = default;
  // The next mended bytes. false stops the mend.
  virtual bool Write(std::string_view bytes) = 0;
  // A whole line of the script, removed.
  virtual bool Remove(std::string_view line) = 0;
  // The line whose bytes come next starts with edit.after, where it had
  // edit.before.
  virtual void Mark(const MarkEdit& edit) = 0;
};

// Reads the script from its start and plans its mend. false on a read error.
bool PlanMend(const MendSource& source, MendPlan* plan);

// Reads the script from its start again and hands its mended bytes to sink.
// false on a read error or when the sink stops.
bool ApplyMend(const MendSource& source, const MendPlan& plan, MendSink* sink);

// A 64-bit hash of a stream of bytes, the same however it is cut into
// pieces: a mend compares the script as its plan read it with the script as
// its apply read it. Not cryptographic: both reads are this run's, and it
// only has to see an edit made meanwhile, which a change of one aligned
// 8-byte word always shows and any other shows but for a chance of about
// 2^-64. Four lanes of words, mixed side by side, keep it near memory speed.
class ByteHash {
 public:
  void Add(std::string_view bytes);
  std::uint64_t Value() const;
  unsigned long long size() const { return size_; }

 private:
  static constexpr std::size_t kLanes = 4;  // independent, so that they run side by side
  static constexpr std::size_t kBlock = 8 * kLanes;
  void MixBlock(const char* block);
  std::uint64_t lanes_[kLanes] = {0x6a09e667f3bcc908u, 0xbb67ae8584caa73bu, 0x3c6ef372fe94f82bu,
                                  0xa54ff53a5f1d36f1u};
  unsigned long long size_ = 0;
  char tail_[kBlock] = {};
  std::size_t tail_size_ = 0;
};

#endif  // SCENCHECK_ALL_MEND_H_

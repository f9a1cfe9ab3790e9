#include "unified_diff.h"

#include <algorithm>
#include <memory>


namespace {

// The piece of the script read again at a time.
constexpr std::size_t kBlockSize = 64 * 1024;

// "START,COUNT", as diff writes a hunk's range.
std::string Range(unsigned long long start, unsigned long long count) {
  if (count == 1) return std::to_string(start);
  return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
}

// The script's bytes by offset, a block at a time: the lines a hunk shows
// lie mostly one after another.
class BlockReader {
 public:
  explicit BlockReader(const MendSource& source) : source_(source), block_(new char[kBlockSize]) {}
  // The bytes from offset on, as many as the block holds and at least
  // `want` unless the script ends first; empty at the end or on an error,
  // which failed() tells apart.
  std::string_view At(unsigned long long offset, std::size_t want) {
    if (offset < start_ || offset - start_ + want > size_) {
      size_ = 0;
      start_ = offset;
      if (!source_.skip_to(source_.source, offset)) {
        failed_ = true;
        return {};
      }
      while (size_ < want) {
        long got = source_.read(source_.source, block_.get() + size_, kBlockSize - size_);
        if (got < 0) failed_ = true;
        if (got <= 0) break;
        size_ += static_cast<std::size_t>(got);
      }
    }
    auto skip = static_cast<std::size_t>(offset - start_);
    return std::string_view(block_.get() + skip, size_ - skip);
  }
  bool failed() const { return failed_; }

 private:
  MendSource source_;
  std::unique_ptr<char[]> block_;
  unsigned long long start_ = 0;
  std::size_t size_ = 0;
  bool failed_ = false;
};


// Writes the hunks, each line read from the script by its offset: what the
// mend does to it comes from the changes, in line order.
class DiffWriter {
 public:
  DiffWriter(const MendSource& script, const DiffPlan& diff, DiffOutput* out)
      : reader_(script), diff_(diff), out_(out) {}

  DiffResult Write() {
    for (const DiffHunk& h : diff_.hunks) {
      if (result_ != DiffResult::kWritten) break;
      Put("@@ -" + Range(h.old_start, h.old_count) + " +" + Range(h.new_start, h.new_count) + " @@\n");
      offset_ = h.offset;
      for (unsigned long long line = h.old_start; line < h.old_start + h.old_count; ++line) {
        if (result_ != DiffResult::kWritten) break;
        WriteLine(line);
      }
      // Lines of other lengths than the plan's are another script.
      if (offset_ != h.end) Fail(DiffResult::kChanged);
    }
    // Cut short, the diff still ends its last line, so the next one's
    // header starts a line of its own.
    if (result_ != DiffResult::kWritten && result_ != DiffResult::kOutputError && !line_ended_) {
      out_->Put("\n");
    }
    return result_;
  }

 private:
  enum class Kind { kKept, kRemoved, kMarked };

  // The change of a line; lines come in increasing order.
  const DiffChange* ChangeOf(unsigned long long line) {
    const std::vector<DiffChange>& changes = diff_.changes;
    auto past = [line](const DiffChange& c) {
      return c.line + std::max<unsigned long long>(c.count, 1) <= line;
    };
    while (next_ < changes.size() && past(changes[next_])) ++next_;
    if (next_ < changes.size() && changes[next_].line <= line) return &changes[next_];
    return nullptr;
  }

  // Writes one line of a hunk, the one at offset_, and goes past it.
  void WriteLine(unsigned long long line) {
    const DiffChange* change = ChangeOf(line);
    if (change == nullptr) {
      offset_ = Show(Kind::kKept, ' ', nullptr);
      return;
    }
    if (change->count > 0) {
      offset_ = Show(Kind::kRemoved, '-', nullptr);
      return;
    }
    // The script must still hold the mark where the plan found it.
    std::string_view start = reader_.At(offset_, change->before.size());
    if (start.substr(0, change->before.size()) != change->before) {
      Fail(reader_.failed() ? DiffResult::kReadError : DiffResult::kChanged);
      return;
    }
    Show(Kind::kMarked, '-', nullptr);
    offset_ = Show(Kind::kMarked, '+', change);
  }

  // Writes prefix and the line at offset_ in pieces, its bytes and line end
  // as they are, with mark its start as the mend leaves it; the offset
  // after its line end.
  unsigned long long Show(Kind kind, char prefix, const DiffChange* mark) {
    unsigned long long offset = offset_;
    std::size_t skip = mark != nullptr ? mark->before.size() : 0;
    Put(std::string(1, prefix) + (mark != nullptr ? mark->after : ""));
    unsigned long long at = offset + skip;
    bool ends = false;
    int crs = 0;  // in a removed line: spaces, then at most a CR before its LF
    for (;;) {
      std::string_view got = reader_.At(at, 1);
      if (got.empty()) {
        // A line the hunk counts is gone.
        if (reader_.failed() || (at == offset && skip == 0)) {
          Fail(reader_.failed() ? DiffResult::kReadError : DiffResult::kChanged);
        }
        break;
      }
      std::size_t lf = got.find('\n');
      ends = lf != std::string_view::npos;
      if (kind == Kind::kRemoved) {
        for (char c : got.substr(0, lf)) {
          if (c == '\r') ++crs;
          if ((c != ' ' && c != '\r') || (c == ' ' && crs > 0)) crs = 2;
        }
      }
      std::string_view piece = got.substr(0, ends ? lf + 1 : got.size());
      Put(piece);
      at += piece.size();
      if (ends) break;
    }
    if (kind == Kind::kRemoved && (!ends || crs > 1)) Fail(DiffResult::kChanged);
    if (!ends) Put("\n\\ No newline at end of file\n");
    return at;
  }

  void Put(std::string_view text) {
    if (result_ != DiffResult::kWritten || text.empty()) return;
    if (!out_->Put(text)) Fail(DiffResult::kOutputError);
    line_ended_ = text.back() == '\n';
  }
  void Fail(DiffResult result) {
    if (result_ == DiffResult::kWritten) result_ = result;
  }

  BlockReader reader_;
  const DiffPlan& diff_;
  DiffOutput* out_;
  std::size_t next_ = 0;
  unsigned long long offset_ = 0;
  bool line_ended_ = true;  // what was written ends with a line feed
  DiffResult result_ = DiffResult::kWritten;
};

}  // namespace


std::string PatchName(std::string_view slash_path) {
  std::string name;
  while (!slash_path.empty()) {
    std::size_t slash = slash_path.find('/');
    std::string_view step = slash_path.substr(0, slash);
    slash_path.remove_prefix(slash == std::string_view::npos ? slash_path.size() : slash + 1);
    if (step.empty() || step == ".") continue;
    if (!name.empty()) name += '/';
    name += step;
  }
  return name;
}

std::string GitQuoted(std::string_view name) {
  auto plain = [](unsigned char b) { return b >= 0x20 && b < 0x7F && b != '"' && b != '\\'; };
  if (std::all_of(name.begin(), name.end(), [&](char c) { return plain(static_cast<unsigned char>(c)); })) {
    return std::string(name);
  }
  // The bytes 0x07 to 0x0D by their letters, as C writes them.
  const char letters[] = "abtnvfr";
  std::string out = "\"";
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    if (plain(b)) {
      out += c;
    } else if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b >= 0x07 && b <= 0x0D) {
      out += '\\';
      out += letters[b - 0x07];
    } else {
      out += '\\';
      out += static_cast<char>('0' + (b >> 6));
      out += static_cast<char>('0' + ((b >> 3) & 7));
      out += static_cast<char>('0' + (b & 7));
    }
  }
  return out + '"';
}

DiffResult WriteDiff(const MendSource& script, const DiffPlan& diff, std::string_view slash_path,
                     DiffOutput* out) {
  if (diff.hunks.empty()) return DiffResult::kWritten;
  std::string name = PatchName(slash_path);
  std::string old_name = GitQuoted("a/" + name);
  std::string new_name = GitQuoted("b/" + name);
  // As git does: a tab ends a name that holds a space, so that patch takes
  // the space as part of it.
  std::string tab = name.find(' ') != std::string::npos ? "\t" : "";
  // The "diff --git" line lets git apply take quoted names.
  if (!out->Put("diff --git " + old_name + " " + new_name + "\n--- " + old_name + tab + "\n+++ " + new_name +
                tab + "\n")) {
    return DiffResult::kOutputError;
  }
  return DiffWriter(script, diff, out).Write();
}

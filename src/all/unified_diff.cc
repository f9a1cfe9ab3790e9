#include "unified_diff.h"

#include <algorithm>
#include <memory>

#include "output_format.h"
#include "text.h"

namespace {

constexpr std::size_t kContext = 3;
// The piece of the script read again at a time.
constexpr std::size_t kBlockSize = 64 * 1024;

// "START,COUNT", as diff writes a hunk's range.
std::string Range(unsigned long long start, unsigned long long count) {
  if (count == 1) return std::to_string(start);
  return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
}

enum class LineKind { kKept, kRemoved, kMarked };

// A line of the script by where it lies, and how the mend changed it.
struct Line {
  unsigned long long start = 0;  // byte offset in the script
  unsigned long long size = 0;   // with its line end
  unsigned end_size = 0;         // the bytes of its end not shown: LF, CR LF, or a last CR
  bool ends = false;             // with a line feed
  LineKind kind = LineKind::kKept;
  unsigned long long before_size = 0;  // a mark's bytes before the mend
  std::string after;                   // and after it
};

// The script's bytes by offset, a block at a time: the lines a hunk shows
// lie mostly one after another.
class BlockReader {
 public:
  explicit BlockReader(const MendSource& source) : source_(source), block_(new char[kBlockSize]) {}
  // The bytes from offset on, as many as the block holds; empty at the end
  // or on an error, which failed() tells apart.
  std::string_view At(unsigned long long offset) {
    if (offset < start_ || offset >= start_ + size_) {
      size_ = 0;
      start_ = offset;
      if (!source_.skip_to(source_.source, offset)) {
        failed_ = true;
        return {};
      }
      long got = source_.read(source_.source, block_.get(), kBlockSize);
      if (got < 0) failed_ = true;
      if (got <= 0) return {};
      size_ = static_cast<std::size_t>(got);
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

// Follows the mended bytes line by line and lays out the hunks. Without an
// output it only measures them; with one it writes them, the ranges taken
// from the measuring pass, since a hunk's header comes before its lines.
class DiffSink : public MendSink {
 public:
  explicit DiffSink(std::vector<DiffHunk>* found) : found_(found) {}
  DiffSink(const std::vector<DiffHunk>* planned, BlockReader* lines, ToUtf8Fn to_utf8, DiffOutput* out)
      : planned_(planned), lines_(lines), to_utf8_(to_utf8), out_(out) {}

  bool Write(std::string_view bytes) override {
    while (!bytes.empty() && result_ == DiffResult::kWritten) {
      std::size_t lf = bytes.find('\n');
      std::size_t n = lf == std::string_view::npos ? bytes.size() : lf + 1;
      if (lf != std::string_view::npos) {
        char before = lf > 0 ? bytes[lf - 1] : last_;
        current_.end_size = before == '\r' && seen_ + n >= 2 ? 2 : 1;
        current_.ends = true;
      }
      current_.size += n;
      seen_ += n;
      last_ = bytes[n - 1];
      bytes.remove_prefix(n);
      if (lf != std::string_view::npos) EndLine();
    }
    return result_ == DiffResult::kWritten;
  }
  bool Remove(std::string_view line) override {
    current_.kind = LineKind::kRemoved;
    return Write(line);
  }
  void Mark(const MarkEdit& edit) override {
    current_.kind = LineKind::kMarked;
    current_.before_size = edit.before.size();
    current_.after = std::string(edit.after);
    // The sizes count the script's bytes, which held the mark as it was.
    current_.size += edit.before.size() - edit.after.size();
  }

  DiffResult Finish() {
    if (result_ == DiffResult::kWritten && seen_ > 0) {
      current_.end_size = last_ == '\r' ? 1 : 0;
      EndLine();
    }
    if (in_hunk_) CloseHunk(kContext);
    if (planned_ != nullptr && next_hunk_ != planned_->size()) Fail(DiffResult::kChanged);
    return result_;
  }

 private:
  void Fail(DiffResult result) {
    if (result_ == DiffResult::kWritten) result_ = result;
  }

  void EndLine() {
    Line line = std::move(current_);
    current_ = Line();
    current_.start = line.start + line.size;
    last_ = '\0';
    seen_ = 0;
    if (line.kind == LineKind::kKept) {
      Kept(std::move(line));
    } else {
      Changed(line);
    }
  }

  void Kept(Line line) {
    ++old_line_;
    ++new_line_;
    if (in_hunk_) {
      since_change_.push_back(std::move(line));
      // Past twice the context, the next change starts a hunk of its own.
      if (since_change_.size() > 2 * kContext) CloseHunk(kContext);
      return;
    }
    leading_.push_back(std::move(line));
    if (leading_.size() > kContext) leading_.erase(leading_.begin());
  }

  void Changed(const Line& line) {
    if (!in_hunk_) OpenHunk();
    for (const Line& l : since_change_) Show(' ', l);
    since_change_.clear();
    Show('-', line);
    ++old_line_;
    if (line.kind == LineKind::kMarked) {
      Show('+', line);
      ++new_line_;
    }
  }

  void OpenHunk() {
    in_hunk_ = true;
    hunk_ = {old_line_ - leading_.size(), 0, new_line_ - leading_.size(), 0};
    if (out_ != nullptr) {
      if (next_hunk_ == planned_->size() || (*planned_)[next_hunk_].old_start != hunk_.old_start) {
        Fail(DiffResult::kChanged);
      } else {
        const DiffHunk& h = (*planned_)[next_hunk_];
        Put("@@ -" + Range(h.old_start, h.old_count) + " +" + Range(h.new_start, h.new_count) + " @@\n");
      }
    }
    for (const Line& l : leading_) Show(' ', l);
    leading_.clear();
  }

  void CloseHunk(std::size_t trailing) {
    for (std::size_t i = 0; i < trailing && i < since_change_.size(); ++i) Show(' ', since_change_[i]);
    in_hunk_ = false;
    if (out_ == nullptr) {
      found_->push_back(hunk_);
    } else if (next_hunk_ < planned_->size()) {
      const DiffHunk& h = (*planned_)[next_hunk_];
      if (h.old_count != hunk_.old_count || h.new_count != hunk_.new_count) Fail(DiffResult::kChanged);
    }
    ++next_hunk_;
    // What lies past the trailing context may lead the next hunk.
    std::size_t size = since_change_.size();
    std::size_t from = std::min(size, std::max(trailing, size > kContext ? size - kContext : 0));
    leading_.assign(std::make_move_iterator(since_change_.begin() + static_cast<std::ptrdiff_t>(from)),
                    std::make_move_iterator(since_change_.end()));
    since_change_.clear();
  }

  // One line of a hunk: its bytes as they were, or with '+' as the mend
  // leaves them, read again from the script.
  void Show(char prefix, const Line& line) {
    if (prefix != '+') ++hunk_.old_count;
    if (prefix != '-') ++hunk_.new_count;
    if (out_ == nullptr || result_ != DiffResult::kWritten) return;
    Put(std::string(1, prefix));
    std::string carry;
    unsigned long long from = line.start;
    if (prefix == '+') {
      carry = line.after;
      from += line.before_size;
    }
    unsigned long long end = line.start + line.size - line.end_size;
    while (from < end && result_ == DiffResult::kWritten) {
      std::string_view got = lines_->At(from);
      if (got.empty()) {
        Fail(lines_->failed() ? DiffResult::kReadError : DiffResult::kChanged);
        return;
      }
      got = got.substr(0, static_cast<std::size_t>(std::min<unsigned long long>(got.size(), end - from)));
      from += got.size();
      carry.append(got.data(), got.size());
      // A lead byte at a piece's end waits for the byte it goes with.
      std::size_t keep = 0;
      for (std::size_t i = 0; i < carry.size(); ++i) {
        if (!IsLeadByte(carry[i])) continue;
        if (i + 1 < carry.size()) {
          ++i;
        } else if (from < end) {
          keep = 1;
        }
      }
      PutShown(std::string_view(carry).substr(0, carry.size() - keep));
      carry.erase(0, carry.size() - keep);
    }
    if (!carry.empty()) PutShown(carry);
    Put("\n");
    if (!line.ends) Put("\\ No newline at end of file\n");
  }

  // Tabs show as they are; every other control byte as an escape.
  void PutShown(std::string_view sjis) {
    std::string shown = to_utf8_(sjis);
    std::size_t start = 0;
    for (;;) {
      std::size_t tab = shown.find('\t', start);
      std::string part = EscapeControlBytes(std::string_view(shown).substr(start, tab - start));
      if (tab != std::string::npos) part += '\t';
      Put(part);
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
  }

  void Put(const std::string& text) {
    if (result_ == DiffResult::kWritten && !out_->Put(text)) Fail(DiffResult::kOutputError);
  }

  std::vector<DiffHunk>* found_ = nullptr;
  const std::vector<DiffHunk>* planned_ = nullptr;
  BlockReader* lines_ = nullptr;
  ToUtf8Fn to_utf8_ = nullptr;
  DiffOutput* out_ = nullptr;
  DiffResult result_ = DiffResult::kWritten;

  Line current_;
  char last_ = '\0';    // the last byte of the line so far
  std::size_t seen_ = 0;  // its mended bytes so far
  // Line numbers of the next line, before and after the mend.
  unsigned long long old_line_ = 1;
  unsigned long long new_line_ = 1;
  // The hunk being laid out, and the kept lines since its last change.
  bool in_hunk_ = false;
  DiffHunk hunk_{};
  std::size_t next_hunk_ = 0;
  std::vector<Line> since_change_;
  std::vector<Line> leading_;  // the last kept lines outside a hunk
};

}  // namespace

bool FindDiffHunks(const MendSource& source, const MendPlan& plan, std::vector<DiffHunk>* hunks) {
  hunks->clear();
  DiffSink sink(hunks);
  return ApplyMend(source, plan, &sink) && sink.Finish() == DiffResult::kWritten;
}

DiffResult WriteDiff(const DiffScript& script, const MendPlan& plan, const std::vector<DiffHunk>& hunks,
                     std::string_view path, ToUtf8Fn to_utf8, DiffOutput* out) {
  if (hunks.empty()) return DiffResult::kWritten;
  std::string shown = EscapeControlBytes(path);
  if (!out->Put("--- " + shown + "\n+++ " + shown + "\n")) return DiffResult::kOutputError;
  BlockReader reader(script.lines);
  DiffSink sink(&hunks, &reader, to_utf8, out);
  bool applied = ApplyMend(script.through, plan, &sink);
  DiffResult result = sink.Finish();
  if (result == DiffResult::kWritten && !applied) result = DiffResult::kReadError;
  return result;
}

#include "diff_hunks.h"

#include <algorithm>
#include <cstddef>

namespace {

// Lines of context on each side of a change, as diff gives by default.
constexpr std::size_t kContext = 3;

// Follows the mended bytes line by line and lays out the hunks, as diff
// would, keeping of each line only where it lies.
class HunkFinder : public MendSink {
 public:
  explicit HunkFinder(DiffPlan* diff) : diff_(diff) {}

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      std::size_t lf = bytes.find('\n');
      std::size_t n = lf == std::string_view::npos ? bytes.size() : lf + 1;
      current_.size += n;
      seen_ += n;
      bytes.remove_prefix(n);
      if (lf != std::string_view::npos) EndLine();
    }
    return true;
  }
  bool Remove(std::string_view line) override {
    removed_ = true;
    return Write(line);
  }
  void Mark(const MarkEdit& edit) override {
    mark_ = {old_line_, 0, std::string(edit.before), std::string(edit.after)};
    marked_ = true;
    // The sizes count the script's bytes, which held the mark as it was.
    current_.size += edit.before.size() - edit.after.size();
  }

  void Finish() {
    if (seen_ > 0) EndLine();
    if (in_hunk_) CloseHunk(kContext);
  }

 private:
  struct Line {
    unsigned long long start = 0;
    unsigned long long size = 0;
  };

  void EndLine() {
    Line line = current_;
    current_ = {line.start + line.size, 0};
    seen_ = 0;
    if (removed_) {
      std::vector<DiffChange>& changes = diff_->changes;
      if (!changes.empty() && changes.back().count > 0 &&
          changes.back().line + changes.back().count == old_line_) {
        ++changes.back().count;
      } else {
        changes.push_back({old_line_, 1, "", ""});
      }
      Changed(line, false);
    } else if (marked_) {
      diff_->changes.push_back(std::move(mark_));
      Changed(line, true);
    } else {
      Kept(line);
    }
    removed_ = marked_ = false;
  }

  void Kept(const Line& line) {
    ++old_line_;
    ++new_line_;
    if (in_hunk_) {
      since_change_.push_back(line);
      // Past twice the context, the next change starts a hunk of its own.
      if (since_change_.size() > 2 * kContext) CloseHunk(kContext);
      return;
    }
    leading_.push_back(line);
    if (leading_.size() > kContext) leading_.erase(leading_.begin());
  }

  void Changed(const Line& line, bool stays) {
    if (!in_hunk_) {
      in_hunk_ = true;
      unsigned long long lead = leading_.size();
      hunk_ = {old_line_ - lead, lead, new_line_ - lead, lead,
               leading_.empty() ? line.start : leading_.front().start, 0};
      leading_.clear();
    }
    hunk_.end = line.start + line.size;
    hunk_.old_count += since_change_.size() + 1;
    hunk_.new_count += since_change_.size() + (stays ? 1 : 0);
    since_change_.clear();
    ++old_line_;
    if (stays) ++new_line_;
  }

  void CloseHunk(std::size_t trailing) {
    std::size_t size = since_change_.size();
    std::size_t shown = std::min(trailing, size);
    hunk_.old_count += shown;
    hunk_.new_count += shown;
    if (shown > 0) hunk_.end = since_change_[shown - 1].start + since_change_[shown - 1].size;
    diff_->hunks.push_back(hunk_);
    in_hunk_ = false;
    // What lies past the trailing context may lead the next hunk.
    std::size_t from = std::min(size, std::max(trailing, size > kContext ? size - kContext : 0));
    leading_.assign(since_change_.begin() + static_cast<std::ptrdiff_t>(from), since_change_.end());
    since_change_.clear();
  }

  DiffPlan* diff_;
  Line current_;
  std::size_t seen_ = 0;  // the line's mended bytes so far
  bool removed_ = false;
  bool marked_ = false;
  DiffChange mark_{0, 0, "", ""};
  // Line numbers of the next line, before and after the mend.
  unsigned long long old_line_ = 1;
  unsigned long long new_line_ = 1;
  bool in_hunk_ = false;
  DiffHunk hunk_{};
  std::vector<Line> since_change_;  // kept lines since the hunk's last change
  std::vector<Line> leading_;       // the last kept lines outside a hunk
};

}  // namespace

bool FindDiffHunks(const MendSource& source, const MendPlan& plan, DiffPlan* diff) {
  *diff = DiffPlan();
  HunkFinder finder(diff);
  if (!ApplyMend(source, plan, &finder)) return false;
  finder.Finish();
  return true;
}

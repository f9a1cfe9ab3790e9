#include "unified_diff.h"

#include <algorithm>

#include "output_format.h"

namespace {

constexpr std::size_t kContext = 3;

// A line without its line end, LF or CR LF.
std::string_view Content(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\n') bytes.remove_suffix(1);
  if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  return bytes;
}

// "START,COUNT", as diff writes a hunk's range.
std::string Range(unsigned long long start, unsigned long long count) {
  if (count == 1) return std::to_string(start);
  return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
}

}  // namespace

bool DiffSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t lf = bytes.find('\n');
    std::size_t n = lf == std::string_view::npos ? bytes.size() : lf + 1;
    current_.append(bytes.data(), n);
    bytes.remove_prefix(n);
    if (lf != std::string_view::npos) EndLine();
  }
  return true;
}

bool DiffSink::Remove(std::string_view line) {
  removed_ = true;
  return Write(line);
}

void DiffSink::Mark(const MarkEdit& edit) {
  marked_ = true;
  before_ = edit.before;
  after_size_ = edit.after.size();
}

void DiffSink::EndLine() {
  Line now{current_, !current_.empty() && current_.back() == '\n'};
  if (removed_) {
    Changed(now, nullptr);
  } else if (marked_) {
    Line was{before_ + current_.substr(std::min(after_size_, current_.size())), now.ends};
    Changed(was, &now);
  } else {
    Kept(std::move(now));
  }
  current_.clear();
  removed_ = marked_ = false;
}

void DiffSink::Kept(Line line) {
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

void DiffSink::Changed(const Line& before, const Line* after) {
  if (!in_hunk_) {
    in_hunk_ = true;
    body_.clear();
    hunk_old_ = old_line_ - leading_.size();
    hunk_new_ = new_line_ - leading_.size();
    old_count_ = new_count_ = 0;
    for (const Line& l : leading_) AddBody(' ', l);
    leading_.clear();
  }
  for (const Line& l : since_change_) AddBody(' ', l);
  since_change_.clear();
  AddBody('-', before);
  ++old_line_;
  if (after != nullptr) {
    AddBody('+', *after);
    ++new_line_;
  }
}

void DiffSink::AddBody(char prefix, const Line& line) {
  if (prefix != '+') ++old_count_;
  if (prefix != '-') ++new_count_;
  body_ += prefix;
  // Tabs show as they are; every other control byte as an escape.
  std::string shown = to_utf8_(Content(line.bytes));
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = shown.find('\t', start);
    body_ += EscapeControlBytes(std::string_view(shown).substr(start, tab - start));
    if (tab == std::string::npos) break;
    body_ += '\t';
    start = tab + 1;
  }
  body_ += '\n';
  if (!line.ends) body_ += "\\ No newline at end of file\n";
}

void DiffSink::CloseHunk(std::size_t trailing) {
  for (std::size_t i = 0; i < trailing && i < since_change_.size(); ++i) AddBody(' ', since_change_[i]);
  text_ += "@@ -" + Range(hunk_old_, old_count_) + " +" + Range(hunk_new_, new_count_) + " @@\n";
  text_ += body_;
  body_.clear();
  in_hunk_ = false;
  // What lies past the trailing context may lead the next hunk.
  std::size_t size = since_change_.size();
  std::size_t from = std::min(size, std::max(trailing, size > kContext ? size - kContext : 0));
  leading_.assign(since_change_.begin() + static_cast<std::ptrdiff_t>(from), since_change_.end());
  since_change_.clear();
}

std::string DiffSink::Finish() {
  if (!current_.empty()) EndLine();
  if (in_hunk_) CloseHunk(kContext);
  if (text_.empty()) return "";
  std::string path = EscapeControlBytes(path_);
  return "--- " + path + "\n+++ " + path + "\n" + text_;
}

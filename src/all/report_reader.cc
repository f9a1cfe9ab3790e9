#include "report_reader.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "messages.h"

namespace {

// A report line never needs more: a line record holds at most one piece.
constexpr std::size_t kMaxLine = 4096;

bool IsEntry(std::string_view line, const char* label, std::string_view text) {
  std::size_t label_size = std::strlen(label);
  std::size_t colon_size = sizeof kEntryColon - 1;
  return line.size() == label_size + colon_size + text.size() &&
         line.compare(0, label_size, label) == 0 &&
         line.compare(label_size, colon_size, kEntryColon) == 0 &&
         line.compare(label_size + colon_size, std::string_view::npos, text) == 0;
}

const FaultInfo* FindEntry(std::string_view line) {
  const FaultInfo* end = std::end(kFaults);
  const FaultInfo* found = std::find_if(std::begin(kFaults), end, [line](const FaultInfo& e) {
    return IsEntry(line, e.label, e.sjis);
  });
  return found == end ? nullptr : found;
}

// The number of a line record, "N行目：...", or 0 if line is none.
unsigned long long RecordNumber(std::string_view line) {
  unsigned long long n = 0;
  std::size_t i = 0;
  for (; i < line.size() && i < 20 && line[i] >= '0' && line[i] <= '9'; ++i) {
    n = n * 10 + static_cast<unsigned long long>(line[i] - '0');
  }
  std::string_view rest = line.substr(i);
  std::string_view suffix = kLineLabelSuffix;
  std::string_view colon = kEntryColon;
  if (i == 0 || rest.substr(0, suffix.size()) != suffix ||
      rest.substr(suffix.size(), colon.size()) != colon) {
    return 0;
  }
  return n;
}

bool IsVerdict(std::string_view line) {
  std::string_view label = kLabelResult;
  std::string_view colon = kEntryColon;
  return line.substr(0, label.size()) == label && line.substr(label.size(), colon.size()) == colon;
}

}  // namespace

ReportReader::ReportReader(ReadBytesFn read, void* source, std::string_view script)
    : read_(read), source_(source) {
  // The writer turns every line feed, those in the label included, into CR LF.
  for (char c : script) {
    if (c == '\n') start_entry_ += '\r';
    start_entry_ += c;
  }
  start_entry_ += kEntryColon;
  start_entry_ += kTextChecking;
  start_entry_ += "\r\n";
}

bool ReportReader::Fill() {
  if (failed_) return false;
  long got = read_(source_, block_, sizeof block_);
  if (got < 0) failed_ = true;
  if (got <= 0) return false;
  pos_ = 0;
  end_ = static_cast<std::size_t>(got);
  return true;
}

bool ReportReader::SkipStartEntry() {
  std::size_t matched = 0;
  while (matched < start_entry_.size()) {
    if (pos_ == end_ && !Fill()) return false;
    std::size_t n = std::min(end_ - pos_, start_entry_.size() - matched);
    if (std::memcmp(block_ + pos_, start_entry_.data() + matched, n) != 0) return false;
    pos_ += n;
    matched += n;
  }
  return true;
}

// The next line into line_, without its CR LF. A line too long to be one of
// the check's is cut short; it can match nothing.
bool ReportReader::ReadLineOfReport() {
  line_.clear();
  for (;;) {
    if (pos_ == end_ && !Fill()) return !line_.empty() && !failed_;
    const void* lf = std::memchr(block_ + pos_, '\n', end_ - pos_);
    std::size_t stop = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - block_) : end_;
    std::size_t room = kMaxLine - std::min(kMaxLine, line_.size());
    line_.append(block_ + pos_, std::min(room, stop - pos_));
    pos_ = stop;
    if (lf != nullptr) {
      ++pos_;
      if (!line_.empty() && line_.back() == '\r') line_.pop_back();
      return true;
    }
  }
}

ReportState ReportReader::Next(ReportFinding* finding) {
  if (!started_) {
    if (!SkipStartEntry()) return ReportState::kBroken;
    started_ = true;
  }
  const FaultInfo* pending = nullptr;
  while (ReadLineOfReport()) {
    if (pending != nullptr) {
      // A fault entry is followed by its line record.
      finding->severity = pending->severity;
      finding->text = pending->utf8;
      finding->piece = RecordNumber(line_);
      return ReportState::kFinding;
    }
    pending = FindEntry(line_);
    if (pending == nullptr && IsVerdict(line_)) return ReportState::kEnd;
  }
  return ReportState::kBroken;
}

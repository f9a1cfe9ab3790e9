// The unified diff of a mend, as `diff -u` shows one, for a review before
// anything is written: three lines of context, the script's lines turned to
// UTF-8 for the reader. Only the changed lines and their context are held.
#ifndef SCENCHECK_ALL_UNIFIED_DIFF_H_
#define SCENCHECK_ALL_UNIFIED_DIFF_H_

#include <string>
#include <string_view>
#include <vector>

#include "mend.h"

// Turns a line of the script (Shift-JIS) into UTF-8 for display.
typedef std::string (*ToUtf8Fn)(std::string_view sjis);

class DiffSink : public MendSink {
 public:
  // path as the output shows it.
  DiffSink(std::string path, ToUtf8Fn to_utf8) : path_(std::move(path)), to_utf8_(to_utf8) {}
  bool Write(std::string_view bytes) override;
  bool Remove(std::string_view line) override;
  void Mark(const MarkEdit& edit) override;
  // The whole diff once every byte is in; "" when nothing changed.
  std::string Finish();

 private:
  struct Line {
    std::string bytes;  // with its line end, if it has one
    bool ends = false;
  };
  void EndLine();
  void Kept(Line line);
  // after is nullptr for a line removed.
  void Changed(const Line& before, const Line* after);
  void AddBody(char prefix, const Line& line);
  void CloseHunk(std::size_t trailing);

  std::string path_;
  ToUtf8Fn to_utf8_;
  std::string text_;
  // The line being read: its bytes after the mend, and how it changed.
  std::string current_;
  bool removed_ = false;
  bool marked_ = false;
  std::string before_;  // its start before the mend
  std::size_t after_size_ = 0;
  // Line numbers of the next line, before and after the mend.
  unsigned long long old_line_ = 1;
  unsigned long long new_line_ = 1;
  // The hunk being built, and the kept lines since its last change.
  bool in_hunk_ = false;
  std::string body_;
  unsigned long long hunk_old_ = 0, hunk_new_ = 0, old_count_ = 0, new_count_ = 0;
  std::vector<Line> since_change_;
  std::vector<Line> leading_;  // the last kept lines outside a hunk
};

#endif  // SCENCHECK_ALL_UNIFIED_DIFF_H_

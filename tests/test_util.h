// Helpers shared by the tests: files, temporary folders, and the Shift-JIS
// form of texts written here in UTF-8.
#ifndef SCENCHECK_TESTS_TEST_UTIL_H_
#define SCENCHECK_TESTS_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <string>

#include "line_echo.h"
#include "scenario_check.h"

// The CP932 bytes of a UTF-8 text, converted by iconv, independently of the
// tool's own tables. Fails the test on a text iconv cannot convert.
std::string Sjis(const std::string& utf8);

// The bytes a report holds for the given text: CP932, every LF as CR LF.
std::string ReportBytes(const std::string& utf8);

// A script source for the line reader that hands out its bytes `chunk` at
// a time and then ends, or fails if `fail_at_end` is set.
struct FakeSource {
  std::string bytes;
  std::size_t chunk;
  bool fail_at_end;
  std::size_t pos;
};
long ReadFake(void* source, char* buffer, std::size_t size);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
void MakeDirectory(const std::string& path);

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A chain of folders under root whose deepest one's path from root, its
// first name included, is `length` bytes; made and removed through folder
// descriptors, so that its paths may run past PATH_MAX. Removed with all it
// holds when the object goes.
class DeepTree {
 public:
  DeepTree(const std::string& root, std::size_t length);
  ~DeepTree();
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;
  const std::string& top() const { return top_; }          // the first folder's name
  const std::string& deepest() const { return deepest_; }  // from root
  // A file or a folder in the deepest folder.
  void Write(const std::string& name, const std::string& bytes) const;
  void MakeFolder(const std::string& name) const;

 private:
  std::string root_;
  std::string top_;
  std::string deepest_;
  int deepest_fd_ = -1;
};

// Points the report at a fresh folder, makes it and clears the run state,
// as a run does before its first entry; lets it go afterwards.
class ReportTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string ReportPath() const { return dir_ / "report_check.txt"; }
  // The report's bytes; empty when there is no report.
  std::string Report() const;

  TempDir dir_;
  // Writes its report at ReportPath(); echoes to the console.
  ScenarioCheck check_{&kConsoleEcho};
};

#endif  // SCENCHECK_TESTS_TEST_UTIL_H_

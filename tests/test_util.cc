/*
 * Converts expected texts to report bytes, feeds scripts to the reader from memory, and makes and
 * removes the files and folders tests work on. Failures are recorded through GoogleTest, and a
 * fatal one leaves only the helper it occurs in, so the calling test runs on. TempDir removes its
 * tree by path, while DeepTree goes from folder to folder by descriptor, both to build its chain
 * and to remove it. ReportTest places its report inside its own TempDir.
 */
#include "test_util.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "check_report.h"
#include "line_rules.h"
#include "run_state.h"
#include "script_model.h"

std::string Sjis(const std::string& utf8) {
  std::string bytes;
  if (!ToCp932(utf8, &bytes)) ADD_FAILURE() << "iconv cannot convert: " << utf8;
  return bytes;
}

std::string ReportBytes(const std::string& utf8) { return WithCrLf(Sjis(utf8)); }

// The position stays in the source between calls: 10 bytes with a chunk of 7 come as 7, then 3,
// then 0, or -1 if the source is to fail. A failure therefore never hides bytes before it.
long ReadFake(void* source, char* buffer, std::size_t size) {
  FakeSource* fake = static_cast<FakeSource*>(source);
  if (fake->pos == fake->bytes.size()) return fake->fail_at_end ? -1 : 0;
  std::size_t n = std::min({size, fake->chunk, fake->bytes.size() - fake->pos});
  std::memcpy(buffer, fake->bytes.data() + fake->pos, n);
  fake->pos += n;
  return static_cast<long>(n);
}

// lstat does not follow a link, so a dangling symbolic link counts as existing.
bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

void MakeDirectory(const std::string& path) {
  ASSERT_EQ(mkdir(path.c_str(), 0777), 0) << "cannot make " << path;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "scencheck-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << errno;
    return;
  }
  path_ = name.data();
}

TempDir::~TempDir() {
  // Empty when mkdtemp failed; there is nothing to remove then.
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// Removes name in the folder of descriptor parent, and all it holds.
void RemoveTreeAt(int parent, const std::string& name) {
  // O_NOFOLLOW keeps the removal from descending through a symbolic link into a folder outside the
  // tree.
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    DIR* dir = fdopendir(fd);
    std::vector<std::string> names;
    while (dirent* e = dir != nullptr ? readdir(dir) : nullptr) {
      std::string entry = e->d_name;
      if (entry != "." && entry != "..") names.push_back(entry);
    }
    // The names were gathered first, so the folder is not changed while readdir walks it. A plain
    // unlinkat refuses a folder, which is then emptied by recursion.
    for (const std::string& entry : names) {
      if (unlinkat(fd, entry.c_str(), 0) != 0) RemoveTreeAt(fd, entry);
    }
    // closedir also closes fd, which the loop above still needs.
    if (dir != nullptr) closedir(dir);
  }
  (void)unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

DeepTree::DeepTree(const std::string& root, std::size_t length) : root_(root) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << root;
  while (deepest_.size() < length) {
    // One byte goes to the slash, except before the first name. With 201 left, a name of 200 would
    // leave room for a slash alone, so 100 is taken, then a slash and 100 more.
    std::size_t left = length - deepest_.size() - (deepest_.empty() ? 0 : 1);
    // Names of 200 bytes, and no name of less than two after them.
    std::string name(left <= 200 ? left : left < 202 ? 100 : 200, 'd');
    EXPECT_EQ(mkdirat(fd, name.c_str(), 0755), 0) << deepest_.size();
    int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(next, 0) << deepest_.size();
    close(fd);
    fd = next;
    deepest_ += (deepest_.empty() ? "" : "/") + name;
    if (top_.empty()) top_ = name;
  }
  deepest_fd_ = fd;
}

DeepTree::~DeepTree() {
  if (deepest_fd_ >= 0) close(deepest_fd_);
  int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  RemoveTreeAt(fd, top_);
  close(fd);
}

void DeepTree::Write(const std::string& name, const std::string& bytes) const {
  int fd = openat(deepest_fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << name;
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

void DeepTree::MakeFolder(const std::string& name) const {
  EXPECT_EQ(mkdirat(deepest_fd_, name.c_str(), 0755), 0) << name;
}

void ReportTest::SetUp() {
  std::string path = ReportPath();
  // Strictly less, as the copy below includes the terminating zero.
  ASSERT_LT(path.size(), kPathSize);
  CheckReportFile& report = check_.Report();
  std::memcpy(report.CheckFilePath, path.c_str(), path.size() + 1);
  check_.StartLineRules();
  ASSERT_EQ(report.MakeCheckFile(DeleteResult::kAbsent), 1);
}

void ReportTest::TearDown() { check_.Report().ReleaseCheckFile(); }

std::string ReportTest::Report() const {
  // Asking first matters, since ReadBytes records a test failure for a missing file.
  return PathExists(ReportPath()) ? ReadBytes(ReportPath()) : std::string();
}

#include "test_util.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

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

long ReadFake(void* source, char* buffer, std::size_t size) {
  FakeSource* fake = static_cast<FakeSource*>(source);
  if (fake->pos == fake->bytes.size()) return fake->fail_at_end ? -1 : 0;
  std::size_t n = std::min({size, fake->chunk, fake->bytes.size() - fake->pos});
  std::memcpy(buffer, fake->bytes.data() + fake->pos, n);
  fake->pos += n;
  return static_cast<long>(n);
}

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
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << errno;
    return;
  }
  path_ = name.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ReportTest::SetUp() {
  std::string path = ReportPath();
  ASSERT_LT(path.size(), kPathSize);
  std::memcpy(CheckFilePath, path.c_str(), path.size() + 1);
  ErrorFlag = 0;
  StartLineRules();
  WriteErrorFlag = 0;
  ASSERT_EQ(MakeCheckFile(DeleteResult::kAbsent), 1);
}

void ReportTest::TearDown() { ReleaseCheckFile(); }

std::string ReportTest::Report() const {
  return PathExists(ReportPath()) ? ReadBytes(ReportPath()) : std::string();
}

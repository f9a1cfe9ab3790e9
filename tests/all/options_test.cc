#include "options.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace std::string_literals;

std::map<std::string, std::string>* lists;

ListFile FakeRead(const std::string& path) {
  auto it = lists->find(path);
  if (it == lists->end()) return {false, "", "no such file or folder"};
  return {true, it->second, ""};
}

std::string Parse(const std::vector<std::string>& args, Options* o) {
  return ParseArguments(args, FakeRead, o);
}

class OptionsTest : public testing::Test {
 protected:
  void SetUp() override { lists = &files_; }
  std::map<std::string, std::string> files_;
};

TEST_F(OptionsTest, OptionsAndPaths) {
  Options o;
  EXPECT_EQ(Parse({"-j", "3", "--ext", ".txt,KS,,.scn", "--format=github", "a", "--", "-j", "@x"}, &o), "");
  EXPECT_EQ(o.jobs, 3u);
  EXPECT_EQ(o.extensions, (std::vector<std::string>{".txt", ".KS", ".scn"}));
  EXPECT_EQ(o.format, OutputFormat::kGithub);
  EXPECT_EQ(o.paths, (std::vector<std::string>{"a", "-j", "@x"}));
  Options p;
  EXPECT_EQ(Parse({"-j8", "--jobs=2", "-", ""}, &p), "");
  EXPECT_EQ(p.jobs, 2u);
  EXPECT_EQ(p.paths, (std::vector<std::string>{"-", ""}));  // named, so reported
}

TEST_F(OptionsTest, UsageErrors) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no PATH given"},
      {{"-j", "0", "a"}, "-j needs a number from 1 to 9999, not '0'"},
      {{"a", "-j"}, "-j needs a number"},
      {{"-j", "x", "a"}, "-j needs a number from 1 to 9999, not 'x'"},
      {{"--jobs=-1", "a"}, "--jobs needs a number from 1 to 9999, not '-1'"},
      {{"--frob", "a"}, "unknown option '--frob'"},
      {{"-x", "a"}, "unknown option '-x'"},
      {{"--format", "xml", "a"}, "--format needs gnu, github, json or sarif, not 'xml'"},
      {{"--format=sarif", "--diff", "a"}, "--format sarif cannot be given with --diff"},
      {{"--ext", ",", "a"}, "--ext needs at least one extension"},
      {{"@missing"}, "cannot read @missing: no such file or folder"},
      {{"@empty"}, "no PATH given"},
      {{"--lsp", "a"}, "--lsp takes no PATH"},
      {{"--lsp", "--fix"}, "--lsp cannot be given with --fix or --diff"},
      {{"--diff", "--lsp"}, "--lsp cannot be given with --fix or --diff"},
  };
  files_["empty"] = "";
  for (const auto& [args, error] : cases) {
    Options o;
    EXPECT_EQ(Parse(args, &o), error);
  }
  Options help;
  EXPECT_EQ(Parse({"--help"}, &help), "");
  EXPECT_TRUE(help.help);
  Options lsp;
  EXPECT_EQ(Parse({"--lsp", "--no-reports"}, &lsp), "");
  EXPECT_TRUE(lsp.lsp);
}

TEST_F(OptionsTest, PathListsInEveryForm) {
  // Kept in order among the other PATHs; LF and CR LF, empty lines skipped.
  files_["lf"] = "a b.txt\n\nc/d\n";
  files_["crlf"] = "\xef\xbb\xbf" "e\r\nf\r\n";
  // UTF-16 as PowerShell writes it: little-endian with a mark; 𠮷 needs a
  // surrogate pair.
  files_["utf16"] = "\xff\xfeg\0\r\0\n\0\x42\xd8\xb7\xdf.\0t\0\r\0\n\0"s;
  files_["utf16be"] = "\xfe\xff\0h"s;
  files_["broken16"] = "\xff\xfe\x42\xd8x\0"s;
  Options o;
  EXPECT_EQ(Parse({"first", "@lf", "@crlf", "@utf16", "@utf16be"}, &o), "");
  EXPECT_EQ(o.paths, (std::vector<std::string>{"first", "a b.txt", "c/d", "e", "f", "g",
                                               "\xf0\xa0\xae\xb7.t", "h"}));
  Options b;
  EXPECT_EQ(Parse({"@broken16"}, &b), "@broken16 is not valid UTF-16");
}

}  // namespace

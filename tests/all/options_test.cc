/*
 * Checks how a command line becomes an Options value or an error text, and how the bytes of a path
 * list are read. The parsing tests need no disk: the fixture's map holds each list's bytes, SetUp
 * points a global at that map, and Parse hands ParseArguments a reader that looks there. A test
 * must therefore fill the map before it calls Parse, whose empty result means success. The last
 * test does without the fixture and runs ReadListInput on real files in a temporary folder.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <map>

#include "platform.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;

// FakeRead is a free function with no fixture to ask, so it finds the current test's map through
// this pointer, which owns nothing.
std::map<std::string, std::string>* lists;

// The key is the argument without its '@': @lf finds files_["lf"], @- finds files_["-"]. The form
// is ignored and the bytes come back raw, so decoding and splitting are left to ParseArguments.
ListFile FakeRead(const std::string& path, ListForm) {
  auto it = lists->find(path);
  if (it == lists->end()) return {false, "", "no such file or folder"};
  return {true, it->second, ""};
}

std::string Parse(const std::vector<std::string>& args, Options* o) {
  return ParseArguments(args, FakeRead, o);
}

class OptionsTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the pointer must be set anew; the one from
  // the test before would dangle.
  void SetUp() override { lists = &files_; }
  std::map<std::string, std::string> files_;
};

TEST_F(OptionsTest, OptionsAndPaths) {
  Options o;
  // The empty extension is dropped, and KS gains a dot but keeps its case. After "--" even @x is a
  // plain path: files_ is empty here, so reading it as a list would fail.
  EXPECT_EQ(Parse({"-j", "3", "--ext", ".txt,KS,,.scn", "--format=github", "a", "--", "-j", "@x"}, &o), "");
  EXPECT_EQ(o.jobs, 3u);
  EXPECT_EQ(o.extensions, (std::vector<std::string>{".txt", ".KS", ".scn"}));
  EXPECT_EQ(o.format, OutputFormat::kGithub);
  EXPECT_EQ(o.paths, (std::vector<std::string>{"a", "-j", "@x"}));
  Options p;
  // The later count wins, 2 over 8. "./-" names a file and does not ask for standard input, so it
  // needs no --stdin-filename.
  EXPECT_EQ(Parse({"-j8", "--jobs=2", "./-", ""}, &p), "");
  EXPECT_EQ(p.jobs, 2u);
  EXPECT_EQ(p.paths, (std::vector<std::string>{"./-", ""}));  // named, so reported
}

TEST_F(OptionsTest, UsageErrors) {
  // Messages are compared whole and repeat the option as typed, -j or --jobs. "@empty" adds no
  // path yet still counts as a PATH beside --lsp.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no PATH given"},
      {{"-j", "0", "a"}, "-j needs a number from 1 to 9999, not '0'"},
      {{"a", "-j"}, "-j needs a number"},
      {{"-j", "x", "a"}, "-j needs a number from 1 to 9999, not 'x'"},
      {{"--jobs=-1", "a"}, "--jobs needs a number from 1 to 9999, not '-1'"},
      {{"--frob", "a"}, "unknown option '--frob'"},
      {{"-x", "a"}, "unknown option '-x'"},
      {{"--format", "xml", "a"}, "--format needs gnu, github, jsonl, msvc or sarif, not 'xml'"},
      {{"--format=sarif", "--diff", "a"}, "--format sarif cannot be given with --diff without --output-file"},
      {{"--ext", ",", "a"}, "--ext needs at least one extension"},
      {{"@missing"}, "cannot read @missing: no such file or folder"},
      {{"--lsp", "a"}, "--lsp takes no PATH"},
      {{"--lsp", "@empty"}, "--lsp takes no PATH"},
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

TEST_F(OptionsTest, LinterOptions) {
  Options o;
  // The clash is found although --format comes last, after a PATH.
  EXPECT_EQ(Parse({"--exit-zero", "--statistics", "-o", "log", "--max-warnings=0", "a", "--format", "jsonl"}, &o),
            "--statistics cannot be given with --format jsonl or sarif");
  Options p;
  EXPECT_EQ(Parse({"--exit-zero", "--statistics", "-o", "log", "--max-warnings=0", "a", "--format", "github"}, &p),
            "");
  EXPECT_TRUE(p.exit_zero);
  EXPECT_TRUE(p.statistics);
  EXPECT_EQ(p.output_file, "log");
  // 0 is a real limit, so this flag is what tells --max-warnings=0 from no limit given.
  EXPECT_TRUE(p.max_warnings_given);
  EXPECT_EQ(p.max_warnings, 0u);
  Options many;
  // These 18 digits are taken, while LinterOptionErrors has 19 digits refused, though that number
  // too would fit in 64 bits.
  EXPECT_EQ(Parse({"--output-file=x", "--max-warnings", "123456789012345678", "a"}, &many), "");
  EXPECT_EQ(many.output_file, "x");
  EXPECT_EQ(many.max_warnings, 123456789012345678u);
  EXPECT_FALSE(Options().max_warnings_given);
  // jsonl is the format's name, json its alias.
  for (const char* name : {"jsonl", "json"}) {
    Options f;
    EXPECT_EQ(Parse({"--format", name, "a"}, &f), "");
    EXPECT_EQ(f.format, OutputFormat::kJson);
  }
  // With its log in a file, SARIF leaves standard output to the diff.
  Options sarif;
  EXPECT_EQ(Parse({"--format=sarif", "--diff", "-o", "log.sarif", "a"}, &sarif), "");
}

TEST_F(OptionsTest, ScriptFromStandardInput) {
  files_["empty"] = "";
  Options o;
  // The given name takes the place of "-" among the paths, and stdin_path is its index there: 1,
  // after "a". The empty list adds nothing and shifts nothing.
  EXPECT_EQ(Parse({"a", "-", "--stdin-filename", "game/ev.txt", "@empty", "b"}, &o), "");
  EXPECT_EQ(o.paths, (std::vector<std::string>{"a", "game/ev.txt", "b"}));
  EXPECT_EQ(o.stdin_path, 1u);
  EXPECT_EQ(Options().stdin_path, kNoStdinPath);
  // In a list, "-" is a file's name.
  files_["dash"] = "-\n";
  Options listed;
  EXPECT_EQ(Parse({"@dash"}, &listed), "");
  EXPECT_EQ(listed.paths, (std::vector<std::string>{"-"}));
  EXPECT_EQ(listed.stdin_path, kNoStdinPath);
}

TEST_F(OptionsTest, LinterOptionErrors) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--max-warnings", "x", "a"}, "--max-warnings needs a number from 0 up, not 'x'"},
      {{"--max-warnings=-1", "a"}, "--max-warnings needs a number from 0 up, not '-1'"},
      {{"--max-warnings=", "a"}, "--max-warnings needs a number from 0 up, not ''"},
      {{"--max-warnings", "1234567890123456789", "a"},
       "--max-warnings needs a number from 0 up, not '1234567890123456789'"},
      {{"a", "--max-warnings"}, "--max-warnings needs a number"},
      {{"a", "-o"}, "-o needs a file name"},
      {{"--output-file=", "a"}, "--output-file needs a file name"},
      {{"-", "--stdin-filename"}, "--stdin-filename needs a file name"},
      {{"-"}, "- for standard input needs --stdin-filename NAME"},
      {{"--stdin-filename", "x.txt", "a"}, "--stdin-filename needs - among the PATHs"},
      {{"--stdin-filename", "x.txt", "-", "-"}, "- for standard input can be given only once"},
      {{"--stdin-filename", "x.txt", "-", "@-"}, "standard input cannot be both a script, -, and a list, @-"},
      {{"--stdin-filename", "x.txt", "-", "--fix"}, "- for standard input cannot be given with --fix or --diff"},
      {{"--stdin-filename", "x.txt", "--diff", "-"}, "- for standard input cannot be given with --fix or --diff"},
      {{"--statistics", "--format=sarif", "a"}, "--statistics cannot be given with --format jsonl or sarif"},
  };
  // Gives @- a readable list, so its case cannot end in "cannot read" instead of the clash with
  // "-".
  files_["-"] = "";
  for (const auto& [args, error] : cases) {
    Options o;
    EXPECT_EQ(Parse(args, &o), error);
  }
}

TEST_F(OptionsTest, PathListsInEveryForm) {
  // Kept in order among the other PATHs; LF and CR LF, empty lines skipped.
  files_["lf"] = "a b.txt\n\nc/d\n";
  // The mark at the start must not become part of the name "e". The literal is split because 'e'
  // is a hex digit and would be taken into \xbf.
  files_["crlf"] = "\xef\xbb\xbf" "e\r\nf\r\n";
  // UTF-16 as PowerShell writes it: little-endian with a mark; 𠮷 needs a
  // surrogate pair.
  files_["utf16"] = "\xff\xfeg\0\r\0\n\0\x42\xd8\xb7\xdf.\0t\0\r\0\n\0"s;
  files_["utf16be"] = "\xfe\xff\0h"s;
  // The unit D842 is the first half of a surrogate pair, but an 'x' follows it, so the list cannot
  // be decoded.
  files_["broken16"] = "\xff\xfe\x42\xd8x\0"s;
  Options o;
  EXPECT_EQ(Parse({"first", "@lf", "@crlf", "@utf16", "@utf16be"}, &o), "");
  EXPECT_EQ(o.paths, (std::vector<std::string>{"first", "a b.txt", "c/d", "e", "f", "g",
                                               "\xf0\xa0\xae\xb7.t", "h"}));
  Options b;
  EXPECT_EQ(Parse({"@broken16"}, &b), "@broken16 is not valid UTF-16");
}

TEST_F(OptionsTest, EmptyListsAndStandardInput) {
  files_["empty"] = "";
  files_["blank"] = "\r\n\n";
  files_["-"] = "from stdin\n";
  Options o;
  // Lists that hold no path are a success with nothing to check, unlike a command line without any
  // PATH.
  EXPECT_EQ(Parse({"@empty", "@blank"}, &o), "");
  EXPECT_TRUE(o.paths.empty());
  Options s;
  // Only the first @- is read as a list; the one after "--" stays a path by that name.
  EXPECT_EQ(Parse({"a", "@-", "--", "@-"}, &s), "");
  EXPECT_EQ(s.paths, (std::vector<std::string>{"a", "from stdin", "@-"}));
  // A list is not read for --help, nor before the options are all known.
  Options h;
  EXPECT_EQ(Parse({"@missing", "--help"}, &h), "");
  Options u;
  EXPECT_EQ(Parse({"@missing", "--frob"}, &u), "unknown option '--frob'");
}

TEST_F(OptionsTest, NulSeparatedLists) {
  // As git ls-files -z writes: line ends, spaces, quotes and a mark are
  // parts of names; empty entries are skipped.
  files_["z"] = "a b\nc\0d\r\n\0\0\"q\".txt\0\xef\xbb\xbf\xe6\x97\xa5/e"s;
  const char* const flags[] = {"-0", "--null"};
  for (const char* flag : flags) {
    Options o;
    EXPECT_EQ(Parse({"@z", flag}, &o), "") << flag;  // -0 after the list still applies
    EXPECT_TRUE(o.null_separated);
    // The mark that a list of lines loses is kept here as part of the name, and the last entry
    // counts although no NUL ends it.
    EXPECT_EQ(o.paths, (std::vector<std::string>{"a b\nc", "d\r\n", "\"q\".txt",
                                                 "\xef\xbb\xbf\xe6\x97\xa5/e"}));
  }
  // Without -0 a NUL would cut a name short: the list is refused.
  Options lines;
  EXPECT_EQ(Parse({"x", "@z"}, &lines), "@z holds a NUL byte (give -0 for a NUL-separated list)");
  // The zero high bytes of UTF-16 letters are no fault; what is refused is the whole zero unit
  // between 'a' and 'b'.
  files_["u16nul"] = "\xff\xfe" "a\0\0\0b\0"s;
  Options u;
  EXPECT_EQ(Parse({"@u16nul"}, &u), "@u16nul holds a NUL byte (give -0 for a NUL-separated list)");
}

TEST(ReadListInput, ReadsInBlocksUpToTheLimit) {
  TempDir dir;
  const std::size_t most = std::size_t{1} << 20;
  std::string bytes(most, 'a');
  for (std::size_t i = 100; i < most; i += 1000) bytes[i] = '\n';
  // Two bytes and 2 MiB of NULs: far past the limit, so a success shows that reading stopped
  // early.
  std::string zeros = "a\n" + std::string(2 * most, '\0');
  struct Case {
    std::string content;
    ListForm form;
    bool ok;
    // Counts for refused lists too: with one byte over the limit, the first 1048576 bytes are
    // still handed back, without the "b".
    std::size_t kept;  // bytes read
  };
  const Case cases[] = {
      {bytes, ListForm::kLines, true, most},
      {bytes + "b", ListForm::kLines, false, most},
      {"", ListForm::kLines, true, 0},
      // A list of lines is read up to the block of its first NUL, which the
      // split refuses; UTF-16 and NUL-separated lists are read on.
      {zeros, ListForm::kLines, true, 16384},
      {zeros, ListForm::kNulSeparated, false, most},
      {"\xff\xfe" + zeros, ListForm::kLines, false, most},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / "list", c.content);
    int handle = OpenInput((dir / "list").c_str());
    ASSERT_GE(handle, 0);
    ListFile list = ReadListInput(handle, c.form, most);
    CloseInput(handle);
    EXPECT_EQ(list.ok, c.ok);
    EXPECT_EQ(list.bytes, c.content.substr(0, c.kept));
    EXPECT_EQ(list.reason, c.ok ? "" : "longer than 1 MiB");
  }
}

}  // namespace

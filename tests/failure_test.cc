// Hostile input and a hostile setting: scripts of any bytes, paths that play
// with the limits or with format directives, a script that goes away or
// cannot be read, and a console that goes away part way. Each case states
// the console, the report and the exit status it must give. Tests named
// Slow* are run under their own CTest label.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "run_tool.h"
#include "script_model.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;

std::string Echo(const std::vector<std::string>& args) {
  std::string echo = "argv[0]=scencheck\n";
  for (std::size_t i = 0; i < args.size(); ++i) {
    echo += "argv[" + std::to_string(i + 1) + "]=" + args[i] + "\n";
  }
  return echo;
}

ReportTexts Texts() {
  ReportTexts t;
  t.start_suffix = Sjis("：チェックします");
  t.fault_entry[static_cast<int>(Fault::kCommentFullWidth)] = Sjis("WORNING：'／' コメントが全角になっています");
  t.fault_entry[static_cast<int>(Fault::kBlankBeforeCommand)] = Sjis("ERROR：コマンドの前の行に空白行が存在しています");
  t.fault_entry[static_cast<int>(Fault::kCommandFullWidth)] = Sjis("ERROR：'＃' コマンド命令が全角になっています");
  t.fault_entry[static_cast<int>(Fault::kCommandNotAtStart)] = Sjis("ERROR：コマンド命令が行の先頭になっていません");
  t.record_suffix = Sjis("行目：");
  t.verdict_ok = Sjis("結果：ＯＫ！！！");
  t.verdict_errors = Sjis("結果：エラーが発生しています");
  return t;
}

// Random bytes drawn from alphabet, or from all 256 values if it is empty.
std::string RandomBytes(unsigned seed, std::size_t size, const std::string& alphabet = "") {
  std::mt19937 gen(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = alphabet.empty() ? static_cast<char>(gen() & 0xff) : alphabet[gen() % alphabet.size()];
  }
  return bytes;
}

std::string Without(std::string bytes, char gone, char instead) {
  for (char& c : bytes) {
    if (c == gone) c = instead;
  }
  return bytes;
}

// Scripts of hostile bytes, checked against the plain second reading in
// script_model: console, report and status must match it byte for byte.
struct BytesCase {
  std::string name;
  std::string script;
};

std::vector<BytesCase> BytesCases() {
  // The bytes the rules and the reader look at, so that random lines hit
  // every fault and every reading rule.
  const std::string kTelling = " \r\n\r\n#/\x81\x5e\x94\x1a\0x"s;
  return {
      {"nul_bytes", std::string(3000, '\0')},
      {"nul_line_is_blank", "\0\0\0\r\n#go\r\n"s},
      {"random_binary", RandomBytes(1, 100000)},
      {"random_binary_without_eof_mark", Without(RandomBytes(2, 100000), '\x1a', '\x1b')},
      {"random_telling_bytes", Without(RandomBytes(3, 20000, kTelling), '\x1a', ' ')},
      {"random_telling_bytes_with_eof_mark", RandomBytes(4, 20000, kTelling)},
      {"format_directives_in_lines", "%s%n%x\r\n\x81\x5e%s%n%x\r\n  #%n%x%s\r\n\r\n#%s%n\r\n"},
      {"only_carriage_returns", std::string(2100, '\r')},
      {"lead_byte_as_last_byte", "#a\r\n\x81"},
      {"eof_mark_as_first_byte", "\x1a#a\r\n"},
  };
}

void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class HostileBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(HostileBytesTest, MatchesThePlainReading) {
  const BytesCase& c = GetParam();
  TempDir dir;
  WriteBytes(dir / "s.txt", c.script);
  RunResult result = RunScencheck(dir.path(), {"s.txt"});
  ScriptModel model = ModelScript(c.script);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, Echo({"s.txt"}) + "s.txt\n" + ModelEcho(model));
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ReadBytes(dir / "s_check.txt"), ModelReport("s.txt", model, Texts()));
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"s.txt", "s_check.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostileBytesTest, testing::ValuesIn(BytesCases()),
                         [](const testing::TestParamInfo<BytesCase>& p) { return p.param.name; });

// Pins the plain reading itself on two cases, in literal bytes.
TEST(HostileBytes, NulBytesAreBlankPieces) {
  TempDir dir;
  WriteBytes(dir / "z.txt", std::string(2050, '\0') + "\r\n#go");
  RunResult result = RunScencheck(dir.path(), {"z.txt"});
  EXPECT_EQ(result.status, 0);
  // Pieces of 1022, 1022 and 6 bytes, each echoed up to its first zero.
  EXPECT_EQ(result.console, Echo({"z.txt"}) + "z.txt\n\n\n\n#go\n");
  EXPECT_EQ(ReadBytes(dir / "z_check.txt"),
            ReportBytes("z.txt：チェックします\n" + kBlankError + "4行目：#go\n" + kErrorVerdict));
}

TEST(HostileBytes, FormatDirectivesStayText) {
  TempDir dir;
  WriteBytes(dir / "%s%n%x.txt", Sjis("%d\r\n／%s%n\r\n  #%x%n\r\n"));
  RunResult result = RunScencheck(dir.path(), {"%s%n%x.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console,
            Sjis(Echo({"%s%n%x.txt"}) + "%s%n%x.txt\n%d\n\n／%s%n\n\n  #%x%n\n\n"));
  EXPECT_EQ(ReadBytes(dir / "%s%n%x_check.txt"),
            ReportBytes("%s%n%x.txt：チェックします\n" + kFullWidthComment + "2行目：／%s%n\n\n" +
                        kNotAtStart + "3行目：  #%x%n\n\n" + kErrorVerdict));
}

// Paths and file-system states. Names here are ASCII, written as they are.
const std::string kDir200(200, 'd');

TEST(HostilePaths, FormatDirectivesInDirectoryAndName) {
  TempDir dir;
  MakeDirectory(dir / "%n%x");
  WriteBytes(dir / "%n%x/%s.%n", "#a\r\n");
  RunResult result = RunScencheck(dir.path(), {"%n%x/%s.%n"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, Echo({"%n%x/%s.%n"}) + "%n%x/%s.%n\n#a\n\n");
  EXPECT_EQ(ReadBytes(dir / "%n%x/%s_check.txt"),
            ReportBytes("%n%x/%s.%n：チェックします\n" + kOkVerdict));
}

TEST(HostilePaths, ReportOf259BytesForALongerScriptPath) {
  // The extension does not count: a 349-byte script path, a 259-byte report.
  TempDir dir;
  MakeDirectory(dir / kDir200);
  const std::string script = kDir200 + "/" + std::string(48, 'e') + "." + std::string(100, 'x');
  const std::string report = kDir200 + "/" + std::string(48, 'e') + "_check.txt";
  ASSERT_EQ(report.size(), 259u);
  WriteBytes(dir / script, "x\r\n");
  RunResult result = RunScencheck(dir.path(), {script});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, Echo({script}) + script + "\nx\n\n");
  EXPECT_EQ(ReadBytes(dir / report), ReportBytes(script + "：チェックします\n" + kOkVerdict));
}

TEST(HostilePaths, ReportOf260BytesLeavesAnOldFileAlone) {
  // Linux allows the 260-byte path, so an old file can stand there.
  TempDir dir;
  MakeDirectory(dir / kDir200);
  const std::string script = kDir200 + "/" + std::string(49, 'e') + ".txt";
  const std::string report = kDir200 + "/" + std::string(49, 'e') + "_check.txt";
  ASSERT_EQ(report.size(), 260u);
  WriteBytes(dir / script, "#a\r\n");
  WriteBytes(dir / report, "old\r\n");
  RunResult result = RunScencheck(dir.path(), {script});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, Echo({script}) + "ERROR:CheckFilePath\n");
  EXPECT_EQ(ReadBytes(dir / report), "old\r\n");
  EXPECT_EQ(Entries(dir / kDir200),
            (std::set<std::string>{std::string(49, 'e') + ".txt", std::string(49, 'e') + "_check.txt"}));
}

TEST(HostilePaths, ArgumentEchoIsCutButThePathIsNot) {
  // The argument's echo line is formatted into 1024 bytes; the path's echo
  // and the start entry carry the whole path.
  TempDir dir;
  const std::string script = "x." + std::string(3000, 'y');
  RunResult result = RunScencheck(dir.path(), {script});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, ("argv[0]=scencheck\nargv[1]=" + script).substr(0, 18 + 1023) +
                                "\n" + script + "\n" + kOpenFailed);
  EXPECT_EQ(ReadBytes(dir / "x_check.txt"), ReportBytes(script + "：チェックします\n"));
}

TEST(HostilePaths, ScriptInAMissingDirectory) {
  TempDir dir;
  RunResult result = RunScencheck(dir.path(), {"gone/ev01.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console,
            Echo({"gone/ev01.txt"}) + "gone/ev01.txt\n" + kOpenFailed + "ERROR:WriteCheck()\n");
  EXPECT_TRUE(Entries(dir.path()).empty());
}

TEST(HostilePaths, ScriptDeletedBetweenRuns) {
  TempDir dir;
  WriteBytes(dir / "ev01.txt", "\r\n#a\r\n");
  RunResult first = RunScencheck(dir.path(), {"ev01.txt"});
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(unlink((dir / "ev01.txt").c_str()), 0);
  RunResult second = RunScencheck(dir.path(), {"ev01.txt"});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.console, Echo({"ev01.txt"}) + "ev01.txt\n" + kOpenFailed);
  EXPECT_EQ(ReadBytes(dir / "ev01_check.txt"), ReportBytes("ev01.txt：チェックします\n"));
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"ev01_check.txt"}));
}

TEST(HostilePaths, ScriptThatFailsToRead) {
  // /proc/self/mem opens, but reading at offset 0 fails: a read error for
  // root as for anybody.
  TempDir dir;
  ASSERT_EQ(symlink("/proc/self/mem", (dir / "mem.txt").c_str()), 0);
  RunResult result = RunScencheck(dir.path(), {"mem.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, Echo({"mem.txt"}) + "mem.txt\nERROR:fgets()\nERROR:ReadSce()\n");
  EXPECT_EQ(ReadBytes(dir / "mem_check.txt"), ReportBytes("mem.txt：チェックします\n"));
}

TEST(HostileConsole, ReaderThatTakesOneLineAndGoes) {
  // scencheck big.txt | head -1: the console is far larger than the pipe,
  // so later writes fail; the report is still complete.
  std::string script;
  for (int i = 0; i < 30000; ++i) script += "line\r\n";
  script += "\r\n#bg\r\n";
  TempDir dir;
  WriteBytes(dir / "big.txt", script);
  RunResult result = RunScencheck(dir.path(), {"big.txt"}, Stdout::kFirstLine);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, "argv[0]=scencheck\n");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ReadBytes(dir / "big_check.txt"),
            ReportBytes("big.txt：チェックします\n" + kBlankError + "30002行目：#bg\n\n" +
                        kErrorVerdict));
}

TEST(HostileConsole, NoStandardOutputAtAll) {
  // With descriptor 1 closed, the next file opened lands on it: here the
  // script, which must stay as it is ...
  const std::string script = "\r\n#a\r\nline\r\n";
  TempDir dir;
  WriteBytes(dir / "s.txt", script);
  RunResult result = RunScencheck(dir.path(), {"s.txt"}, Stdout::kNotOpen);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ReadBytes(dir / "s.txt"), script);
  EXPECT_EQ(ReadBytes(dir / "s_check.txt"), ModelReport("s.txt", ModelScript(script), Texts()));

  // ... and, when there is no script, the report, which must receive no
  // console bytes.
  RunResult missing = RunScencheck(dir.path(), {"none.txt"}, Stdout::kNotOpen);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "");
  EXPECT_EQ(ReadBytes(dir / "none_check.txt"), ReportBytes("none.txt：チェックします\n"));
}

// A script of about 1 GiB that is one line without a line end: zero bytes,
// held sparse so that the disk is spared, then a command. The line is read
// in pieces, each echoed up to its first zero, and memory stays flat.
TEST(SlowHostileBytes, OneGibibyteLineWithoutLineEnd) {
  constexpr long kPieces = (1L << 30) / 1022;  // 1050628 pieces of 1022 bytes
  TempDir dir;
  {
    int fd = open((dir / "huge.txt").c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kPieces * 1022), 0);
    ASSERT_EQ(pwrite(fd, "#end", 4, kPieces * 1022), 4);
    ASSERT_EQ(close(fd), 0);
  }
  WriteBytes(dir / "small.txt", "#end");
  RunResult small = RunScencheck(dir.path(), {"small.txt"});

  RunResult result = RunScencheck(dir.path(), {"huge.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, Echo({"huge.txt"}) + "huge.txt\n" + std::string(kPieces, '\n') + "#end\n");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ReadBytes(dir / "huge_check.txt"),
            ReportBytes("huge.txt：チェックします\n" + kBlankError + std::to_string(kPieces + 1) +
                        "行目：#end\n" + kErrorVerdict));
  // Flat: a GiB of script costs no more memory than four bytes do, give or
  // take a few pages.
  RecordProperty("peak_rss_kib", std::to_string(result.peak_rss_kib));
  RecordProperty("small_peak_rss_kib", std::to_string(small.peak_rss_kib));
  EXPECT_LT(result.peak_rss_kib, small.peak_rss_kib + 4096)
      << "peak " << result.peak_rss_kib << " KiB, small script " << small.peak_rss_kib << " KiB";
}

}  // namespace

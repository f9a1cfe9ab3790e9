// Hostile input and a hostile setting: scripts of any bytes, paths that play
// with the limits or with format directives, a script that goes away or
// cannot be read, and a console that goes away part way. Each case states
// the console, the report and the exit status it must give.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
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
  EXPECT_EQ(result.console, EchoLines({"s.txt"}) + "s.txt\n" + ModelEcho(model));
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ReadBytes(dir / "s_check.txt"), ModelReport("s.txt", model, ExpectedReportTexts()));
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
  EXPECT_EQ(result.console, EchoLines({"z.txt"}) + "z.txt\n\n\n\n#go\n");
  EXPECT_EQ(ReadBytes(dir / "z_check.txt"),
            ReportBytes("z.txt：チェックします\n" + kBlankError + "4行目：#go\n" + kErrorVerdict));
}

TEST(HostileBytes, FormatDirectivesStayText) {
  TempDir dir;
  WriteBytes(dir / "%s%n%x.txt", Sjis("%d\r\n／%s%n\r\n  #%x%n\r\n"));
  RunResult result = RunScencheck(dir.path(), {"%s%n%x.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console,
            Sjis(EchoLines({"%s%n%x.txt"}) + "%s%n%x.txt\n%d\n\n／%s%n\n\n  #%x%n\n\n"));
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
  EXPECT_EQ(result.console, EchoLines({"%n%x/%s.%n"}) + "%n%x/%s.%n\n#a\n\n");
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
  EXPECT_EQ(result.console, EchoLines({script}) + script + "\nx\n\n");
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
  EXPECT_EQ(result.console, EchoLines({script}) + "ERROR:CheckFilePath\n");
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
            EchoLines({"gone/ev01.txt"}) + "gone/ev01.txt\n" + kOpenFailed + "ERROR:WriteCheck()\n");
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
  EXPECT_EQ(second.console, EchoLines({"ev01.txt"}) + "ev01.txt\n" + kOpenFailed);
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
  EXPECT_EQ(result.console, EchoLines({"mem.txt"}) + "mem.txt\nERROR:fgets()\nERROR:ReadSce()\n");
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
  EXPECT_EQ(result.console, EchoLines({}));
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
  EXPECT_EQ(ReadBytes(dir / "s_check.txt"), ModelReport("s.txt", ModelScript(script), ExpectedReportTexts()));

  // ... and, when there is no script, the report, which must receive no
  // console bytes.
  RunResult missing = RunScencheck(dir.path(), {"none.txt"}, Stdout::kNotOpen);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "");
  EXPECT_EQ(ReadBytes(dir / "none_check.txt"), ReportBytes("none.txt：チェックします\n"));
}

// What stands at a path: "absent", "fifo", "link", "directory", or the
// bytes of the file there.
std::string Describe(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "absent";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISDIR(st.st_mode)) return "directory";
  return ReadBytes(path);
}

// Whether report is made of whole entries, in order, some perhaps missing.
// Sets *kept to how many are there.
bool IsWholeEntries(const std::string& report, const std::vector<std::string>& entries,
                    std::size_t* kept) {
  std::size_t at = 0;
  *kept = 0;
  for (const std::string& entry : entries) {
    if (report.compare(at, entry.size(), entry) == 0) {
      at += entry.size();
      ++*kept;
    }
  }
  return at == report.size();
}

// Runs as user 65534 in dir, a folder that user cannot write, and waits at
// most 20 seconds for the end: a run that hangs fails.
RunResult RunAsNobody(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.wrapper = AsNobody();
  options.tool_dir = NobodysToolDir();
  EXPECT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ToolRun run(dir.path(), args, options);
  if (!WaitUntil([&] { return run.Ended(); })) {
    ADD_FAILURE() << "the run hangs";
    return RunResult();  // and the run is killed
  }
  return run.Finish();
}

const std::string kScriptWithFault = "\r\n#a\r\n";
const std::string kEchoOfFault = EchoLines({"s.txt"}) + "s.txt\n\n\n#a\n\n";

std::string ReportOfFault() {
  return ReportBytes("s.txt：チェックします\n" + kBlankError + "2行目：#a\n\n" + kErrorVerdict);
}

// What stands at the report's path, in a folder the run may not write, so
// that its delete is refused. `other` is a folder anybody may write: a
// link that were followed could write or make a file there.
struct UnwritableFolderCase {
  const char* name;
  std::function<void(const TempDir& dir, const TempDir& other)> put;
  int status;
  const char* watched;   // a path under dir ("dir/...") or other ("other/...")
  std::string watched_is;  // Describe() of it afterwards
};

void OldReportOfNobody(const TempDir& dir) {
  WriteBytes(dir / "s_check.txt", "old\r\n");
  EXPECT_EQ(chown((dir / "s_check.txt").c_str(), 65534, 65534), 0);
}

std::vector<UnwritableFolderCase> UnwritableFolderCases() {
  return {
      {"fifo",
       [](const TempDir& dir, const TempDir&) {
         EXPECT_EQ(mkfifo((dir / "s_check.txt").c_str(), 0666), 0);
         EXPECT_EQ(chmod((dir / "s_check.txt").c_str(), 0666), 0);  // whatever the umask
       },
       1, "dir/s_check.txt", "fifo"},
      {"link_to_a_file",
       [](const TempDir& dir, const TempDir& other) {
         WriteBytes(other / "theirs", "theirs\r\n");
         EXPECT_EQ(chown((other / "theirs").c_str(), 65534, 65534), 0);
         EXPECT_EQ(symlink((other / "theirs").c_str(), (dir / "s_check.txt").c_str()), 0);
       },
       1, "other/theirs", "theirs\r\n"},
      {"dangling_link",
       [](const TempDir& dir, const TempDir& other) {
         EXPECT_EQ(symlink((other / "made").c_str(), (dir / "s_check.txt").c_str()), 0);
       },
       1, "other/made", "absent"},
      // Emptied first, so that no old fault reads as current.
      {"undeletable_writable_report",
       [](const TempDir& dir, const TempDir&) { OldReportOfNobody(dir); }, 0, "dir/s_check.txt",
       ReportOfFault()},
      // Emptying it would empty its other name too.
      {"undeletable_report_with_a_second_name",
       [](const TempDir& dir, const TempDir& other) {
         OldReportOfNobody(dir);
         EXPECT_EQ(link((dir / "s_check.txt").c_str(), (other / "alias").c_str()), 0);
       },
       1, "other/alias", "old\r\n"},
  };
}

void PrintTo(const UnwritableFolderCase& c, std::ostream* os) { *os << c.name; }

class UnwritableFolderTest : public testing::TestWithParam<UnwritableFolderCase> {};

TEST_P(UnwritableFolderTest, ReportPathThatCannotBeCleared) {
  const UnwritableFolderCase& c = GetParam();
  if (AsNobody().empty()) GTEST_SKIP() << WhyNotAsNobody();
  TempDir dir;
  TempDir other;
  ASSERT_EQ(chmod(other.path().c_str(), 0777), 0);
  WriteBytes(dir / "s.txt", kScriptWithFault);
  c.put(dir, other);

  RunResult result = RunAsNobody(dir, {"s.txt"});

  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.console, kEchoOfFault + (c.status == 0 ? "" : "ERROR:WriteCheck()\n"));
  const std::string watched = c.watched;
  const std::string folder = watched.substr(0, watched.find('/'));
  const std::string name = watched.substr(watched.find('/') + 1);
  EXPECT_EQ(Describe((folder == "dir" ? dir : other) / name), c.watched_is);
}

INSTANTIATE_TEST_SUITE_P(
    AtTheReportPath, UnwritableFolderTest, testing::ValuesIn(UnwritableFolderCases()),
    [](const testing::TestParamInfo<UnwritableFolderCase>& p) { return p.param.name; });

// The report's path changes under a long run, a script of 200000 faults:
// the report is swapped for a link to another folder's file, or the
// script's folder for a new one. No later entry goes anywhere.
TEST(HostileReport, SwappedWhileALongRunGoesOn) {
  std::string script;
  for (int i = 0; i < 200000; ++i) script += "\x81\x94x\r\n";  // ＃x
  const std::vector<std::string> entries =
      ModelReportEntries("d/s.txt", ModelScript(script), ExpectedReportTexts());
  for (bool swap_folder : {false, true}) {
    SCOPED_TRACE(swap_folder ? "folder replaced" : "report replaced by a link");
    TempDir dir;
    MakeDirectory(dir / "d");
    MakeDirectory(dir / "elsewhere");
    WriteBytes(dir / "elsewhere/theirs", "theirs\r\n");
    WriteBytes(dir / "d/s.txt", script);
    ToolRun run(dir.path(), {"d/s.txt"});
    ASSERT_TRUE(WaitUntil([&] {
      struct stat st;
      return stat((dir / "d/s_check.txt").c_str(), &st) == 0 && st.st_size > 64 * 1024;
    }));
    if (swap_folder) {
      ASSERT_EQ(rename((dir / "d").c_str(), (dir / "d.old").c_str()), 0);
      MakeDirectory(dir / "d");
    } else {
      ASSERT_EQ(symlink("../elsewhere/theirs", (dir / "d/link").c_str()), 0);
      ASSERT_EQ(rename((dir / "d/link").c_str(), (dir / "d/s_check.txt").c_str()), 0);
    }
    ASSERT_FALSE(run.Ended()) << "the run ended before the swap; make the script longer";

    RunResult result = run.Finish();

    EXPECT_EQ(result.status, 1);
    const std::string last = "ERROR:WriteCheck()\n";
    EXPECT_EQ(result.console.substr(result.console.size() - last.size()), last);
    EXPECT_EQ(Describe(dir / "elsewhere/theirs"), "theirs\r\n");
    if (swap_folder) {
      EXPECT_TRUE(Entries(dir / "d").empty()) << "a report was made in the new folder";
      // What went in before the swap is the report's start, in whole entries.
      std::size_t kept = 0;
      std::string before = ReadBytes(dir / "d.old/s_check.txt");
      EXPECT_TRUE(IsWholeEntries(before, entries, &kept));
      std::string start;
      for (std::size_t i = 0; i < kept; ++i) start += entries[i];
      EXPECT_TRUE(before == start) << "entries missing before the swap";
    } else {
      EXPECT_EQ(Describe(dir / "d/s_check.txt"), "link");
    }
  }
}

// Twenty pairs of runs whose reports are one file, started together and
// left to overlap as they will: of two that overlap at most one passes,
// with a report of its own entries alone.
TEST(HostileReport, TwentyOverlappingPairs) {
  std::string script_txt;
  std::string script_ks;
  for (int i = 0; i < 3000; ++i) {
    script_txt += "\r\n#txt\r\n";
    script_ks += "\x81\x94ks\r\n";
  }
  const std::string report_txt = ModelReport("s.txt", ModelScript(script_txt), ExpectedReportTexts());
  const std::string report_ks = ModelReport("s.ks", ModelScript(script_ks), ExpectedReportTexts());
  int passed_pairs = 0;
  for (int pair = 0; pair < 20; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    TempDir dir;
    WriteBytes(dir / "s.txt", script_txt);
    WriteBytes(dir / "s.ks", script_ks);
    ToolRun a(dir.path(), {"s.txt"});
    ToolRun b(dir.path(), {"s.ks"});
    RunResult ra = a.Finish();
    RunResult rb = b.Finish();
    const std::string last = "ERROR:WriteCheck()\n";
    for (const RunResult* r : {&ra, &rb}) {
      if (r->status != 0) {
        EXPECT_EQ(r->status, 1);
        EXPECT_EQ(r->console.substr(r->console.size() - last.size()), last);
      }
    }
    const std::string report = ReadBytes(dir / "s_check.txt");
    if (ra.status == 0 && rb.status == 0) {
      // On a busy machine one run may end before the other starts: then
      // both pass, and the report is the later one's, whole.
      EXPECT_TRUE(report == report_txt || report == report_ks) << "both passed, the report mixed";
    } else if (ra.status == 0) {
      EXPECT_TRUE(report == report_txt) << "not run A's report alone";
    } else if (rb.status == 0) {
      EXPECT_TRUE(report == report_ks) << "not run B's report alone";
    }
    passed_pairs += (ra.status == 0 || rb.status == 0) ? 1 : 0;
  }
  RecordProperty("pairs_with_one_run_passed", passed_pairs);
}

// The report's file system fills part way, or the file-size limit is met:
// the entry that does not fit is taken back whole, and the report holds
// whole entries only. Each fault line is 1000 bytes, so that a fault and
// its line record are about 1 KiB.
void ExpectWholeEntriesWhenFull(const TempDir& dir, RunOptions options) {
  std::string script;
  for (int i = 0; i < 40; ++i) script += "\x81\x94" + std::string(998, 'x') + "\r\n";
  WriteBytes(dir / "s.txt", script);
  options.out = Stdout::kPipe;  // a size limit would cut a console file too
  RunResult result = RunScencheck(dir.path(), {"s.txt"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, EchoLines({"s.txt"}) + "s.txt\n" + ModelEcho(ModelScript(script)) +
                                "ERROR:WriteCheck()\n");
  const std::vector<std::string> entries =
      ModelReportEntries("s.txt", ModelScript(script), ExpectedReportTexts());
  std::size_t kept = 0;
  EXPECT_TRUE(IsWholeEntries(ReadBytes(dir / "s_check.txt"), entries, &kept))
      << "the report ends in part of an entry";
  EXPECT_GT(kept, 2u);
  EXPECT_LT(kept, entries.size());
}

TEST(HostileReport, FullDiskLeavesWholeEntries) {
  TempDir dir;
  // The script takes 40 KiB of the 64; the report finds 24.
  if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here: " << std::strerror(errno);
  }
  ExpectWholeEntriesWhenFull(dir, RunOptions());
  EXPECT_EQ(umount2(dir.path().c_str(), MNT_DETACH), 0);
}

TEST(HostileReport, FileSizeLimitLeavesWholeEntries) {
  TempDir dir;
  RunOptions options;
  options.wrapper = {"prlimit", "--fsize=20000"};
  ExpectWholeEntriesWhenFull(dir, options);
}

// A parent that makes the pipe non-blocking and reads it late: the tool
// waits until the pipe takes more, and the console is whole.
TEST(HostileConsole, NonBlockingPipeReadLate) {
  std::string script;
  for (int i = 0; i < 30000; ++i) script += "line " + std::to_string(i) + "\r\n";
  TempDir dir;
  WriteBytes(dir / "big.txt", script);
  RunResult result = RunScencheck(dir.path(), {"big.txt"}, Stdout::kLateReader);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.console == EchoLines({"big.txt"}) + "big.txt\n" + ModelEcho(ModelScript(script)))
      << "console of " << result.console.size() << " bytes";
}

// Standard output and the script are one file, but not a regular one:
// `scencheck /dev/null >/dev/null`, the script named through a link so that
// the report is not made in /dev. The run goes as any other.
TEST(HostileConsole, DeviceAsScriptAndConsole) {
  TempDir dir;
  ASSERT_EQ(symlink("/dev/null", (dir / "n.txt").c_str()), 0);
  RunOptions options;
  options.out = Stdout::kAppendToFile;
  options.out_file = "n.txt";
  RunResult result = RunScencheck(dir.path(), {"n.txt"}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadBytes(dir / "n_check.txt"), ReportBytes("n.txt：チェックします\n" + kOkVerdict));
}

// Names as Linux holds them, in UTF-8 or Shift-JIS bytes: the report goes
// beside the script, named after it; a report made under an older name
// stays where it is.
struct NameCase {
  const char* name;
  std::string folder;  // made first, or ""
  std::string script;
  std::string report;
  // What an older walk took for the report (another script's, for v1.0あ),
  // in the top folder; it must stay as it is.
  std::string old_report;
};

std::vector<NameCase> NameCases() {
  return {
      {"utf8_name", "", "あ.txt", "あ_check.txt", "あ.txt_check.txt"},
      {"utf8_folder_without_extension", "v1.0あ", "v1.0あ/scene", "v1.0あ/scene_check.txt",
       "v1_check.txt"},
      {"shift_jis_5c_second_bytes", Sjis("表.d"), Sjis("表.d/ソ.txt"), Sjis("表.d/ソ_check.txt"),
       Sjis("表_check.txt")},
  };
}

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameTest, ReportBesideTheScript) {
  const NameCase& c = GetParam();
  TempDir dir;
  if (!c.folder.empty()) MakeDirectory(dir / c.folder);
  WriteBytes(dir / c.script, "#a\r\n");
  WriteBytes(dir / c.old_report, "old\r\n");

  RunResult result = RunScencheck(dir.path(), {c.script});

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadBytes(dir / c.report), c.script + Sjis("：チェックします") + "\r\n" +
                                           ReportBytes(kOkVerdict));
  EXPECT_EQ(ReadBytes(dir / c.old_report), "old\r\n");
  std::set<std::string> top = {c.old_report};
  top.insert(c.folder.empty() ? c.script : c.folder);
  top.insert(c.folder.empty() ? c.report : c.folder);
  EXPECT_EQ(Entries(dir.path()), top);
}

INSTANTIATE_TEST_SUITE_P(Paths, NameTest, testing::ValuesIn(NameCases()),
                         [](const testing::TestParamInfo<NameCase>& p) { return p.param.name; });

}  // namespace

/*
 * Runs whole outputs through the writers that MakeOutputWriter returns and checks the text they
 * leave. A writer appends to two strings, one for the output stream and one for what a person
 * watching reads, and is driven in the order Head, Put for each record, Summary, Tail. The first
 * tests compare the formats on the same two records; the later ones check how SARIF and GitHub
 * output name a script and how SARIF results are recognised again.
 */
#include "output_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "file_uri.h"
#include "json_output.h"
#include "output_files.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// Both strings are filled through pointers held by the writer, so they must outlive it.
struct Written {
  std::string lines;
  std::string watched;
};

// Fixed counts that do not follow from the records put: two findings here, one fault record in
// Write. The summary has to print what it is given and not count for itself.
Totals SomeTotals() {
  Totals t;
  t.checked = 2;
  t.with_findings = 1;
  t.findings = 2;
  t.mended_scripts = 1;
  t.mended_faults = 1;
  return t;
}

// A whole run's output in the format: head, two records, summary, tail.
Written Write(OutputFormat format, bool mend_summary) {
  Written out;
  // The flag picks the mend summary over the plain one, and "9.9" is the tool version that the
  // SARIF test looks for.
  std::unique_ptr<OutputWriter> writer = MakeOutputWriter(format, {&out.lines, &out.watched, mend_summary, "9.9"});
  writer->Head();
  writer->Put(Record{RecordKind::kFault, "d/a.txt", 3, Level::kError, "SC3", "x", 1, 2});
  // No columns are given, so the expected lines for this record have none: "d/b.txt:4:" beside
  // "d/a.txt:3:1:".
  writer->Put(Record{RecordKind::kMended, "d/b.txt", 4, Level::kNote, kCodeMended, "m"});
  writer->Summary(SomeTotals());
  writer->Tail();
  return out;
}

TEST(OutputWriter, HumanFormatsLineByLineTheSummaryLast) {
  for (bool mend : {false, true}) {
    std::string summary = mend ? FormatMendSummary(SomeTotals()) : FormatSummary(SomeTotals());
    Written gnu = Write(OutputFormat::kGnu, mend);
    EXPECT_EQ(gnu.lines, "d/a.txt:3:1: error: x [SC3]\nd/b.txt:4: mended: m [SC-MENDED]\n" + summary);
    Written msvc = Write(OutputFormat::kMsvc, mend);
    EXPECT_EQ(msvc.lines, "d/a.txt(3,1): error SC3: x\nd/b.txt(4): mended SC-MENDED: m\n" + summary);
    Written github = Write(OutputFormat::kGithub, mend);
    EXPECT_EQ(github.lines, "::error file=d/a.txt,line=3,col=1,endColumn=2,title=SC3 FullWidthCommandMark::x\n"
              "::notice file=d/b.txt,line=4,title=SC-MENDED Mended::mended: m\n" + summary);
    // The joined text is empty only if none of the three wrote to the watcher's string.
    EXPECT_EQ(gnu.watched + msvc.watched + github.watched, "");
  }
}

TEST(OutputWriter, JsonLinesTheCountsLast) {
  Written json = Write(OutputFormat::kJson, false);
  std::istringstream in(json.lines);
  std::vector<Json> lines;
  // The parser throws on anything but one complete JSON value, so each line has to stand by
  // itself.
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["kind"], "fault");
  EXPECT_EQ(lines[1]["kind"], "mended");
  EXPECT_EQ(lines[2]["kind"], "summary");
  // The mend count is present although the writer was made without the mend summary.
  EXPECT_EQ(lines[2]["mendedFaults"], 1);
  EXPECT_EQ(json.watched, "");
}

// The log alone on the stream, whole; the summary line where a person
// watching the run reads it.
TEST(OutputWriter, SarifLogWholeTheSummaryBeside) {
  Written sarif = Write(OutputFormat::kSarif, true);
  // Parsing the stream as one value would fail if the summary line stood before or after the log.
  Json log = Json::parse(sarif.lines);
  const Json& run = log["runs"][0];
  EXPECT_EQ(run["tool"]["driver"]["version"], "9.9");
  ASSERT_EQ(run["results"].size(), 2u);
  EXPECT_EQ(run["results"][1]["ruleId"], kCodeMended);
  EXPECT_EQ(sarif.watched, FormatMendSummary(SomeTotals()));
}

}  // namespace

namespace {

// The records' paths as typed, written by a writer of the format.
std::string WritePaths(OutputFormat format, const std::vector<std::string>& paths) {
  Written out;
  std::unique_ptr<OutputWriter> writer = MakeOutputWriter(format, {&out.lines, &out.watched, false, "9.9"});
  writer->Head();
  for (const std::string& path : paths) writer->Put(Record{RecordKind::kFault, path, 1, Level::kError, "SC3", "x", 1, 2});
  writer->Summary(SomeTotals());
  writer->Tail();
  return out.lines;
}

// GitHub's annotations and SARIF's results name a script by one path: the
// same steps, '/' between them, relative to the run's folder.
TEST(OutputWriter, GithubAndSarifShareTheirPaths) {
  std::string folder;
  ASSERT_TRUE(CurrentFolder(&folder));
  // The absolute path is typed with the platform's own separator, while the expected one has '/'
  // everywhere.
  const std::string slash = kNativePathStyle == PathStyle::kWindows ? "\\" : "/";
  struct Case {
    std::string typed;
    std::string placed;
  } cases[] = {
      {"./scenario/a.txt", "scenario/a.txt"},
      {"scenario//a.txt", "scenario/a.txt"},
      {"./x/../y/a.txt", "y/a.txt"},
      {folder + slash + "scenario" + slash + "a.txt", "scenario/a.txt"},
  };
  for (const Case& c : cases) {
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(WritePaths(OutputFormat::kGithub, {c.typed}).rfind("::error file=" + c.placed + ",line=1,", 0), 0u)
        << c.typed;
    Json log = Json::parse(WritePaths(OutputFormat::kSarif, {c.typed}));
    EXPECT_EQ(log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"],
              Json({{"uri", c.placed}, {"uriBaseId", "%SRCROOT%"}}))
        << c.typed;
  }
}

// The fingerprint follows the rule's place among its file's results, not
// the line: the same on the next run, and when lines move.
TEST(OutputWriter, SarifFingerprintsStayAcrossRuns) {
  // Gives one fingerprint per result, in the order of the records. Summary is not called; the log
  // is complete after Head, the records and Tail.
  auto fingerprints = [](std::vector<Record> records) {
    Written out;
    std::unique_ptr<OutputWriter> writer = MakeOutputWriter(OutputFormat::kSarif, {&out.lines, &out.watched});
    writer->Head();
    for (const Record& record : records) writer->Put(record);
    writer->Tail();
    std::vector<std::string> got;
    const Json log = Json::parse(out.lines);  // held: a range over a temporary's member would dangle
    for (const Json& result : log["runs"][0]["results"]) {
      got.push_back(result["partialFingerprints"][kFingerprintKey]);
    }
    return got;
  };
  auto fault = [](const char* path, unsigned long long line, const char* code) {
    return Record{RecordKind::kFault, path, line, Level::kError, code, "x"};
  };
  std::vector<std::string> first = fingerprints({fault("a.txt", 3, "SC3"), fault("a.txt", 9, "SC3"),
                                                 fault("a.txt", 12, "SC4"), fault("b.txt", 3, "SC3")});
  // Every line number differs from the first run, and the SC4 fault now lies above both SC3
  // faults. "./b.txt" must count as the same file as "b.txt".
  std::vector<std::string> moved = fingerprints({fault("a.txt", 5, "SC3"), fault("a.txt", 11, "SC3"),
                                                 fault("a.txt", 2, "SC4"), fault("./b.txt", 7, "SC3")});
  EXPECT_EQ(first, moved);
  // Stability alone would allow one fixed value, so all six pairs must differ too: the two SC3
  // faults in a.txt by their place, the others by rule or file.
  for (std::size_t i = 0; i < first.size(); ++i) {
    for (std::size_t j = i + 1; j < first.size(); ++j) EXPECT_NE(first[i], first[j]) << i << " " << j;
  }
}

}  // namespace

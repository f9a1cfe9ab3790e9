#include "output_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

struct Written {
  std::string lines;
  std::string watched;
};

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
  std::unique_ptr<OutputWriter> writer = MakeOutputWriter(format, {&out.lines, &out.watched, mend_summary, "9.9"});
  writer->Head();
  writer->Put(Record{RecordKind::kFault, "d/a.txt", 3, Level::kError, "SC3", "x", 1, 2});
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
    EXPECT_EQ(github.lines, "::error file=d/a.txt,line=3::x\n::notice file=d/b.txt,line=4::mended: m\n" + summary);
    EXPECT_EQ(gnu.watched + msvc.watched + github.watched, "");
  }
}

TEST(OutputWriter, JsonLinesTheCountsLast) {
  Written json = Write(OutputFormat::kJson, false);
  std::istringstream in(json.lines);
  std::vector<Json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["kind"], "fault");
  EXPECT_EQ(lines[1]["kind"], "mended");
  EXPECT_EQ(lines[2]["kind"], "summary");
  EXPECT_EQ(lines[2]["mendedFaults"], 1);
  EXPECT_EQ(json.watched, "");
}

// The log alone on the stream, whole; the summary line where a person
// watching the run reads it.
TEST(OutputWriter, SarifLogWholeTheSummaryBeside) {
  Written sarif = Write(OutputFormat::kSarif, true);
  Json log = Json::parse(sarif.lines);
  const Json& run = log["runs"][0];
  EXPECT_EQ(run["tool"]["driver"]["version"], "9.9");
  ASSERT_EQ(run["results"].size(), 2u);
  EXPECT_EQ(run["results"][1]["ruleId"], kCodeMended);
  EXPECT_EQ(sarif.watched, FormatMendSummary(SomeTotals()));
}

}  // namespace

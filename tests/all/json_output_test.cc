#include "json_output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "catalog.h"
#include "rule_table.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;
using Json = nlohmann::json;

// Level, code and message are fixed, so a test varies just the place. An end of 0 stands for no
// known end column.
Record Fault(std::string_view path, unsigned long long line, unsigned long long start, unsigned long long end) {
  return Record{RecordKind::kFault, path, line, Level::kError, "SC3", "x", start, end};
}

TEST(JsonOutput, RecordFields) {
  std::string text = JsonRecord(Fault("d/a.txt", 12, 1, 2));
  // One record is one line: the first newline found must also be the last character, so a raw
  // newline inside a path or message would fail here.
  ASSERT_EQ(text.back(), '\n');
  ASSERT_EQ(text.find('\n'), text.size() - 1);
  Json line = Json::parse(text);
  EXPECT_EQ(line, Json::parse(R"({"kind":"fault","path":"d/a.txt","line":12,"startColumn":1,"endColumn":2,
      "columnKind":"utf16CodeUnits","severity":"error","code":"SC3","message":"x"})"));
  // About the whole file, or to the line's end: nulls, not zeros.
  line = Json::parse(JsonRecord(Record{RecordKind::kNotChecked, "m.txt", 0, Level::kError, kCodeNotChecked,
                                       "not checked: a\nb"}));
  EXPECT_TRUE(line["line"].is_null());
  EXPECT_TRUE(line["startColumn"].is_null());
  EXPECT_EQ(line["kind"], "not-checked");
  // The parsed message holds a backslash and an n, not a newline: the text is made printable
  // before JSON adds its own escapes.
  EXPECT_EQ(line["message"], "not checked: a\\nb");
  EXPECT_TRUE(Json::parse(JsonRecord(Fault("a", 3, 1, 0)))["endColumn"].is_null());
  line = Json::parse(JsonRecord(Record{RecordKind::kMended, "a", 2, Level::kNote, kCodeMended, "m"}));
  EXPECT_EQ(line["kind"], "mended");
  EXPECT_EQ(line["severity"], "note");
}

TEST(JsonOutput, PathsRoundTripOrAreMarked) {
  // UTF-8 with control bytes: the name itself, as JSON escapes it.
  Json line = Json::parse(JsonRecord(Fault("a\nb\x1b\xe7\xac\xac.txt", 1, 0, 0)));
  // Unlike a message, a path that is valid UTF-8 comes back byte for byte, newline and ESC
  // included, so it needs no pathBytes.
  EXPECT_EQ(line["path"], "a\nb\x1b\xe7\xac\xac.txt");
  EXPECT_FALSE(line.contains("pathBytes"));
  // Shift-JIS bytes: shown as the other formats show them, the bytes beside.
  line = Json::parse(JsonRecord(Fault("\x91\xe6\n.txt", 1, 0, 0)));
  // 91 e6 is not valid UTF-8 and cannot stand in a JSON string, so path becomes a printable form.
  // pathBytes keeps the real name in hex, with 0a for the newline.
  EXPECT_EQ(line["path"], "\\x91\\xe6\\n.txt");
  EXPECT_EQ(line["pathBytes"], "91e60a2e747874");
}

TEST(JsonOutput, Summary) {
  Totals t;
  t.checked = 7;
  t.with_findings = 2;
  t.findings = 5;
  t.not_checked = 1;
  t.mended_scripts = 3;
  t.mended_faults = 4;
  // The six counts all differ, so two swapped fields cannot pass, and comparing whole objects also
  // catches an extra key.
  EXPECT_EQ(Json::parse(JsonSummary(t)),
            Json::parse(R"({"kind":"summary","checked":7,"withFindings":2,"findings":5,"notChecked":1,
                "mendedScripts":3,"mendedFaults":4})"));
}

TEST(JsonOutput, SarifLogInPieces) {
  std::string log = SarifHead("1.2.3", "/srv/game");
  log += SarifResult(Fault("d/a.txt", 4, 1, 2), true);
  log += SarifResult(Record{RecordKind::kEncoding, "/abs/b.txt", 0, Level::kWarning, kCodeEncoding, "w"}, false);
  log += SarifResult(Record{RecordKind::kNotMended, "c.txt", 9, Level::kWarning, kCodeNotMended, "n"}, false);
  log += SarifTail();
  Json sarif = Json::parse(log);
  EXPECT_EQ(sarif["version"], "2.1.0");
  const Json& run = sarif["runs"][0];
  EXPECT_EQ(run["columnKind"], kColumnKind);
  EXPECT_EQ(run["tool"]["driver"]["version"], "1.2.3");
  EXPECT_EQ(run["originalUriBaseIds"]["%SRCROOT%"]["uri"], "file:///srv/game/");
  const Json& rules = run["tool"]["driver"]["rules"];
  const Json& results = run["results"];
  ASSERT_EQ(results.size(), 3u);
  // Each result's rule is the one its index names.
  for (const Json& result : results) EXPECT_EQ(rules[result["ruleIndex"].get<int>()]["id"], result["ruleId"]);
  EXPECT_EQ(rules[2]["defaultConfiguration"]["level"], "error");
  EXPECT_EQ(rules[0]["defaultConfiguration"]["level"], "warning");
  const Json& first = results[0]["locations"][0]["physicalLocation"];
  EXPECT_EQ(first["artifactLocation"], Json::parse(R"({"uri":"d/a.txt","uriBaseId":"%SRCROOT%"})"));
  EXPECT_EQ(first["region"], Json::parse(R"({"startLine":4,"startColumn":1,"endColumn":2})"));
  // An absolute name has no base; a whole-file result is placed on the
  // first line; a line without columns only its line.
  const Json& second = results[1]["locations"][0]["physicalLocation"];
  EXPECT_FALSE(second["artifactLocation"].contains("uriBaseId"));
  EXPECT_EQ(second["region"], Json::parse(R"({"startLine":1})"));
  EXPECT_EQ(results[2]["locations"][0]["physicalLocation"]["region"], Json::parse(R"({"startLine":9})"));
  // No folder known: the base is only described.
  Json bare = Json::parse(SarifHead("1", "") + SarifTail());
  EXPECT_FALSE(bare["runs"][0]["originalUriBaseIds"]["%SRCROOT%"].contains("uri"));
}

}  // namespace

namespace {

// What code scanning reads of a rule: its descriptions, its help in text
// and Markdown (what, how --fix mends it, an example) and where its docs
// are; every text in the run's language.
TEST(JsonOutput, SarifRulesForCodeScanning) {
  for (Language language : {Language::kEnglish, Language::kJapanese}) {
    SetLanguage(language);
    Json run = Json::parse(SarifHead("1", "/srv/g") + SarifTail())["runs"][0];
    SetLanguage(Language::kEnglish);
    EXPECT_EQ(run["defaultEncoding"], "Shift_JIS");
    const Json& rules = run["tool"]["driver"]["rules"];
    ASSERT_EQ(rules.size(), 10u);
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const Json& rule = rules[i];
      for (const char* key : {"/shortDescription/text", "/fullDescription/text", "/help/text", "/help/markdown"}) {
        ASSERT_TRUE(rule.contains(Json::json_pointer(key))) << rule["id"] << key;
        EXPECT_FALSE(rule[Json::json_pointer(key)].get<std::string>().empty()) << rule["id"] << key;
      }
      const std::string markdown = rule["help"]["markdown"];
      EXPECT_NE(markdown.find(TextIn(language, Msg::kHelpMendHead)), std::string::npos) << rule["id"];
      EXPECT_NE(markdown.find("```text\n"), std::string::npos) << rule["id"];
      if (*DocsUrl() != '\0') {
        EXPECT_EQ(rule["helpUri"], std::string(DocsUrl()) + "rules.md#" + RuleAnchor(RuleAt(i)));
      } else {
        EXPECT_FALSE(rule.contains("helpUri"));
      }
    }
    EXPECT_EQ(rules[2]["help"]["markdown"].get<std::string>().find(TextIn(language, Msg::kRuleAboutCommandFullWidth)),
              0u);
    // The file-level rules' one line too.
    EXPECT_EQ(rules[5]["shortDescription"]["text"], TextIn(language, Msg::kRuleSummaryNotChecked));
    // A fault's is scencheck's own text, as its results' messages are.
    EXPECT_EQ(rules[0]["shortDescription"]["text"], kFaults[0].utf8);
  }
  EXPECT_EQ(RuleAnchor(RuleAt(5)), "sc-not-checked-notchecked");
}

// Every rule's helpUri leads to a heading of docs/rules.md.
TEST(JsonOutput, EveryRuleHasItsSectionInTheDocs) {
  const std::string docs = ReadBytes(std::string(SCENCHECK_SOURCE_DIR) + "/docs/rules.md");
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    EXPECT_NE(docs.find("\n## " + RuleTitle(RuleAt(i)) + "\n"), std::string::npos) << RuleTitle(RuleAt(i));
  }
}

// A mended fault is a pass, not a problem, and says it was mended.
TEST(JsonOutput, SarifMendedResultsPass) {
  Record mended{RecordKind::kMended, "a.txt", 2, Level::kNote, kCodeMended, "t"};
  Json result = Json::parse(SarifResult(mended, true, "f"));
  EXPECT_EQ(result["kind"], "pass");
  EXPECT_EQ(result["level"], "none");
  EXPECT_EQ(result["message"]["text"], "mended: t");
  EXPECT_EQ(result["partialFingerprints"][kFingerprintKey], "f");
  SetLanguage(Language::kJapanese);
  EXPECT_EQ(Json::parse(SarifResult(mended, true))["message"]["text"], "修正しました: t");
  SetLanguage(Language::kEnglish);
  Json fault = Json::parse(SarifResult(Fault("a.txt", 1, 1, 2), true));
  EXPECT_FALSE(fault.contains("kind"));
  EXPECT_EQ(fault["level"], "error");
  EXPECT_FALSE(fault.contains("partialFingerprints"));
}

}  // namespace

#include "json_output.h"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "file_uri.h"

namespace {

using Json = nlohmann::ordered_json;

// Every text is made UTF-8 before it gets here; a byte that slipped through
// becomes U+FFFD rather than an exception in the middle of a run.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

const char* KindWord(RecordKind kind) {
  switch (kind) {
    case RecordKind::kFault: return "fault";
    case RecordKind::kEncoding: return "encoding";
    case RecordKind::kNotChecked: return "not-checked";
    case RecordKind::kSkipped: return "skipped";
    case RecordKind::kSharesReport: return "shares-report";
    case RecordKind::kNotMended: return "not-mended";
    case RecordKind::kMended: break;
  }
  return "mended";
}

Json OrNull(unsigned long long value) { return value == 0 ? Json(nullptr) : Json(value); }

// The SARIF rules: one for each of the four faults, then one for each other
// kind of record, in the order of RecordKind.
struct Rule {
  const char* id;
  const char* name;
  const char* text;
  Level level;
};

const Rule kOtherRules[] = {
    {kCodeEncoding, "NotShiftJis", "the script does not look like Shift-JIS (code page 932)", Level::kWarning},
    {kCodeNotChecked, "NotChecked", "the script or PATH could not be checked", Level::kError},
    {kCodeSkipped, "CheckReport", "a check report was named as a script", Level::kWarning},
    {kCodeSharesReport, "SharedReport", "two scripts share one check report; only the last one remains",
     Level::kWarning},
    {kCodeNotMended, "NotMended", "--fix left a fault or a script as it was", Level::kWarning},
    {kCodeMended, "Mended", "--fix mended a fault", Level::kNote},
};
// RuleIndex reads this table by RecordKind: one row for each kind after
// kFault, and kMended the last kind.
static_assert(sizeof kOtherRules / sizeof kOtherRules[0] == static_cast<std::size_t>(RecordKind::kMended),
              "a SARIF rule for every kind of record");

Json RuleJson(const Rule& rule) {
  return Json{{"id", rule.id},
              {"name", rule.name},
              {"shortDescription", {{"text", rule.text}}},
              {"defaultConfiguration", {{"level", LevelWord(rule.level)}}}};
}

std::size_t RuleIndex(const Record& record) {
  if (record.kind == RecordKind::kFault) {
    for (std::size_t i = 0; i < kFaultCount; ++i) {
      if (record.code == kFaults[i].code) return i;
    }
  }
  return kFaultCount + static_cast<std::size_t>(record.kind) - 1;
}

}  // namespace

std::string JsonRecord(const Record& record) {
  Json line;
  line["kind"] = KindWord(record.kind);
  // A name that is no UTF-8 cannot be a JSON string: it is given as the
  // other formats show it, and its bytes beside it.
  bool utf8 = IsUtf8(record.path);
  line["path"] = utf8 ? std::string(record.path) : EscapeControlBytes(record.path);
  if (!utf8) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (char c : record.path) {
      auto b = static_cast<unsigned char>(c);
      hex += kHex[b >> 4];
      hex += kHex[b & 0xF];
    }
    line["pathBytes"] = hex;
  }
  line["line"] = OrNull(record.line);
  line["startColumn"] = OrNull(record.start_column);
  line["endColumn"] = OrNull(record.end_column);
  line["columnKind"] = kColumnKind;
  line["severity"] = LevelWord(record.level);
  line["code"] = std::string(record.code);
  line["message"] = EscapeControlBytes(record.text);
  return Dump(line) + "\n";
}

std::string JsonSummary(const Totals& totals) {
  Json line{{"kind", "summary"},
            {"checked", totals.checked},
            {"withFindings", totals.with_findings},
            {"findings", totals.findings},
            {"notChecked", totals.not_checked},
            {"mendedScripts", totals.mended_scripts},
            {"mendedFaults", totals.mended_faults}};
  return Dump(line) + "\n";
}

std::string SarifHead(const char* version, const std::string& current_folder) {
  Json rules = Json::array();
  for (std::size_t i = 0; i < kFaultCount; ++i) {
    rules.push_back(RuleJson(Rule{kFaults[i].code, kFaults[i].name, kFaults[i].utf8, LevelOf(kFaults[i].severity)}));
  }
  std::transform(std::begin(kOtherRules), std::end(kOtherRules), std::back_inserter(rules), RuleJson);
  Json root = {{"description", {{"text", "the folder scencheck-all ran in"}}}};
  if (!current_folder.empty()) root["uri"] = PathToUri(current_folder, kNativePathStyle, true);
  Json run{{"tool", {{"driver", {{"name", "scencheck-all"}, {"version", version}, {"rules", rules}}}}},
           {"originalUriBaseIds", {{"%SRCROOT%", root}}},
           {"columnKind", kColumnKind}};
  Json log{{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"}, {"version", "2.1.0"}, {"runs", Json::array({run})}};
  // The results go in last: the log is cut where their array opens.
  std::string text = Dump(log);
  std::size_t end = text.size() - 3;  // before "}]}"
  return text.substr(0, end) + ",\"results\":[\n";
}

std::string SarifResult(const Record& record, bool first) {
  Json artifact{{"uri", PathToUri(record.path, kNativePathStyle)}};
  if (artifact["uri"].get_ref<const std::string&>().compare(0, 5, "file:") != 0) {
    artifact["uriBaseId"] = "%SRCROOT%";
  }
  Json location{{"artifactLocation", artifact}};
  if (record.line > 0) {
    Json region{{"startLine", record.line}};
    if (record.start_column > 0) region["startColumn"] = record.start_column;
    if (record.end_column > 0) region["endColumn"] = record.end_column;
    location["region"] = region;
  }
  Json result{{"ruleId", std::string(record.code)},
              {"ruleIndex", RuleIndex(record)},
              {"level", LevelWord(record.level)},
              {"message", {{"text", EscapeControlBytes(record.text)}}},
              {"locations", Json::array({Json{{"physicalLocation", location}}})}};
  return (first ? "" : ",\n") + Dump(result);
}

std::string SarifTail() { return "\n]}]}\n"; }

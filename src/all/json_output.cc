#include "json_output.h"

#include <nlohmann/json.hpp>

#include "catalog.h"
#include "file_uri.h"
#include "rule_table.h"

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
    // Falls through to the return below the switch, so every path yields a word. Without a default
    // label a compiler can warn about a kind that has no case.
    case RecordKind::kMended: break;
  }
  return "mended";
}

// Zero stands for "no such number" in a record's line and columns, so a reader gets null rather
// than a position 0.
Json OrNull(unsigned long long value) { return value == 0 ? Json(nullptr) : Json(value); }

Json RuleJson(const RuleInfo& rule) {
  Json json{{"id", rule.id},
            {"name", rule.name},
            {"shortDescription", {{"text", RuleSummary(rule)}}},
            {"fullDescription", {{"text", Text(rule.about)}}},
            {"help", {{"text", RuleHelpText(rule)}, {"markdown", RuleHelpMarkdown(rule)}}}};
  if (*DocsUrl() != '\0') json["helpUri"] = std::string(DocsUrl()) + "rules.md#" + RuleAnchor(rule);
  json["defaultConfiguration"] = {{"level", LevelWord(rule.level)}};
  return json;
}

// A mended fault is no longer there: a pass, whose level SARIF holds to
// "none", so that code scanning shows no problem for it.
void SetOutcome(const Record& record, Json* result) {
  if (record.kind != RecordKind::kMended) {
    (*result)["level"] = LevelWord(record.level);
    (*result)["message"] = {{"text", EscapeControlBytes(record.text)}};
    return;
  }
  (*result)["kind"] = "pass";
  (*result)["level"] = "none";
  (*result)["message"] = {{"text", Say(Msg::kMendedResult, {EscapeControlBytes(record.text)})}};
}

// 64-bit FNV-1a: the same on every system, so a fingerprint is too.
std::string HashHex(std::string_view bytes) {
  unsigned long long hash = 14695981039346656037ull;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
  return out;
}

}  // namespace

std::string JsonRecord(const Record& record) {
  Json line;
  line["kind"] = KindWord(record.kind);
  // A name that is no UTF-8 cannot be a JSON string: it is given as the
  // other formats show it, and its bytes beside it.
  bool utf8 = IsUtf8(record.path);
  // EscapeControlBytes is applied only to a name that is not UTF-8; a UTF-8 name goes in unchanged
  // and the JSON writer escapes its control characters.
  line["path"] = utf8 ? std::string(record.path) : EscapeControlBytes(record.path);
  if (!utf8) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (char c : record.path) {
      auto b = static_cast<unsigned char>(c);
      // Two lower-case digits a byte, the high half first, so the exact name can be rebuilt: bytes
      // 83 41 give "8341".
      hex += kHex[b >> 4];
      hex += kHex[b & 0xF];
    }
    // Present only beside a path that had to be escaped, so its presence tells a reader not to
    // open "path" as it stands.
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

// Zeros stay zeros here, as these are real counts and not missing positions.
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
  for (std::size_t i = 0; i < kRuleCount; ++i) rules.push_back(RuleJson(RuleAt(i)));
  Json driver{{"name", "scencheck-all"}, {"version", version}};
  if (*DocsUrl() != '\0') driver["informationUri"] = std::string(DocsUrl()) + "ci.md";
  driver["rules"] = rules;
  Json root = {{"description", {{"text", "the folder scencheck-all ran in"}}}};
  if (!current_folder.empty()) root["uri"] = PathToUri(current_folder, kNativePathStyle, true);
  // Every script is meant to be code page 932, which is what the
  // Shift_JIS decoders of Windows, .NET and the browsers read.
  Json run{{"tool", {{"driver", driver}}},
           {"originalUriBaseIds", {{"%SRCROOT%", root}}},
           {"defaultEncoding", "Shift_JIS"},
           {"columnKind", kColumnKind}};
  Json log{{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"}, {"version", "2.1.0"}, {"runs", Json::array({run})}};
  // The results go in last: the log is cut where their array opens.
  std::string text = Dump(log);
  std::size_t end = text.size() - 3;  // before "}]}"
  return text.substr(0, end) + ",\"results\":[\n";
}

std::string SarifResult(const Record& record, bool first, const std::string& fingerprint) {
  Json artifact{{"uri", PathToUri(record.path, kNativePathStyle)}};
  if (artifact["uri"].get_ref<const std::string&>().compare(0, 5, "file:") != 0) {
    artifact["uriBaseId"] = "%SRCROOT%";
  }
  // A finding about the whole file is placed on its first line: code
  // scanning and the validators want a region on every result.
  Json region{{"startLine", record.line > 0 ? record.line : 1}};
  if (record.line > 0 && record.start_column > 0) region["startColumn"] = record.start_column;
  if (record.line > 0 && record.end_column > 0) region["endColumn"] = record.end_column;
  Json location{{"artifactLocation", artifact}, {"region", region}};
  Json result{{"ruleId", std::string(record.code)}, {"ruleIndex", RuleIndex(record)}};
  SetOutcome(record, &result);
  result["locations"] = Json::array({Json{{"physicalLocation", location}}});
  if (!fingerprint.empty()) result["partialFingerprints"] = {{kFingerprintKey, fingerprint}};
  return (first ? "" : ",\n") + Dump(result);
}

std::string SarifFingerprints::Next(const Record& record) {
  if (record.path != path_) {
    path_ = std::string(record.path);
    seen_.clear();
  }
  const std::string code(record.code);
  const unsigned long long ordinal = seen_[code]++;
  return HashHex(code + '\0' + path_ + '\0' + std::to_string(ordinal));
}

// Closes, in order, the results array, the run, the runs array and the log.
std::string SarifTail() { return "\n]}]}\n"; }

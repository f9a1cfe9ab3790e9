/*
 * Turns a client's JSON into typed values and the server's values back into JSON. ReadEnvelope
 * sorts a message and moves its params out; a Parse function then reads those params through
 * member readers that throw ParamsError at the first wrong one, and ParseWith turns that into a
 * returned problem. Optional data takes a lenient path instead, through Find, and falls back to
 * defaults. No state is kept between calls, but texts are moved out of the JSON, so the params of
 * an open or a change can be read only once.
 */
#include "lsp_protocol.h"

#include <algorithm>
#include <iterator>

#include "catalog.h"

using nlohmann::json;

namespace {

// The protocol's own numbers for the wire, independent of the values of Severity; DiagnosticJson
// maps one to the other by hand.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSeverityInformation = 3;
constexpr int kSyncIncremental = 2;

constexpr char kSource[] = "scencheck";
constexpr char kServerName[] = "scencheck-all";
constexpr char kEncodingUtf8[] = "utf-8";
constexpr char kEncodingUtf16[] = "utf-16";

// Wrong types in the params: thrown within a parse, and returned from it
// as its problem.
struct ParamsError {
  std::string what;
};

// The reference points into object, which must outlive it. A member that is present but null
// counts as found, so it is the typed readers that refuse it.
const json& Member(const json& object, const char* key) {
  if (!object.is_object()) throw ParamsError{Text(Msg::kParamsNotObject)};
  auto it = object.find(key);
  if (it == object.end()) throw ParamsError{Say(Msg::kParamsMissing, {key})};
  return *it;
}

const std::string& StringMember(const json& object, const char* key) {
  const json& value = Member(object, key);
  if (!value.is_string()) throw ParamsError{Say(Msg::kParamsNotString, {key})};
  return value.get_ref<const std::string&>();
}

// Moved out: a document's text may be megabytes.
std::string TakeStringMember(json& object, const char* key) {
  // Called for its check alone: it throws on a missing or mistyped member before object[key],
  // which on a mutable object would insert a null for a missing key.
  StringMember(object, key);
  return std::move(object[key].get_ref<std::string&>());
}

// The JSON parser stores a whole number without a minus sign as unsigned, so 3 passes while -3 and
// 3.0 throw.
unsigned long long UintMember(const json& object, const char* key) {
  const json& value = Member(object, key);
  if (!value.is_number_unsigned()) throw ParamsError{Say(Msg::kParamsNotUnsigned, {key})};
  return value.get<unsigned long long>();
}

long long IntMember(const json& object, const char* key) {
  const json& value = Member(object, key);
  if (!value.is_number_integer()) throw ParamsError{Say(Msg::kParamsNotInteger, {key})};
  return value.get<long long>();
}

// Checks types only: a range whose end lies before its start passes through, and the caller has to
// deal with it.
TextRange RangeOf(const json& range) {
  const json& start = Member(range, "start");
  const json& end = Member(range, "end");
  return {{UintMember(start, "line"), UintMember(start, "character")},
          {UintMember(end, "line"), UintMember(end, "character")}};
}

const std::string& UriOf(const json& params) { return StringMember(Member(params, "textDocument"), "uri"); }

// The params read by read, or the first thing wrong with them.
template <typename T, typename Read>
Parsed<T> ParseWith(Read read) {
  // Only ParamsError becomes a problem. Other exceptions, such as a failed allocation, go on to
  // the caller.
  try {
    return read();
  } catch (const ParamsError& error) {
    return Parsed<T>::Problem(error.what);
  }
}

// No list and an empty list differ: without "only" KindWanted lets every kind through, with an
// empty array none. A null "only" is present but no array, so it throws.
std::optional<std::vector<std::string>> OnlyOf(const json& context) {
  if (!context.is_object() || !context.contains("only")) return std::nullopt;
  const json& only = context["only"];
  if (!only.is_array()) throw ParamsError{Say(Msg::kParamsNotArray, {"only"})};
  std::vector<std::string> kinds;
  for (const json& wanted : only) {
    if (!wanted.is_string()) throw ParamsError{Say(Msg::kParamsNonString, {"only"})};
    kinds.push_back(wanted.get<std::string>());
  }
  return kinds;
}

// A missing or mistyped level on the way down is no error; it means UTF-8 was not offered, and the
// server then counts in UTF-16.
bool OffersUtf8(const json& params) {
  auto capabilities = params.find("capabilities");
  if (capabilities == params.end() || !capabilities->is_object()) return false;
  auto general = capabilities->find("general");
  if (general == capabilities->end() || !general->is_object()) return false;
  auto encodings = general->find("positionEncodings");
  if (encodings == general->end() || !encodings->is_array()) return false;
  // An element that is not a string compares unequal, so it is passed over without a throw.
  return std::any_of(encodings->begin(), encodings->end(),
                     [](const json& encoding) { return encoding == kEncodingUtf8; });
}

ContentChange ChangeOf(json& change) {
  ContentChange read;
  read.text = TakeStringMember(change, "text");
  // A change without a range replaces the whole text. A null range counts as present and makes
  // RangeOf throw.
  if (change.contains("range")) read.range = RangeOf(change["range"]);
  return read;
}

json PositionJson(const TextPosition& position) {
  return {{"line", position.line}, {"character", position.character}};
}

json RangeJson(const TextRange& range) {
  return {{"start", PositionJson(range.start)}, {"end", PositionJson(range.end)}};
}

json EditsJson(const std::vector<TextEdit>& edits) {
  // Starts as an array so that no edits give [] and not null.
  json out = json::array();
  std::transform(edits.begin(), edits.end(), std::back_inserter(out), [](const TextEdit& edit) {
    return json{{"range", RangeJson(edit.range)}, {"newText", edit.new_text}};
  });
  return out;
}

// The setting of a settings object: not given when it is absent or null.
void ReadMaxDiagnostics(const json& settings, Settings* read) {
  if (!settings.is_object()) return;
  auto value = settings.find(kMaxDiagnostics);
  if (value == settings.end() || value->is_null()) return;
  // 0 is unsigned and so a valid setting, meaning no limit. -1, 2.5 and "10" are marked unusable,
  // which makes the server warn and keep the limit it has.
  if (value->is_number_unsigned()) {
    read->max_diagnostics = value->get<unsigned long long>();
  } else {
    read->max_unusable = true;
  }
}

// The lenient counterpart of Member: a missing key and a non-object both give null. The pointer is
// into object and lives no longer than it.
const json* Find(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool ChangesDocuments(const std::string& method) {
  return method == kDidOpen || method == kDidChange || method == kDidClose;
}

}  // namespace

Envelope ReadEnvelope(json& message) {
  // The empty object standing in for absent params lets a later reader name the member it misses,
  // instead of complaining that the params are no object.
  Envelope envelope{MessageKind::kNotObject, nullptr, "", json::object()};
  if (!message.is_object()) return envelope;
  auto method = message.find("method");
  auto id = message.find("id");
  bool has_id = id != message.end();
  // A null or fractional id is present but unusable: with a method it makes the message kBadId,
  // not a notification.
  bool id_usable = has_id && (id->is_number_integer() || id->is_string());
  if (method == message.end() || !method->is_string()) {
    // With method 5 and id 7 this is kBadMethod, and 7 is kept so the error can be addressed.
    // Method 5 alone is kNoMethod, and id 7 alone is kResponse.
    if (method != message.end() && has_id) {
      envelope.kind = MessageKind::kBadMethod;
      if (id_usable) envelope.id = *id;
    } else {
      envelope.kind = has_id ? MessageKind::kResponse : MessageKind::kNoMethod;
    }
    return envelope;
  }
  envelope.method = method->get<std::string>();
  // Moving the value leaves its key in place, so the id iterator found above is still good below.
  if (message.contains("params")) envelope.params = std::move(message["params"]);
  if (!has_id) {
    envelope.kind = MessageKind::kNotification;
  } else if (!id_usable) {
    // The id stays null, as the one given cannot be echoed in an answer.
    envelope.kind = MessageKind::kBadId;
  } else {
    envelope.kind = MessageKind::kRequest;
    envelope.id = *id;
  }
  return envelope;
}

DocumentsReached ReachOfUnreadable(const json& read_before_error) {
  if (!read_before_error.is_object()) return {DocumentsReached::Which::kAll, ""};
  auto method = read_before_error.find("method");
  // Only a method that was read as a string can rule the documents out. If the error came before
  // it, the params are still searched for a uri.
  if (method != read_before_error.end() && method->is_string() && !ChangesDocuments(method->get<std::string>())) {
    return {DocumentsReached::Which::kNone, ""};
  }
  // at throws json::exception when the params were never reached, and UriOf throws ParamsError
  // when the uri was not. Both mean the document is unknown, so both fall through to kAll.
  try {
    return {DocumentsReached::Which::kOne, UriOf(read_before_error.at("params"))};
  } catch (const ParamsError&) {
  } catch (const json::exception&) {
  }
  return {DocumentsReached::Which::kAll, ""};
}

Parsed<InitializeParams> ParseInitialize(const json& params) {
  if (!params.is_object()) return Parsed<InitializeParams>::Problem(Say(Msg::kParamsNamedNotObject, {"params"}));
  InitializeParams read;
  auto locale = params.find("locale");
  // A locale of the wrong type is ignored, so it cannot make initialize fail.
  if (locale != params.end() && locale->is_string()) read.locale = locale->get<std::string>();
  read.offers_utf8 = OffersUtf8(params);
  if (const json* options = Find(params, "initializationOptions")) ReadMaxDiagnostics(*options, &read.settings);
  return read;
}

Parsed<CodeActionParams> ParseCodeAction(const json& params) {
  return ParseWith<CodeActionParams>([&] {
    CodeActionParams read;
    read.uri = UriOf(params);
    read.range = RangeOf(Member(params, "range"));
    read.only = OnlyOf(Member(params, "context"));
    return read;
  });
}

Parsed<DidOpenParams> ParseDidOpen(json& params) {
  return ParseWith<DidOpenParams>([&] {
    const json& item = Member(params, "textDocument");
    // The uri and version are copied first, and braces evaluate left to right, so a wrong uri is
    // reported before a wrong version. The text is moved only once both are good.
    DidOpenParams read{StringMember(item, "uri"), IntMember(item, "version"), ""};
    read.text = TakeStringMember(params["textDocument"], "text");
    return read;
  });
}

Parsed<DidChangeParams> ParseDidChange(json& params) {
  return ParseWith<DidChangeParams>([&] {
    const json& item = Member(params, "textDocument");
    DidChangeParams read{StringMember(item, "uri"), IntMember(item, "version"), {}};
    // Called for its throw: without it a missing list would be inserted as null below and reported
    // as not an array.
    Member(params, "contentChanges");
    json& changes = params["contentChanges"];
    if (!changes.is_array()) throw ParamsError{Say(Msg::kParamsNotArray, {"contentChanges"})};
    read.changes.reserve(changes.size());
    // One bad change refuses the whole message, so a document never gets half of its changes. An
    // empty list is valid.
    for (json& change : changes) read.changes.push_back(ChangeOf(change));
    return read;
  });
}

Parsed<DocumentParams> ParseDocument(const json& params) {
  return ParseWith<DocumentParams>([&] { return DocumentParams{UriOf(params)}; });
}

// When nothing is given, the server goes back to the limit set at initialize, not to the latest
// one.
Settings ParseConfiguration(const json& params) {
  Settings read;
  const json* settings = Find(params, "settings");
  const json* section = settings == nullptr ? nullptr : Find(*settings, kSettingsSection);
  if (section != nullptr) ReadMaxDiagnostics(*section, &read);
  return read;
}

bool KindWanted(const std::optional<std::vector<std::string>>& only, const std::string& kind) {
  if (!only) return true;
  return std::any_of(only->begin(), only->end(), [&](const std::string& prefix) {
    // The dot keeps the match to whole segments. "source.fixAll" lets "source.fixAll.scencheck"
    // through, as the first 14 characters are "source.fixAll."; "source.fix" does not, as
    // "source.fixA" differs from "source.fix.".
    return kind == prefix || kind.compare(0, prefix.size() + 1, prefix + ".") == 0;
  });
}

json InitializeResult(PositionEncoding encoding, const std::string& version) {
  // Incremental sync is what makes clients send changes with ranges. With includeText false a save
  // brings no text, and ParseDocument reads just its uri.
  json sync = {{"openClose", true}, {"change", kSyncIncremental}, {"save", {{"includeText", false}}}};
  json capabilities = {
      {"positionEncoding", encoding == PositionEncoding::kUtf8 ? kEncodingUtf8 : kEncodingUtf16},
      {"textDocumentSync", sync},
      {"codeActionProvider", {{"codeActionKinds", {kKindQuickFix, kKindFixAll}}}}};
  return {{"capabilities", capabilities}, {"serverInfo", {{"name", kServerName}, {"version", version}}}};
}

json DiagnosticJson(const std::string& uri, const DocumentDiagnostic& diagnostic) {
  // The information flag outranks severity, so a diagnostic with both goes out as information. The
  // related ranges are given the same uri, so they must lie in this document.
  json out = {{"range", RangeJson(diagnostic.range)},
              {"severity", diagnostic.information             ? kSeverityInformation
                           : diagnostic.severity == Severity::kError ? kSeverityError
                                                                     : kSeverityWarning},
              {"code", diagnostic.code},
              {"source", kSource},
              {"message", diagnostic.message}};
  if (!diagnostic.related.empty()) {
    json related = json::array();
    std::transform(diagnostic.related.begin(), diagnostic.related.end(), std::back_inserter(related),
                   [&](const TextRange& range) {
                     return json{{"location", {{"uri", uri}, {"range", RangeJson(range)}}},
                                 {"message", Text(Msg::kRelatedBlank)}};
                   });
    out["relatedInformation"] = std::move(related);
  }
  return out;
}

json DiagnosticsJson(const std::string& uri, const std::vector<const DocumentDiagnostic*>& foremost,
                     const std::vector<DocumentDiagnostic>& rest, unsigned long long max,
                     const std::function<std::string(std::size_t left_out)>& more_message) {
  std::size_t total = foremost.size() + rest.size();
  // With max 5, a total of 5 is shown whole, while 8 shows 4 and a note that 4 are left out, 5
  // entries in all. With max 1 the note stands alone. Zero is tested first because max - 1 would
  // wrap.
  std::size_t shown = max == 0 || total <= max ? total : static_cast<std::size_t>(max - 1);
  json out = json::array();
  for (std::size_t i = 0; i < shown; ++i) {
    out.push_back(DiagnosticJson(uri, i < foremost.size() ? *foremost[i] : rest[i - foremost.size()]));
  }
  if (shown == total) return out;
  // shown is below total here, so this index is valid. As in the loop, positions past foremost
  // count on into rest: with 2 foremost, position 3 is rest[1].
  const DocumentDiagnostic& first_left = shown < foremost.size() ? *foremost[shown] : rest[shown - foremost.size()];
  DocumentDiagnostic note{};
  // An empty range at the start of the first one left out, so the note marks a place without
  // underlining text.
  note.range = {first_left.range.start, first_left.range.start};
  note.severity = Severity::kWarning;
  note.information = true;
  note.code = kCodeMore;
  note.message = more_message(total - shown);
  out.push_back(DiagnosticJson(uri, note));
  return out;
}

json QuickFixJson(const std::string& uri, const DocumentDiagnostic& diagnostic) {
  std::string title = diagnostic.fix_title.empty() ? Say(Msg::kFixOne, {diagnostic.message}) : diagnostic.fix_title;
  // The diagnostic is built just as for a publish, so the client can match the fix to what it
  // shows. The doubled braces around uri make an object keyed by it, as the protocol's changes map
  // needs.
  return {{"title", std::move(title)},
          {"kind", kKindQuickFix},
          {"isPreferred", true},
          {"diagnostics", {DiagnosticJson(uri, diagnostic)}},
          {"edit", {{"changes", {{uri, EditsJson(diagnostic.fix)}}}}}};
}

json FixAllJson(const std::string& uri, const DocumentCheck& check) {
  // twin_fixes decides only the title; the edits come from fix_all alone.
  return {{"title", Text(check.twin_fixes.empty() ? Msg::kFixAll : Msg::kFixAllAndTwins)},
          {"kind", kKindFixAll},
          {"edit", {{"changes", {{uri, EditsJson(check.fix_all)}}}}}};
}

json TwinFixAllJson(const std::string& uri, const std::vector<TextEdit>& twin_fixes) {
  // Its kind is quickfix, so a client asking only for fix-all actions does not get it. It is not
  // marked preferred, unlike the single fixes beside it.
  return {{"title", Text(Msg::kFixAllTwins)},
          {"kind", kKindQuickFix},
          {"edit", {{"changes", {{uri, EditsJson(twin_fixes)}}}}}};
}

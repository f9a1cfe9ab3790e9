/*
 * Runs the language server's side of the protocol: Handle parses one message and Dispatch sends it
 * on as a request, which gets an answer, or as a notification, which gets none. Open documents
 * live in documents_, and a change only marks one as due; the caller must ask NextDue how long it
 * may wait and then call PublishDue, which checks the text and sends diagnostics. Code actions use
 * the same stored check, redone with fixes if it has none. Outgoing messages pass through Send,
 * which falls silent after a failed write. Work starts with initialize and ends with shutdown.
 */
#include "lsp_server.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "catalog.h"
#include "files.h"
#include "lsp_json.h"
#include "lsp_text.h"

using nlohmann::json;

namespace {

// A burst of keys comes a few milliseconds apart: one check after the
// burst, not one a key, and still well within the 100 ms an editor has.
// A check that takes longer gathers the keys of its own time: the wait is
// what it falls short of this.
constexpr auto kPublishDelay = std::chrono::milliseconds(25);

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// window/logMessage types.
constexpr int kLogError = 1;
constexpr int kLogWarning = 2;

constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
// With this kind a change may carry a range or, without one, the whole text; ApplyChanges takes
// both.
constexpr int kSyncIncremental = 2;

constexpr char kSource[] = "scencheck";
constexpr char kServerName[] = "scencheck-all";
constexpr char kKindQuickFix[] = "quickfix";
// A sub-kind of source.fixAll, so a client that asks for "source" or "source.fixAll" gets it too,
// by way of KindWanted.
constexpr char kKindFixAll[] = "source.fixAll.scencheck";
constexpr char kEncodingUtf8[] = "utf-8";
constexpr char kEncodingUtf16[] = "utf-16";


// Wrong types in a message: a request gets InvalidParams.
struct ParamsError {
  // Says what was wrong, put after the method's name in the answer or log. The struct is no
  // std::exception, so it needs a handler of its own to keep these words.
  std::string what;
};

// The reference points into object, which must outlive it.
const json& Member(const json& object, const char* key) {
  if (!object.is_object()) throw ParamsError{Text(Msg::kParamsNotObject)};
  auto it = object.find(key);
  if (it == object.end()) throw ParamsError{Say(Msg::kParamsMissing, {key})};
  return *it;
}

json& MutableMember(json& object, const char* key) {
  // The cast is sound because object itself was passed in as non-const.
  return const_cast<json&>(Member(object, key));
}

const std::string& StringMember(const json& object, const char* key) {
  const json& value = Member(object, key);
  if (!value.is_string()) throw ParamsError{Say(Msg::kParamsNotString, {key})};
  return value.get_ref<const std::string&>();
}

unsigned long long UintMember(const json& object, const char* key) {
  const json& value = Member(object, key);
  // nlohmann's parser stores a whole number without a minus sign as unsigned, so 5 passes while -1
  // and 5.0 are refused.
  if (!value.is_number_unsigned()) throw ParamsError{Say(Msg::kParamsNotUnsigned, {key})};
  return value.get<unsigned long long>();
}

long long IntMember(const json& object, const char* key) {
  const json& value = Member(object, key);
  // True for signed and unsigned numbers alike, so a negative version is accepted.
  if (!value.is_number_integer()) throw ParamsError{Say(Msg::kParamsNotInteger, {key})};
  return value.get<long long>();
}

// Checks types only; whether start comes before end is left to the user of the range.
TextRange RangeOf(const json& range) {
  const json& start = Member(range, "start");
  const json& end = Member(range, "end");
  return {{UintMember(start, "line"), UintMember(start, "character")},
          {UintMember(end, "line"), UintMember(end, "character")}};
}

json PositionJson(const TextPosition& position) {
  return {{"line", position.line}, {"character", position.character}};
}

json RangeJson(const TextRange& range) {
  return {{"start", PositionJson(range.start)}, {"end", PositionJson(range.end)}};
}

json EditsJson(const std::vector<TextEdit>& edits) {
  json out = json::array();
  std::transform(edits.begin(), edits.end(), std::back_inserter(out), [](const TextEdit& edit) {
    return json{{"range", RangeJson(edit.range)}, {"newText", edit.new_text}};
  });
  return out;
}

bool Before(const TextPosition& a, const TextPosition& b) {
  return a.line < b.line || (a.line == b.line && a.character < b.character);
}

// Ranges that meet at a point overlap too: an editor asks at the cursor.
bool Overlaps(const TextRange& a, const TextRange& b) {
  // Neither range ends before the other starts. For 3:0 to 3:5, a cursor at 3:5 counts as touching
  // and one at 3:6 does not.
  return !Before(a.end, b.start) && !Before(b.end, a.start);
}

// Whether context.only lets kind through: absent, or a kind it starts with.
bool KindWanted(const json& context, const std::string& kind) {
  if (!context.is_object() || !context.contains("only")) return true;
  const json& only = context["only"];
  if (!only.is_array()) throw ParamsError{Say(Msg::kParamsNotArray, {"only"})};
  for (const json& wanted : only) {
    if (!wanted.is_string()) throw ParamsError{Say(Msg::kParamsNonString, {"only"})};
    const std::string& prefix = wanted.get_ref<const std::string&>();
    // The dot makes the match stop at a whole part: "source.fixAll" matches the first 14
    // characters of "source.fixAll.scencheck", while "source.fix" does not, as an 'A' stands where
    // its dot should be.
    if (kind == prefix || kind.compare(0, prefix.size() + 1, prefix + ".") == 0) return true;
  }
  // An empty list lets nothing through, unlike a missing one.
  return false;
}

// A missing or mistyped step on the way down is no error but a plain no, and the session then uses
// UTF-16, the encoding the protocol takes as its default.
bool OffersUtf8(const json& params) {
  auto capabilities = params.find("capabilities");
  if (capabilities == params.end() || !capabilities->is_object()) return false;
  auto general = capabilities->find("general");
  if (general == capabilities->end() || !general->is_object()) return false;
  auto encodings = general->find("positionEncodings");
  if (encodings == general->end() || !encodings->is_array()) return false;
  return std::any_of(encodings->begin(), encodings->end(),
                     [](const json& encoding) { return encoding == kEncodingUtf8; });
}

}  // namespace

bool CheckSavedFileEncoding(const std::string& path, DocumentDiagnostic* warning) {
  // The kind is tested first, so CheckSavedEncoding is not called for a path that StatPath does
  // not report as a file.
  return StatPath(path).kind == PathKind::kFile && CheckSavedEncoding(path, warning);
}

// The outermost guard: whatever escapes the later steps is logged here, so one bad message does
// not end the server.
void LspServer::Handle(std::string body) {
  try {
    json message = ParseJson(body);
    body.clear();
    // clear alone would keep the memory, and the text would then be held beside its parsed copy
    // for the whole handling.
    body.shrink_to_fit();
    if (message.is_discarded()) {
      Log(kLogError, Text(Msg::kNotJson));
      // The id is null because none could be read from the message.
      RespondError(nullptr, kParseError, Text(Msg::kNotJson));
      return;
    }
    Dispatch(message);
  } catch (const std::exception& error) {
    Log(kLogError, Say(Msg::kFailedOn, {Text(Msg::kAMessage), error.what()}));
  } catch (...) {
    Log(kLogError, Say(Msg::kFailedOnBare, {Text(Msg::kAMessage)}));
  }
}

void LspServer::ReadProblem(const std::string& problem) { Log(kLogError, problem); }

void LspServer::Dispatch(json& message) {
  if (!message.is_object()) {
    Log(kLogError, Text(Msg::kNotObject));
    RespondError(nullptr, kInvalidRequest, Text(Msg::kNotObject));
    return;
  }
  // Both iterators and the name taken from them stay good below: moving the value of "params" out
  // leaves the other members in place.
  auto method = message.find("method");
  auto id = message.find("id");
  if (method == message.end() || !method->is_string()) {
    // A response to no request of ours, or nothing: there is no one to answer.
    if (id == message.end()) Log(kLogWarning, Text(Msg::kNotObject));
    // With an id but no method it looks like a response and is dropped without a word.
    return;
  }
  const std::string& name = method->get_ref<const std::string&>();
  // Moved out: a didOpen's params hold the whole text.
  json params = message.contains("params") ? std::move(message["params"]) : json::object();
  // The id alone tells the two apart: a message without one must not be answered, even when it
  // fails.
  if (id == message.end()) {
    Notification(name, params);
  } else if (!id->is_number_integer() && !id->is_string()) {
    RespondError(nullptr, kInvalidRequest, Text(Msg::kBadId));
  } else {
    Request(*id, name, params);
  }
}

void LspServer::Request(const json& id, const std::string& method, const json& params) {
  // Tested before the rest, so after shutdown even a second initialize is refused with this error.
  if (shutdown_) return RespondError(id, kInvalidRequest, Text(Msg::kShutDown));
  if (!initialized_ && method != "initialize") return RespondError(id, kServerNotInitialized, Text(Msg::kNotInitialized));
  try {
    if (method == "initialize") {
      if (initialized_) return RespondError(id, kInvalidRequest, Text(Msg::kInitializedTwice));
      Respond(id, Initialize(params));
    } else if (method == "shutdown") {
      shutdown_ = true;
      Respond(id, nullptr);
    } else if (method == "textDocument/codeAction") {
      Respond(id, CodeActions(params));
    } else {
      // An unknown request must still be answered, or the client would wait for it; an unknown
      // notification is passed over.
      RespondError(id, kMethodNotFound, Say(Msg::kNoMethod, {method}));
    }
  } catch (const ParamsError& error) {
    // The id is known here, so a failure goes back as the answer to this request instead of to the
    // log.
    RespondError(id, kInvalidParams, Say(Msg::kBadParams, {method, error.what}));
  } catch (const std::exception& error) {
    RespondError(id, kInternalError, Say(Msg::kFailedOn, {method, error.what()}));
  } catch (...) {
    RespondError(id, kInternalError, Say(Msg::kFailedOnBare, {method}));
  }
}

void LspServer::Notification(const std::string& method, json& params) {
  if (method == "exit") {
    // Taken before the state is looked at, so exit works at any time. It only sets the flag; the
    // caller sees it through Exited and stops.
    exited_ = true;
    return;
  }
  // Before initialize only exit counts; after shutdown nothing else does.
  if (!initialized_ || shutdown_) return;
  try {
    if (method == "textDocument/didOpen") {
      DidOpen(params);
    } else if (method == "textDocument/didChange") {
      DidChange(params);
    } else if (method == "textDocument/didSave") {
      DidSave(params);
    } else if (method == "textDocument/didClose") {
      DidClose(params);
    } else if (method == "workspace/didChangeConfiguration") {
      for (auto& entry : documents_) Schedule(&entry.second);
    }
    // initialized, $/... and the notifications this server has no use for.
  } catch (const ParamsError& error) {
    Log(kLogError, Say(Msg::kBadParams, {method, error.what}));
  } catch (const std::exception& error) {
    Log(kLogError, Say(Msg::kFailedOn, {method, error.what()}));
  } catch (...) {
    Log(kLogError, Say(Msg::kFailedOnBare, {method}));
  }
}

json LspServer::Initialize(const json& params) {
  // Checked before anything is set, so a refused initialize leaves the server as it was and the
  // client can try again.
  if (!params.is_object()) throw ParamsError{Say(Msg::kParamsNamedNotObject, {"params"})};
  // The client's locale is the editor's own language, nearer the user's
  // wish than the environment an editor passes on; --lang still decides.
  auto locale = params.find("locale");
  if (!setup_.language_given && locale != params.end() && locale->is_string()) {
    SetLanguage(LanguageOfLocale(locale->get_ref<const std::string&>()));
  }
  // Settled once for the session: incoming ranges, checks and outgoing ranges count characters by
  // this encoding.
  encoding_ = OffersUtf8(params) ? PositionEncoding::kUtf8 : PositionEncoding::kUtf16;
  initialized_ = true;
  json sync = {{"openClose", true}, {"change", kSyncIncremental}, {"save", {{"includeText", false}}}};
  json capabilities = {
      {"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? kEncodingUtf8 : kEncodingUtf16},
      {"textDocumentSync", sync},
      {"codeActionProvider", {{"codeActionKinds", {kKindQuickFix, kKindFixAll}}}}};
  return {{"capabilities", capabilities},
          {"serverInfo", {{"name", kServerName}, {"version", setup_.version}}}};
}

// Finds but never creates, so a change or save for a document that was not opened, or was dropped,
// is reported as bad parameters.
LspServer::Document& LspServer::Open(const std::string& uri) {
  auto it = documents_.find(uri);
  if (it == documents_.end()) throw ParamsError{Say(Msg::kNotOpen, {uri})};
  return it->second;
}

void LspServer::ReadSavedWarning(Document* document) {
  // Cleared first, so a warning from an earlier save goes away once the file no longer earns it.
  document->saved_warning.reset();
  // An empty path marks a URI that names no local file; there is nothing on disk to look at.
  if (document->path.empty()) return;
  DocumentDiagnostic warning;
  if (setup_.saved_encoding(document->path, &warning)) document->saved_warning = std::move(warning);
}

void LspServer::Schedule(Document* document) {
  // After a check of 10 ms the wait is 15 ms; after one of 25 ms or more it is zero.
  auto wait = document->check_took < kPublishDelay ? kPublishDelay - document->check_took : LspClock::duration::zero();
  // Replaces an earlier due time, so each further change within the wait pushes the check back.
  document->due = LspClock::now() + wait;
}

void LspServer::DidOpen(json& params) {
  json& item = MutableMember(params, "textDocument");
  const std::string& uri = StringMember(item, "uri");
  long long version = IntMember(item, "version");
  // Called for its type check alone. It must come before the entry is made below, or a message
  // without text would leave an empty document open.
  StringMember(item, "text");
  // Opening a URI that is already open takes over its entry, so each field that depends on the
  // text or path is set anew below.
  Document& document = documents_[uri];
  // Moved, not copied: a script may be megabytes.
  document.text = std::move(MutableMember(item, "text").get_ref<std::string&>());
  document.version = version;
  document.checked = false;
  document.path.clear();
  // Cleared again on failure, so that nothing half-written is taken for a path.
  if (!FileUriToPath(uri, setup_.path_style, &document.path)) document.path.clear();
  ReadSavedWarning(&document);
  Schedule(&document);
}

// Applies the changes in the order given, as a later range refers to the text the earlier ones
// left. Returns false when the edits became too much and the text must be given up.
bool LspServer::ApplyChanges(std::string* text, json& changes, const std::string& uri) {
  TextChanges edits(text, encoding_);
  for (json& change : changes) {
    // Checks the type first, since the get_ref below is for a value known to be a string.
    StringMember(change, "text");
    std::string& new_text = MutableMember(change, "text").get_ref<std::string&>();
    if (!change.contains("range")) {  // the whole text
      edits.ReplaceAll(std::move(new_text));
      continue;
    }
    ChangeResult result = edits.Apply(RangeOf(change["range"]), new_text);
    // A backwards range is logged and the loop goes on with the next change.
    if (result == ChangeResult::kBackwards) Log(kLogWarning, Say(Msg::kBadRange, {uri}));
    if (result == ChangeResult::kTooMuch) return false;
  }
  return true;
}

void LspServer::DidChange(json& params) {
  const json& item = Member(params, "textDocument");
  Document& document = Open(StringMember(item, "uri"));
  // Read before any edit, so that a message with a bad version leaves the text untouched.
  long long version = IntMember(item, "version");
  json& changes = MutableMember(params, "contentChanges");
  if (!changes.is_array()) throw ParamsError{Say(Msg::kParamsNotArray, {"contentChanges"})};
  if (!ApplyChanges(&document.text, changes, StringMember(item, "uri"))) {
    // The text can no longer be known: the document is dropped until the
    // editor opens it again.
    const std::string uri = StringMember(item, "uri");
    Log(kLogWarning, Say(Msg::kTooManyChanges, {uri}));
    // Destroys what document refers to, so nothing below may use it. Later changes to this URI
    // fail in Open until a new didOpen.
    documents_.erase(uri);
    // An empty list takes away the marks the editor still shows, which no later check would
    // correct.
    Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    return;
  }
  document.version = version;
  // Makes the next call of Checked run again; the old result's ranges belong to the old text.
  document.checked = false;
  Schedule(&document);
}

void LspServer::DidSave(const json& params) {
  Document& document = Open(StringMember(Member(params, "textDocument"), "uri"));
  // Saving changes the file, not the open text: only the warning about the file is read again, and
  // a check that is still current is reused.
  ReadSavedWarning(&document);
  Schedule(&document);
}

void LspServer::DidClose(const json& params) {
  const std::string& uri = StringMember(Member(params, "textDocument"), "uri");
  // The entry takes its due time with it, so a publication still waiting is not sent after the
  // close.
  if (documents_.erase(uri) == 0) throw ParamsError{Say(Msg::kNotOpen, {uri})};
  Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

// Diagnostics alone come from a check without the mend, which halves the
// time from a change to its diagnostics; code actions check again with it.
const DocumentCheck& LspServer::Checked(Document* document, DocumentFixes fixes) {
  bool with_fixes = fixes == DocumentFixes::kMake;
  // Runs again when the text changed or when fixes are wanted and the stored check has none. A
  // stored check with fixes also serves a caller that does not need them.
  if (!document->checked || (with_fixes && !document->fixed)) {
    auto start = LspClock::now();
    document->check = CheckDocument(document->text, encoding_, fixes);
    // Only the check without fixes is timed, as it is the one Schedule spaces out.
    if (!with_fixes) document->check_took = LspClock::now() - start;
    // Set after the check, so if a changed text's check throws, the old result is not taken for a
    // current one.
    document->checked = true;
    document->fixed = with_fixes;
  }
  return document->check;
}

json LspServer::DiagnosticJson(const std::string& uri, const DocumentDiagnostic& diagnostic) const {
  json out = {{"range", RangeJson(diagnostic.range)},
              {"severity", diagnostic.severity == Severity::kError ? kSeverityError : kSeverityWarning},
              {"code", diagnostic.code},
              {"source", kSource},
              {"message", diagnostic.message}};
  // Each related range lies in this same document and carries the same fixed text; the key is left
  // out when there are none.
  if (!diagnostic.related.empty()) {
    json related = json::array();
    std::transform(diagnostic.related.begin(), diagnostic.related.end(), std::back_inserter(related),
                   [&](const TextRange& range) {
                     return json{{"location", {{"uri", uri}, {"range", RangeJson(range)}}}, {"message", Text(Msg::kRelatedBlank)}};
                   });
    out["relatedInformation"] = std::move(related);
  }
  return out;
}

void LspServer::Publish(const std::string& uri, Document* document) {
  document->due.reset();
  const DocumentCheck& check = Checked(document, DocumentFixes::kLeave);
  json diagnostics = json::array();
  // Goes ahead of the check's own findings. It comes from the file on disk and is kept apart, so a
  // new check of the text does not lose it.
  if (document->saved_warning) diagnostics.push_back(DiagnosticJson(uri, *document->saved_warning));
  std::transform(check.diagnostics.begin(), check.diagnostics.end(), std::back_inserter(diagnostics),
                 [&](const DocumentDiagnostic& diagnostic) { return DiagnosticJson(uri, diagnostic); });
  // The version tells the editor which state of the text the ranges belong to.
  Notify("textDocument/publishDiagnostics",
         {{"uri", uri}, {"version", document->version}, {"diagnostics", std::move(diagnostics)}});
}

// Publishes each document whose time has come by now; passing the largest time point publishes
// whatever is waiting.
void LspServer::PublishDue(LspClock::time_point now) {
  for (auto& entry : documents_) {
    if (!entry.second.due || *entry.second.due > now) continue;
    // Caught for each document, so one that fails does not keep the others from being published.
    try {
      Publish(entry.first, &entry.second);
    } catch (const std::exception& error) {
      // With no due time left the document is not tried again until something schedules it; a time
      // in the past would make the caller's wait end at once, over and over.
      entry.second.due.reset();
      Log(kLogError, Say(Msg::kFailedOn, {entry.first, error.what()}));
    }
  }
}

// The earliest due time bounds the caller's wait for input; empty means it may wait for a message
// without limit.
std::optional<LspClock::time_point> LspServer::NextDue() const {
  std::optional<LspClock::time_point> next;
  for (const auto& entry : documents_) {
    // cppcheck-suppress useStlAlgorithm ; the earliest of the optional times, which no algorithm says plainer
    if (entry.second.due && (!next || *entry.second.due < *next)) next = entry.second.due;
  }
  return next;
}

json LspServer::CodeActions(const json& params) {
  const std::string& uri = StringMember(Member(params, "textDocument"), "uri");
  TextRange asked = RangeOf(Member(params, "range"));
  const json& context = Member(params, "context");
  Document& document = Open(uri);
  // Works on the text as it is now, even if its diagnostics are still waiting to be published, and
  // leaves the due time alone.
  const DocumentCheck& check = Checked(&document, DocumentFixes::kMake);
  json actions = json::array();
  if (KindWanted(context, kKindQuickFix)) {
    for (const DocumentDiagnostic& diagnostic : check.diagnostics) {
      // A finding without a fix offers no action, nor does one the asked range does not touch.
      if (diagnostic.fix.empty() || !Overlaps(diagnostic.range, asked)) continue;
      actions.push_back({{"title", Say(Msg::kFixOne, {diagnostic.message})},
                         {"kind", kKindQuickFix},
                         {"isPreferred", true},
                         {"diagnostics", {DiagnosticJson(uri, diagnostic)}},
                         {"edit", {{"changes", {{uri, EditsJson(diagnostic.fix)}}}}}});
    }
  }
  // Covers the whole document, so the asked range plays no part here.
  if (KindWanted(context, kKindFixAll) && !check.fix_all.empty()) {
    actions.push_back({{"title", Text(Msg::kFixAll)},
                       {"kind", kKindFixAll},
                       {"edit", {{"changes", {{uri, EditsJson(check.fix_all)}}}}}});
  }
  return actions;
}

void LspServer::Respond(const json& id, json result) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LspServer::RespondError(const json& id, int code, const std::string& message) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void LspServer::Notify(const std::string& method, json params) {
  Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// Goes to the client as a message of its own, so it can be used where there is no request to
// answer.
void LspServer::Log(int type, const std::string& message) {
  Notify("window/logMessage", {{"type", type}, {"message", message}});
}

void LspServer::Send(const json& message) {
  // Text from the editor that is not UTF-8 goes out replaced, not thrown on.
  std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  if (output_failed_) return;
  // One failure ends the output for good: after a message cut short the client could not tell
  // where the next one starts. The run loop sees the flag through OutputFailed and stops.
  if (!WriteMessage(sink_, body)) output_failed_ = true;
}

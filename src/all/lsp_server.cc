#include "lsp_server.h"

#include <string>
#include <utility>
#include <vector>

#include "catalog.h"
#include "files.h"
#include "lsp_json.h"
#include "lsp_message.h"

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

bool Before(const TextPosition& a, const TextPosition& b) {
  return a.line < b.line || (a.line == b.line && a.character < b.character);
}

// Ranges that meet at a point overlap too: an editor asks at the cursor.
bool Overlaps(const TextRange& a, const TextRange& b) {
  // Neither range ends before the other starts. For 3:0 to 3:5, a cursor at 3:5 counts as touching
  // and one at 3:6 does not.
  return !Before(a.end, b.start) && !Before(b.end, a.start);
}

std::string NotOpen(const std::string& uri) { return Say(Msg::kNotOpen, {uri}); }

// The params read whole, then handed to handle; or their problem.
template <typename T, typename Handler>
std::string WithParams(Parsed<T> read, Handler handle) {
  return read.ok() ? handle(std::move(*read)) : read.problem();
}

}  // namespace

SavedFile CheckSavedRegularFile(const std::string& path, std::string_view utf8_text) {
  if (StatPath(path).kind != PathKind::kFile) return SavedFile{};
  return CheckSavedFile(path, utf8_text);
}

void LspServer::Handle(std::string body) {
  try {
    MendLoneSurrogates(&body);
    json read_before_error;
    json message = ParseJson(body, &read_before_error);
    body.clear();
    body.shrink_to_fit();
    if (message.is_discarded()) return Unreadable(read_before_error);
    Envelope envelope = ReadEnvelope(message);
    Dispatch(envelope);
  } catch (const std::exception& error) {
    Log(kLogError, Say(Msg::kFailedOn, {Text(Msg::kAMessage), error.what()}));
  } catch (...) {
    Log(kLogError, Say(Msg::kFailedOnBare, {Text(Msg::kAMessage)}));
  }
}

// Whatever the message would have changed, the server's copy may now
// differ from the editor's: those documents go.
void LspServer::Unreadable(const json& read_before_error) {
  Log(kLogError, Text(Msg::kNotJson));
  RespondError(nullptr, kParseError, Text(Msg::kNotJson));
  DocumentsReached reached = ReachOfUnreadable(read_before_error);
  if (reached.which == DocumentsReached::Which::kOne) {
    if (documents_.Find(reached.uri) != nullptr) Drop(reached.uri);
  } else if (reached.which == DocumentsReached::Which::kAll) {
    for (const std::string& uri : documents_.Uris()) Drop(uri);
  }
}

void LspServer::ReadProblem(const std::string& problem) { Log(kLogError, problem); }

void LspServer::MessageSkipped(const std::string& problem) {
  Log(kLogError, problem);
  for (const std::string& uri : documents_.Uris()) Drop(uri);
}

void LspServer::Dispatch(Envelope& message) {
  switch (message.kind) {
    case MessageKind::kRequest:
      return Request(message.id, message.method, message.params);
    case MessageKind::kNotification:
      return Notification(message.method, message.params);
    case MessageKind::kResponse:
      return;  // to no request of ours: there is no one to answer
    case MessageKind::kNoMethod:
      return Log(kLogWarning, Text(Msg::kNotObject));
    case MessageKind::kNotObject:
      Log(kLogError, Text(Msg::kNotObject));
      return RespondError(nullptr, kInvalidRequest, Text(Msg::kNotObject));
    case MessageKind::kBadId:
      return RespondError(nullptr, kInvalidRequest, Text(Msg::kBadId));
    case MessageKind::kBadMethod:
      return RespondError(message.id, kInvalidRequest, Say(Msg::kParamsNotString, {"method"}));
  }
}

void LspServer::Request(const json& id, const std::string& method, const json& params) {
  if (shutdown_) return RespondError(id, kInvalidRequest, Text(Msg::kShutDown));
  if (!initialized_ && method != kInitialize) {
    return RespondError(id, kServerNotInitialized, Text(Msg::kNotInitialized));
  }
  if (method == kInitialize && initialized_) return RespondError(id, kInvalidRequest, Text(Msg::kInitializedTwice));
  if (method != kInitialize && method != kShutdown && method != kCodeAction) {
    return RespondError(id, kMethodNotFound, Say(Msg::kNoMethod, {method}));
  }
  try {
    Parsed<json> answer = Answer(method, params);
    if (!answer.ok()) return RespondError(id, kInvalidParams, Say(Msg::kBadParams, {method, answer.problem()}));
    Respond(id, std::move(*answer));
  } catch (const std::exception& error) {
    RespondError(id, kInternalError, Say(Msg::kFailedOn, {method, error.what()}));
  } catch (...) {
    RespondError(id, kInternalError, Say(Msg::kFailedOnBare, {method}));
  }
}

Parsed<json> LspServer::Answer(const std::string& method, const json& params) {
  if (method == kInitialize) {
    Parsed<InitializeParams> read = ParseInitialize(params);
    if (!read.ok()) return Parsed<json>::Problem(read.problem());
    return Initialize(*read);
  }
  if (method == kShutdown) {
    shutdown_ = true;
    return json(nullptr);
  }
  Parsed<CodeActionParams> read = ParseCodeAction(params);
  if (!read.ok()) return Parsed<json>::Problem(read.problem());
  return CodeActions(*read);
}

void LspServer::Notification(const std::string& method, json& params) {
  if (method == kExit) {
    exited_ = true;
    return;
  }
  // Before initialize only exit counts; after shutdown nothing else does.
  if (!initialized_ || shutdown_) return;
  try {
    std::string problem = Notified(method, params);
    if (!problem.empty()) Log(kLogError, Say(Msg::kBadParams, {method, problem}));
  } catch (const std::exception& error) {
    Log(kLogError, Say(Msg::kFailedOn, {method, error.what()}));
  } catch (...) {
    Log(kLogError, Say(Msg::kFailedOnBare, {method}));
  }
}

std::string LspServer::Notified(const std::string& method, json& params) {
  if (method == kDidOpen) {
    return WithParams(ParseDidOpen(params), [this](DidOpenParams&& read) { return DidOpen(std::move(read)); });
  }
  if (method == kDidChange) {
    return WithParams(ParseDidChange(params), [this](DidChangeParams&& read) { return DidChange(std::move(read)); });
  }
  if (method == kDidSave) {
    return WithParams(ParseDocument(params), [this](DocumentParams&& read) { return DidSave(read); });
  }
  if (method == kDidClose) {
    return WithParams(ParseDocument(params), [this](DocumentParams&& read) { return DidClose(read); });
  }
  if (method == kDidChangeConfiguration) DidChangeConfiguration(ParseConfiguration(params));
  // initialized, $/... and the notifications this server has no use for.
  return "";
}

// The note of the diagnostics a publish leaves out, and how to list them.
std::string LspServer::MoreMessage(const std::string& path, std::size_t left_out) const {
  std::string count = SayCount(CountMsg::kFindings, left_out);
  std::string shown = std::to_string(max_diagnostics_);
  if (path.empty()) return Say(Msg::kMoreNotShownUnsaved, {count, shown});
  return Say(Msg::kMoreNotShown, {count, shown, path});
}

json LspServer::Initialize(const InitializeParams& params) {
  // The client's locale is the editor's own language, nearer the user's
  // wish than the environment an editor passes on; --lang still decides.
  if (!setup_.language_given && params.locale) SetLanguage(LanguageOfLocale(*params.locale));
  encoding_ = params.offers_utf8 ? PositionEncoding::kUtf8 : PositionEncoding::kUtf16;
  TakeSettings(params.settings, kDefaultMaxDiagnostics);
  initial_max_diagnostics_ = max_diagnostics_;
  initialized_ = true;
  return InitializeResult(encoding_, setup_.version);
}

// A setting a message leaves out is otherwise; one it gives wrong stays.
void LspServer::TakeSettings(const Settings& settings, unsigned long long otherwise) {
  if (settings.max_unusable) {
    Log(kLogWarning, Say(Msg::kBadSetting, {std::string(kSettingsSection) + "." + kMaxDiagnostics,
                                            std::to_string(max_diagnostics_)}));
    return;
  }
  max_diagnostics_ = settings.max_diagnostics.value_or(otherwise);
}

// Clients send their settings whether they changed or not (eglot on each
// open): only a change to what a publish shows publishes again.
void LspServer::DidChangeConfiguration(const Settings& settings) {
  unsigned long long before = max_diagnostics_;
  TakeSettings(settings, initial_max_diagnostics_);
  if (max_diagnostics_ == before) return;
  for (auto& entry : documents_) Schedule(&entry.second);
}

void LspServer::ReadSavedFile(Document* document) {
  document->saved_warning.reset();
  document->saved_shows_other_text = false;
  if (document->path.empty()) return;
  SavedFile saved = setup_.saved_file(document->path, document->text);
  document->saved_warning = std::move(saved.warning);
  document->saved_shows_other_text = saved.shows_other_text;
}

void LspServer::Schedule(Document* document) {
  // After a check of 10 ms the wait is 15 ms; after one of 25 ms or more it is zero.
  auto wait = document->check_took < kPublishDelay ? kPublishDelay - document->check_took : LspClock::duration::zero();
  // Replaces an earlier due time, so each further change within the wait pushes the check back.
  document->due = LspClock::now() + wait;
}

void LspServer::Drop(const std::string& uri) {
  documents_.Close(uri);
  Notify(kPublishDiagnostics, {{"uri", uri}, {"diagnostics", json::array()}});
}

std::string LspServer::DidOpen(DidOpenParams&& params) {
  Document& document = documents_.Open(params.uri, params.version, std::move(params.text));
  document.path.clear();
  if (!FileUriToPath(params.uri, setup_.path_style, &document.path)) document.path.clear();
  ReadSavedFile(&document);
  Schedule(&document);
  return "";
}

std::string LspServer::DidChange(DidChangeParams&& params) {
  Document* document = documents_.Find(params.uri);
  if (document == nullptr) return NotOpen(params.uri);
  const std::string uri = params.uri;
  switch (documents_.Change(document, std::move(params), encoding_)) {
    case ChangeOutcome::kApplied:
      Schedule(document);
      break;
    case ChangeOutcome::kBackwards:
      Log(kLogWarning, Say(Msg::kBadRange, {uri}));
      Drop(uri);
      break;
    case ChangeOutcome::kTooMuch:
      Log(kLogWarning, Say(Msg::kTooManyChanges, {uri}));
      Drop(uri);
      break;
  }
  return "";
}

std::string LspServer::DidSave(const DocumentParams& params) {
  Document* document = documents_.Find(params.uri);
  if (document == nullptr) return NotOpen(params.uri);
  ReadSavedFile(document);
  Schedule(document);
  return "";
}

std::string LspServer::DidClose(const DocumentParams& params) {
  if (!documents_.Close(params.uri)) return NotOpen(params.uri);
  Notify(kPublishDiagnostics, {{"uri", params.uri}, {"diagnostics", json::array()}});
  return "";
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

void LspServer::Publish(const std::string& uri, Document* document) {
  document->due.reset();
  const DocumentCheck& check = Checked(document, DocumentFixes::kLeave);
  // What is said of the text as a whole comes first, past any limit.
  std::vector<const DocumentDiagnostic*> foremost;
  std::optional<DocumentDiagnostic> saved_misread;
  if (document->saved_warning) foremost.push_back(&*document->saved_warning);
  if (check.misread) {
    foremost.push_back(&*check.misread);
  } else if (document->saved_shows_other_text) {
    saved_misread = MisreadHint();
    foremost.push_back(&*saved_misread);
  }
  if (check.end_of_text) foremost.push_back(&*check.end_of_text);
  json diagnostics = DiagnosticsJson(uri, foremost, check.diagnostics, max_diagnostics_, [&](std::size_t left_out) {
    return MoreMessage(document->path, left_out);
  });
  Notify(kPublishDiagnostics, {{"uri", uri}, {"version", document->version}, {"diagnostics", std::move(diagnostics)}});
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

Parsed<json> LspServer::CodeActions(const CodeActionParams& params) {
  Document* document = documents_.Find(params.uri);
  if (document == nullptr) return Parsed<json>::Problem(NotOpen(params.uri));
  const DocumentCheck& check = Checked(document, DocumentFixes::kMake);
  json actions = json::array();
  if (KindWanted(params.only, kKindQuickFix)) {
    bool twin_here = false;
    for (const DocumentDiagnostic& diagnostic : check.diagnostics) {
      if (!diagnostic.fix.empty() && Overlaps(diagnostic.range, params.range)) {
        actions.push_back(QuickFixJson(params.uri, diagnostic));
        twin_here = twin_here || !diagnostic.fix_title.empty();
      }
    }
    // Beside a twin's own fix, one for them all once there is more than one.
    if (twin_here && check.twin_fixes.size() > 1) actions.push_back(TwinFixAllJson(params.uri, check.twin_fixes));
  }
  if (KindWanted(params.only, kKindFixAll) && !check.fix_all.empty()) {
    actions.push_back(FixAllJson(params.uri, check));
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

void LspServer::Log(int type, const std::string& message) {
  Notify(kLogMessage, {{"type", type}, {"message", message}});
}

void LspServer::Send(const json& message) {
  // Text from the editor that is not UTF-8 goes out replaced, not thrown on.
  std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  if (output_failed_) return;
  // One failure ends the output for good: after a message cut short the client could not tell
  // where the next one starts. The run loop sees the flag through OutputFailed and stops.
  if (!WriteMessage(sink_, body)) output_failed_ = true;
}

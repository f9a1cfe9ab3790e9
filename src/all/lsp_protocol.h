// The protocol's messages as typed values. Each message's envelope and its
// params are read here whole, before any of it acts, and a message that
// cannot be used comes back as a value that says why; the values the
// server sends are turned to JSON here too. Nothing here acts on a message.
#ifndef SCENCHECK_ALL_LSP_PROTOCOL_H_
#define SCENCHECK_ALL_LSP_PROTOCOL_H_

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "document_check.h"

// The methods the server knows.
constexpr char kInitialize[] = "initialize";
constexpr char kShutdown[] = "shutdown";
constexpr char kExit[] = "exit";
constexpr char kCodeAction[] = "textDocument/codeAction";
constexpr char kDidOpen[] = "textDocument/didOpen";
constexpr char kDidChange[] = "textDocument/didChange";
constexpr char kDidSave[] = "textDocument/didSave";
constexpr char kDidClose[] = "textDocument/didClose";
constexpr char kDidChangeConfiguration[] = "workspace/didChangeConfiguration";
constexpr char kPublishDiagnostics[] = "textDocument/publishDiagnostics";
constexpr char kLogMessage[] = "window/logMessage";

// The settings' names, as a client passes them.
constexpr char kSettingsSection[] = "scencheck";
constexpr char kMaxDiagnostics[] = "maxDiagnostics";

// The code action kinds the server offers.
constexpr char kKindQuickFix[] = "quickfix";
constexpr char kKindFixAll[] = "source.fixAll.scencheck";

// A value, or in words why there is none.
template <typename T>
class Parsed {
 public:
  // Implicit, as std::optional's: a handler returns its value as it is.
  // cppcheck-suppress noExplicitConstructor
  Parsed(T value) : value_(std::move(value)) {}
  static Parsed Problem(std::string what) { return Parsed(std::nullopt, std::move(what)); }

  bool ok() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const std::string& problem() const { return problem_; }

 private:
  Parsed(std::nullopt_t, std::string what) : problem_(std::move(what)) {}
  std::optional<T> value_;
  std::string problem_;
};

// What a message is, by its envelope.
enum class MessageKind {
  kRequest,       // a method and an id: answered
  kNotification,  // a method alone
  kResponse,      // an id without a method: a response to no request of ours
  kNoMethod,      // neither a method that is a string nor an id
  kNotObject,     // not a JSON object
  kBadId,         // a method with an id that is neither a number nor a string
  kBadMethod,     // an id with a method that is not a string
};

struct Envelope {
  MessageKind kind;
  nlohmann::json id;  // a request's; a kBadMethod's when it is a number or a string, else null
  std::string method;
  nlohmann::json params;  // an object when the message has none
};

// The message's envelope; its params are moved out, since a didOpen's hold
// the whole text.
Envelope ReadEnvelope(nlohmann::json& message);

// Which open documents a message that could not be read could have
// changed, by what was read of it before the error: none when its method
// changes no document, the one its params name, else every one.
struct DocumentsReached {
  enum class Which { kNone, kOne, kAll } which;
  std::string uri;  // for kOne
};
DocumentsReached ReachOfUnreadable(const nlohmann::json& read_before_error);

// The server's settings as one message gives them: initialize's
// initializationOptions hold {"maxDiagnostics": N}, didChangeConfiguration's
// settings the section {"scencheck": {"maxDiagnostics": N}}.
struct Settings {
  std::optional<unsigned long long> max_diagnostics;  // none: not given
  bool max_unusable = false;  // given, but not a whole number from 0
};

struct InitializeParams {
  std::optional<std::string> locale;
  bool offers_utf8 = false;  // the client can count positions in UTF-8
  Settings settings;
};

struct CodeActionParams {
  std::string uri;
  TextRange range;
  std::optional<std::vector<std::string>> only;  // the kinds asked, when given
};

struct DidOpenParams {
  std::string uri;
  long long version;
  std::string text;
};

struct ContentChange {
  std::optional<TextRange> range;  // none: the whole text
  std::string text;
};

struct DidChangeParams {
  std::string uri;
  long long version;
  std::vector<ContentChange> changes;
};

// didSave's and didClose's: the document alone.
struct DocumentParams {
  std::string uri;
};

// Each reads the params whole; the ones that hold a text move it out.
Parsed<InitializeParams> ParseInitialize(const nlohmann::json& params);
Parsed<CodeActionParams> ParseCodeAction(const nlohmann::json& params);
Parsed<DidOpenParams> ParseDidOpen(nlohmann::json& params);
Parsed<DidChangeParams> ParseDidChange(nlohmann::json& params);
Parsed<DocumentParams> ParseDocument(const nlohmann::json& params);
// Settings that are not an object, or hold none of the server's, give none.
Settings ParseConfiguration(const nlohmann::json& params);

// Whether only lets kind through: absent, or a kind it starts with.
bool KindWanted(const std::optional<std::vector<std::string>>& only, const std::string& kind);

nlohmann::json InitializeResult(PositionEncoding encoding, const std::string& version);
nlohmann::json DiagnosticJson(const std::string& uri, const DocumentDiagnostic& diagnostic);
// The diagnostics of one publish: foremost, then the rest, at most max in
// all (0: no limit). Past it the last place goes to a note at the first
// one left out, whose text says how many are (more_message).
nlohmann::json DiagnosticsJson(const std::string& uri, const std::vector<const DocumentDiagnostic*>& foremost,
                               const std::vector<DocumentDiagnostic>& rest, unsigned long long max,
                               const std::function<std::string(std::size_t left_out)>& more_message);
nlohmann::json QuickFixJson(const std::string& uri, const DocumentDiagnostic& diagnostic);
// The whole mend, with the twins of the characters code page 932 lacks.
nlohmann::json FixAllJson(const std::string& uri, const DocumentCheck& check);
// A quick fix that gives every such character its twin at once.
nlohmann::json TwinFixAllJson(const std::string& uri, const std::vector<TextEdit>& twin_fixes);

#endif  // SCENCHECK_ALL_LSP_PROTOCOL_H_

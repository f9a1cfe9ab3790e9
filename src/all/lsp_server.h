// scencheck-all --lsp: a language server on standard input and output that
// checks each open document's text as the editor holds it and publishes
// the findings, with the mend's changes as code actions.
#ifndef SCENCHECK_ALL_LSP_SERVER_H_
#define SCENCHECK_ALL_LSP_SERVER_H_

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "document_check.h"
#include "lsp_documents.h"
#include "lsp_protocol.h"
#include "lsp_stream.h"
#include "file_uri.h"

// Reads what the saved file says of the editor's text, as CheckSavedFile does.
typedef SavedFile (*SavedFileFn)(const std::string& path, std::string_view utf8_text);

// CheckSavedFile for a regular file only: the open of a FIFO would wait
// for a writer, and the server with it.
SavedFile CheckSavedRegularFile(const std::string& path, std::string_view utf8_text);

// What VS Code shows of a file's diagnostics.
constexpr unsigned long long kDefaultMaxDiagnostics = 1000;

struct ServerSetup {
  std::string version;  // for serverInfo
  SavedFileFn saved_file = CheckSavedRegularFile;
  PathStyle path_style = kNativePathStyle;
  // --lang was given: the client's locale does not change the language.
  bool language_given = false;
};

// The protocol's state and the open documents; every message goes through
// Handle, which reads it whole into typed values (lsp_protocol) before the
// handlers act on them, and PublishDue sends the findings whose wait is over.
class LspServer {
 public:
  LspServer(ByteSink* sink, ServerSetup setup) : sink_(sink), setup_(std::move(setup)) {}

  // One message's body, freed as soon as it is parsed.
  void Handle(std::string body);
  // A message the framing could not deliver.
  void ReadProblem(const std::string& problem);
  // A message read past unread (too large): whatever it changed is lost.
  void MessageSkipped(const std::string& problem);
  void PublishDue(LspClock::time_point now);
  // When the next document is due, if any is.
  std::optional<LspClock::time_point> NextDue() const;

  bool Exited() const { return exited_; }
  // 0 after shutdown, 1 without.
  int ExitStatus() const { return shutdown_ ? 0 : 1; }
  // A write to the client failed: the server can only end.
  bool OutputFailed() const { return output_failed_; }

 private:
  void Unreadable(const nlohmann::json& read_before_error);
  void Dispatch(Envelope& message);
  void Request(const nlohmann::json& id, const std::string& method, const nlohmann::json& params);
  void Notification(const std::string& method, nlohmann::json& params);
  // What a handler of a request gives back: its result, or why its params
  // cannot be used (InvalidParams).
  Parsed<nlohmann::json> Answer(const std::string& method, const nlohmann::json& params);
  // A notification's handling; why its params cannot be used, or "".
  std::string Notified(const std::string& method, nlohmann::json& params);

  // The handlers: typed params in, the result or the problem out.
  nlohmann::json Initialize(const InitializeParams& params);
  Parsed<nlohmann::json> CodeActions(const CodeActionParams& params);
  std::string DidOpen(DidOpenParams&& params);
  std::string DidChange(DidChangeParams&& params);
  std::string DidSave(const DocumentParams& params);
  std::string DidClose(const DocumentParams& params);
  void DidChangeConfiguration(const Settings& settings);
  void TakeSettings(const Settings& settings, unsigned long long otherwise);

  void ReadSavedFile(Document* document);
  void Schedule(Document* document);
  // The text can no longer be known: the document is dropped, and its
  // findings with it, until the editor opens it again.
  void Drop(const std::string& uri);
  const DocumentCheck& Checked(Document* document, DocumentFixes fixes);
  void Publish(const std::string& uri, Document* document);
  std::string MoreMessage(const std::string& path, std::size_t left_out) const;

  void Respond(const nlohmann::json& id, nlohmann::json result);
  void RespondError(const nlohmann::json& id, int code, const std::string& message);
  void Notify(const std::string& method, nlohmann::json params);
  void Log(int type, const std::string& message);
  void Send(const nlohmann::json& message);

  ByteSink* sink_;
  ServerSetup setup_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  bool output_failed_ = false;
  // The setting as initialize gave it, which a configuration without it
  // leaves; and as it stands.
  unsigned long long initial_max_diagnostics_ = kDefaultMaxDiagnostics;
  unsigned long long max_diagnostics_ = kDefaultMaxDiagnostics;
  DocumentStore documents_;
};

#endif  // SCENCHECK_ALL_LSP_SERVER_H_

// scencheck-all --lsp: a language server on standard input and output that
// checks each open document's text as the editor holds it and publishes
// the findings, with the mend's changes as code actions.
#ifndef SCENCHECK_ALL_LSP_SERVER_H_
#define SCENCHECK_ALL_LSP_SERVER_H_

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "document_check.h"
#include "lsp_message.h"
#include "lsp_stream.h"
#include "file_uri.h"

using LspClock = std::chrono::steady_clock;

// Reads the saved file's encoding warning, as CheckSavedEncoding does.
typedef bool (*SavedEncodingFn)(const std::string& path, DocumentDiagnostic* warning);

// CheckSavedEncoding for a regular file only: the open of a FIFO would wait
// for a writer, and the server with it.
bool CheckSavedFileEncoding(const std::string& path, DocumentDiagnostic* warning);

struct ServerSetup {
  std::string version;  // for serverInfo
  SavedEncodingFn saved_encoding = CheckSavedFileEncoding;
  PathStyle path_style = kNativePathStyle;
  // --lang was given: the client's locale does not change the language.
  bool language_given = false;
};

// The documents and the protocol's state; every message goes through
// Handle, and PublishDue sends the findings whose wait is over.
class LspServer {
 public:
  LspServer(ByteSink* sink, ServerSetup setup) : sink_(sink), setup_(std::move(setup)) {}

  // One message's body, freed as soon as it is parsed.
  void Handle(std::string body);
  // A message the framing could not deliver.
  void ReadProblem(const std::string& problem);
  void PublishDue(LspClock::time_point now);
  // When the next document is due, if any is.
  std::optional<LspClock::time_point> NextDue() const;

  bool Exited() const { return exited_; }
  // 0 after shutdown, 1 without.
  int ExitStatus() const { return shutdown_ ? 0 : 1; }
  // A write to the client failed: the server can only end.
  bool OutputFailed() const { return output_failed_; }

 private:
  struct Document {
    std::string text;
    long long version = 0;
    std::string path;  // for a file: URI
    std::optional<DocumentDiagnostic> saved_warning;
    std::optional<LspClock::time_point> due;
    bool checked = false;  // check holds the findings of text
    bool fixed = false;    // and the mend's changes for them
    LspClock::duration check_took{};  // the last check's time
    DocumentCheck check;
  };

  void Dispatch(nlohmann::json& message);
  // One notification's changes, in order; false when they cost too much to
  // follow.
  bool ApplyChanges(std::string* text, nlohmann::json& changes, const std::string& uri);
  void Request(const nlohmann::json& id, const std::string& method, const nlohmann::json& params);
  void Notification(const std::string& method, nlohmann::json& params);
  nlohmann::json Initialize(const nlohmann::json& params);
  nlohmann::json CodeActions(const nlohmann::json& params);
  void DidOpen(nlohmann::json& params);
  void DidChange(nlohmann::json& params);
  void DidSave(const nlohmann::json& params);
  void DidClose(const nlohmann::json& params);
  void ReadSavedWarning(Document* document);
  void Schedule(Document* document);
  Document& Open(const std::string& uri);
  const DocumentCheck& Checked(Document* document, DocumentFixes fixes);
  void Publish(const std::string& uri, Document* document);
  nlohmann::json DiagnosticJson(const std::string& uri, const DocumentDiagnostic& diagnostic) const;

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
  std::map<std::string, Document> documents_;
};

#endif  // SCENCHECK_ALL_LSP_SERVER_H_

// The open documents, by URI: each one's text as the editor holds it, its
// version, and what the server knows of it besides (the saved file's
// warning, when its findings are due, its last check).
#ifndef SCENCHECK_ALL_LSP_DOCUMENTS_H_
#define SCENCHECK_ALL_LSP_DOCUMENTS_H_

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document_check.h"
#include "lsp_protocol.h"

using LspClock = std::chrono::steady_clock;

struct Document {
  std::string text;
  long long version = 0;
  std::string path;  // for a file: URI
  std::optional<DocumentDiagnostic> saved_warning;
  bool saved_shows_other_text = false;  // SavedFile's, as last read
  std::optional<LspClock::time_point> due;
  bool checked = false;  // check holds the findings of text
  bool fixed = false;    // and the mend's changes for them
  LspClock::duration check_took{};  // the last check's time
  DocumentCheck check;
};

enum class ChangeOutcome {
  kApplied,
  kBackwards,  // a range ends before it starts: the text can no longer be known
  kTooMuch,    // the changes cost too much to follow: nor can it
};

class DocumentStore {
 public:
  // The document of uri, opened afresh with text; the time of its last
  // check stays.
  Document& Open(const std::string& uri, long long version, std::string&& text);
  // nullptr when it is not open.
  Document* Find(const std::string& uri);
  // false when it was not open.
  bool Close(const std::string& uri);
  std::vector<std::string> Uris() const;

  // The changes, in order, each on the text the ones before it left. Past
  // kApplied the text is part changed: the document must be closed.
  ChangeOutcome Change(Document* document, DidChangeParams&& change, PositionEncoding encoding);

  std::map<std::string, Document>::iterator begin() { return documents_.begin(); }
  std::map<std::string, Document>::iterator end() { return documents_.end(); }
  std::map<std::string, Document>::const_iterator begin() const { return documents_.begin(); }
  std::map<std::string, Document>::const_iterator end() const { return documents_.end(); }

 private:
  std::map<std::string, Document> documents_;
};

#endif  // SCENCHECK_ALL_LSP_DOCUMENTS_H_

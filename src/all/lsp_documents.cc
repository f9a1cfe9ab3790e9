/*
 * Keeps open documents by URI and brings their texts up to date with the editor's edits. Open and
 * a Change that succeeds both clear the checked flag, so findings made for an older text are not
 * taken for the new one's.
 */
#include "lsp_documents.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "lsp_text.h"

Document& DocumentStore::Open(const std::string& uri, long long version, std::string&& text) {
  // A URI that is already open gets its existing entry back, so whatever is not assigned below
  // keeps its value, check_took included.
  Document& document = documents_[uri];
  document.text = std::move(text);
  document.version = version;
  document.checked = false;
  return document;
}

Document* DocumentStore::Find(const std::string& uri) {
  auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : &it->second;
}

bool DocumentStore::Close(const std::string& uri) { return documents_.erase(uri) != 0; }

std::vector<std::string> DocumentStore::Uris() const {
  std::vector<std::string> uris;
  uris.reserve(documents_.size());
  std::transform(documents_.begin(), documents_.end(), std::back_inserter(uris),
                 [](const auto& entry) { return entry.first; });
  return uris;
}

ChangeOutcome DocumentStore::Change(Document* document, DidChangeParams&& change, PositionEncoding encoding) {
  {
    TextChanges edits(&document->text, encoding);
    for (ContentChange& one : change.changes) {
      if (!one.range) {
        edits.ReplaceAll(std::move(one.text));
        continue;
      }
      ChangeResult result = edits.Apply(*one.range, one.text);
      // Leaves version and checked as they were, though earlier changes in the list have already
      // gone to edits.
      if (result == ChangeResult::kBackwards) return ChangeOutcome::kBackwards;
      if (result == ChangeResult::kTooMuch) return ChangeOutcome::kTooMuch;
    }
  }
  document->version = change.version;
  document->checked = false;
  return ChangeOutcome::kApplied;
}

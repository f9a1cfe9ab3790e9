// The check of an editor's text as it will be saved: the text, UTF-8 as
// the editor holds it, turned to code page 932 with its own line ends and
// checked by the check scencheck runs; each finding comes back in the
// editor's positions, with the mend's change for it where there is one.
// Nothing is read or written but the text given.
#ifndef SCENCHECK_ALL_DOCUMENT_CHECK_H_
#define SCENCHECK_ALL_DOCUMENT_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

#include "faults.h"

// How an editor counts the characters of a line.
enum class PositionEncoding { kUtf16, kUtf8 };

// Both from 0: the line as line feeds end it, the character in the line in
// the encoding's code units.
struct TextPosition {
  unsigned long long line;
  unsigned long long character;
};

struct TextRange {
  TextPosition start;
  TextPosition end;
};

struct TextEdit {
  TextRange range;
  std::string new_text;  // UTF-8
};

struct DocumentDiagnostic {
  TextRange range;
  Severity severity;
  std::string code;     // "SC1".."SC4"; "SC-CP932" for a character code page 932 lacks
  std::string message;  // UTF-8, the report's text for a fault
  // For a blank line before a command: the blank lines.
  std::vector<TextRange> related;
  // The mend's change for this fault; empty when the mend leaves it. For a
  // character code page 932 lacks, its twin the code page holds, if any.
  std::vector<TextEdit> fix;
  std::string fix_title;  // UTF-8; "" for the mend's own
};

struct DocumentCheck {
  std::vector<DocumentDiagnostic> diagnostics;  // in line order
  // The whole mend of the text, and every twin_fixes; applying it and
  // checking again finds nothing the mend can mend.
  std::vector<TextEdit> fix_all;
  // Each character code page 932 lacks replaced by its twin, in order.
  std::vector<TextEdit> twin_fixes;
};

// Whether the mend's changes are made too: they take about as long again as
// the check, and only a request for code actions needs them.
enum class DocumentFixes { kMake, kLeave };

DocumentCheck CheckDocument(std::string_view utf8_text, PositionEncoding encoding,
                            DocumentFixes fixes = DocumentFixes::kMake);

// The bytes of a saved script, as the editor's file on disk: the warning
// scencheck-all gives when they are not Shift-JIS (UTF-8, or a byte-order
// mark), at the start of line 1; false when there is none or the file cannot
// be read.
bool CheckSavedEncoding(const std::string& path, DocumentDiagnostic* warning);

#endif  // SCENCHECK_ALL_DOCUMENT_CHECK_H_

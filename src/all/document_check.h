// The check of an editor's text as it will be saved: the text, UTF-8 as
// the editor holds it, turned to code page 932 with its own line ends and
// checked by the check scencheck runs; each finding comes back in the
// editor's positions, with the mend's change for it where there is one.
// Nothing is read or written but the text given.
#ifndef SCENCHECK_ALL_DOCUMENT_CHECK_H_
#define SCENCHECK_ALL_DOCUMENT_CHECK_H_

#include <optional>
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
  // "SC1".."SC4"; "SC-CP932" for a character code page 932 lacks; those of
  // the codes below for what is said of the text as a whole.
  std::string code;
  std::string message;  // UTF-8, the report's text for a fault
  // For a blank line before a command: the blank lines.
  std::vector<TextRange> related;
  // The mend's change for this fault; empty when the mend leaves it. For a
  // character code page 932 lacks, its twin the code page holds, if any.
  std::vector<TextEdit> fix;
  // Said to inform, not of a fault: the protocol's Information.
  bool information = false;
  std::string fix_title;  // UTF-8; "" for the mend's own
};

// The codes of what a check says of the text besides its faults.
constexpr char kCodeMisread[] = "SC-MISREAD";     // the editor seems to have read the script wrongly
constexpr char kCodeEndOfText[] = "SC-EOF";       // the check stops at a 0x1A
constexpr char kCodeMore[] = "SC-MORE";           // more diagnostics than are shown

struct DocumentCheck {
  std::vector<DocumentDiagnostic> diagnostics;  // in line order
  // The whole mend of the text, and every twin_fixes; applying it and
  // checking again finds nothing the mend can mend.
  std::vector<TextEdit> fix_all;
  // Said of the text as a whole, to be shown before the findings: the
  // editor's text looks read in another encoding than Shift-JIS; the check
  // stops at a 0x1A, as scencheck's does.
  std::optional<DocumentDiagnostic> misread;
  std::optional<DocumentDiagnostic> end_of_text;
  // Each character code page 932 lacks replaced by its twin, in order.
  std::vector<TextEdit> twin_fixes;
};

// Whether the mend's changes are made too: they take about as long again as
// the check, and only a request for code actions needs them.
enum class DocumentFixes { kMake, kLeave };

DocumentCheck CheckDocument(std::string_view utf8_text, PositionEncoding encoding,
                            DocumentFixes fixes = DocumentFixes::kMake);

// The hint that the editor seems to have read the script in another
// encoding than Shift-JIS, and how to open it again as Shift-JIS.
DocumentDiagnostic MisreadHint();

// What a saved script's bytes, the editor's file on disk, say of the
// editor's text just read from them or saved to them.
struct SavedFile {
  // The warning scencheck-all gives when they are not Shift-JIS (UTF-8, or
  // a byte-order mark), at the start of line 1.
  std::optional<DocumentDiagnostic> warning;
  // They are Shift-JIS, but neither read as Shift-JIS nor as the text
  // would be saved are they the editor's text, line ends aside.
  bool shows_other_text = false;
};

// Nothing comes of a file that cannot be read.
SavedFile CheckSavedFile(const std::string& path, std::string_view utf8_text);

// The warning of CheckSavedFile alone; false when there is none or the
// file cannot be read.
bool CheckSavedEncoding(const std::string& path, DocumentDiagnostic* warning);

// Whether Shift-JIS bytes are the editor's text neither read as Shift-JIS
// nor as the text would be saved (a character code page 932 lacks as '?'),
// CRs and a last line feed aside: the editor read them in another encoding.
// Bytes that are no Shift-JIS, or ASCII alone, or a text of other lines
// say nothing of it: false.
bool ShowsOtherText(std::string_view sjis, std::string_view utf8_text);

#endif  // SCENCHECK_ALL_DOCUMENT_CHECK_H_

// The command line: options, PATHs, and @FILE lists of more PATHs.
#ifndef SCENCHECK_ALL_OPTIONS_H_
#define SCENCHECK_ALL_OPTIONS_H_

#include <string>
#include <vector>

#include "catalog.h"
#include "output_format.h"

struct Options {
  unsigned jobs = 0;  // 0: one per core
  std::vector<std::string> extensions = {".txt"};
  OutputFormat format = OutputFormat::kGnu;
  bool fix = false;   // mend the four faults in place
  bool diff = false;  // show what fix would change; write nothing
  bool no_reports = false;  // touch nothing beside the scripts
  bool lsp = false;  // serve the language server protocol on standard input and output
  // --lang; without it the user's language decides.
  Language language = Language::kEnglish;
  bool language_given = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> paths;
};

// A whole @FILE, or why it cannot be read.
struct ListFile {
  bool ok;
  std::string bytes;
  std::string reason;
};
typedef ListFile (*ReadListFn)(const std::string& path);

// Fills options from the arguments after the program's name. Returns "" or
// the one-line usage error, in the current language: --lang takes effect
// on the errors only once parsed, so the caller parses again after setting it.
std::string ParseArguments(const std::vector<std::string>& args, ReadListFn read_list,
                           Options* options);

// The PATHs of an @FILE, one a line, LF or CR LF: UTF-8 (a byte-order mark
// is dropped), or UTF-16 with a byte-order mark, as PowerShell writes.
// Empty lines are skipped. False when UTF-16 is broken.
bool SplitPathList(const std::string& bytes, std::vector<std::string>* paths);

#endif  // SCENCHECK_ALL_OPTIONS_H_

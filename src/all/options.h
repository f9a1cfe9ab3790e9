// The command line: options, PATHs, and @FILE lists of more PATHs.
#ifndef SCENCHECK_ALL_OPTIONS_H_
#define SCENCHECK_ALL_OPTIONS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "catalog.h"
#include "output_format.h"

// Options::stdin_path when no script is read from standard input.
inline constexpr std::size_t kNoStdinPath = static_cast<std::size_t>(-1);

struct Options {
  unsigned jobs = 0;  // 0: one per core
  std::vector<std::string> extensions = {".txt"};
  OutputFormat format = OutputFormat::kGnu;
  bool fix = false;   // mend the four faults in place
  bool diff = false;  // show what fix would change; write nothing
  bool no_reports = false;  // touch nothing beside the scripts
  bool null_separated = false;  // @FILE lists are NUL-separated (-0)
  bool lsp = false;  // serve the language server protocol on standard input and output
  // The linter options: where the records go, and what the status says.
  std::string output_file;  // --output-file; "": standard output
  bool exit_zero = false;   // findings give status 0
  bool statistics = false;  // a count per code after the findings
  bool max_warnings_given = false;
  unsigned long long max_warnings = 0;  // warnings alone pass up to this many
  // `-` among the PATHs: a script read from standard input, named
  // --stdin-filename's NAME, which paths holds at stdin_path.
  std::string stdin_filename;
  std::size_t stdin_path = kNoStdinPath;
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
// How a list's names are separated: lines, or NULs (-0).
enum class ListForm { kLines, kNulSeparated };

// Reads the list at path; "-" is standard input.
typedef ListFile (*ReadListFn)(const std::string& path, ListForm form);

// The most bytes a list may hold: far past any game's list of its scripts
// (100,000 names are a few MB), and it stops an endless source such as
// /dev/zero given as standard input.
constexpr std::size_t kMostListBytes = std::size_t{256} << 20;

// Reads a list to its end from a handle of the platform's ReadInput, in
// blocks, at most `most` bytes. A list of lines that is not UTF-16 is read
// only up to its first NUL, which SplitPathList refuses.
ListFile ReadListInput(int handle, ListForm form, std::size_t most);

// Fills options from the arguments after the program's name. Returns "" or
// the one-line usage error: in --lang's language once it is read, else the
// current one. After the options, before the lists are read, --lang
// becomes the current language (SetLanguage).
std::string ParseArguments(const std::vector<std::string>& args, ReadListFn read_list,
                           Options* options);

// The PATHs of an @FILE, one a line, LF or CR LF: UTF-8 (a byte-order mark
// is dropped), or UTF-16 with a byte-order mark, as PowerShell writes.
// kNulSeparated: the bytes as they are, NUL-separated, line ends part of
// the names. Empty entries are skipped. Returns "" or what is wrong with
// the list, to follow its name.
std::string SplitPathList(const std::string& bytes, ListForm form, std::vector<std::string>* paths);

#endif  // SCENCHECK_ALL_OPTIONS_H_

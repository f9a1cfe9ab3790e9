#include "options.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "catalog.h"
#include "platform.h"

namespace {

// Expects a code point up to 0x10FFFF that is no surrogate, which Utf16ToUtf8 makes sure of. For
// 0x3042 the third branch appends E3 81 82.
void AppendUtf8(unsigned long cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Expects a byte-order mark in the first two bytes and starts behind it. On false, out may hold
// the text converted up to the bad unit, so the caller must drop it.
bool Utf16ToUtf8(const std::string& bytes, bool big_endian, std::string* out) {
  if (bytes.size() % 2 != 0) return false;
  auto unit = [&](std::size_t i) {
    auto a = static_cast<unsigned char>(bytes[i]);
    auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    unsigned long cp = static_cast<unsigned long>(unit(i));
    // A low surrogate is valid only behind a high one, and the pair branch below consumes it
    // there; one met here stands alone.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate as the last unit has no partner to read.
      if (i + 4 > bytes.size()) return false;
      unsigned long low = static_cast<unsigned long>(unit(i + 2));
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(cp, out);
  }
  return true;
}

// A count of warnings: any number of digits that fits, 0 included.
bool ParseWarningCount(const std::string& text, unsigned long long* count) {
  if (text.empty() || text.size() > 18) return false;
  unsigned long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned long long>(c - '0');
  }
  *count = n;
  return true;
}

bool ParseJobs(const std::string& text, unsigned* jobs) {
  // Four digits at most keep n within 9999, so the sum cannot overflow. Leading zeros count:
  // "0008" is 8, "00008" is refused.
  if (text.empty() || text.size() > 4) return false;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  // Zero is refused because a jobs value of 0 already stands for one per core. The caller's value
  // changes only on success.
  if (n == 0) return false;
  *jobs = n;
  return true;
}

std::vector<std::string> ParseExtensions(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // With <=, the empty entry behind a final comma gets its turn and is skipped; start then becomes
  // size + 1 and ends the loop. "txt,.scn," gives ".txt" and ".scn".
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string ext = list.substr(start, comma - start);
    if (!ext.empty()) out.push_back(ext[0] == '.' ? ext : "." + ext);
    start = comma + 1;
  }
  return out;
}

// An option's value: after '=' in the same argument, or the next argument.
bool TakeValue(const std::vector<std::string>& args, std::size_t* i, const std::string& inline_value,
               bool has_inline, std::string* value) {
  if (has_inline) {
    *value = inline_value;
    return true;
  }
  // Moving the caller's index keeps its loop from reading the value as an argument again. The
  // value is taken whatever it looks like, so "--ext --fix" makes "--fix" the list.
  if (*i + 1 >= args.size()) return false;
  *value = args[++*i];
  return true;
}

// The language of a usage error: --lang's, once given.
Language ShownLanguage(const Options& options) {
  return options.language_given ? options.language : CurrentLanguage();
}

std::string ReadList(const std::string& file, ReadListFn read_list, ListForm form,
                     std::vector<std::string>* paths) {
  // Paths are appended only once the whole list has passed its checks, so a refused list adds
  // none.
  ListFile list = read_list(file, form);
  if (!list.ok) return Say(Msg::kListUnreadable, {file, list.reason});
  std::string wrong = SplitPathList(list.bytes, form, paths);
  return wrong.empty() ? "" : Say(Msg::kListWrong, {file, wrong});
}

// A PATH, or with list set the name of an @FILE, read once the options
// are known: -0 after the list still applies to it.
struct Named {
  bool list;
  std::string text;
};

}  // namespace

namespace {

bool IsUtf16List(const std::string& bytes) {
  return bytes.compare(0, 2, "\xff\xfe") == 0 || bytes.compare(0, 2, "\xfe\xff") == 0;
}

}  // namespace

ListFile ReadListInput(int handle, ListForm form, std::size_t most) {
  ListFile list{false, "", ""};
  char block[16384];
  long got;
  while ((got = ReadInput(handle, block, sizeof block)) > 0) {
    // Written as a subtraction so that it cannot overflow: the bytes held never exceed most. A
    // list of exactly most bytes is accepted.
    if (static_cast<std::size_t>(got) > most - list.bytes.size()) {
      list.reason = Say(Msg::kListTooLong, {std::to_string(most >> 20)});
      return list;
    }
    // Only the new block is searched for a NUL, which spares searching the earlier blocks again.
    std::size_t from = list.bytes.size();
    list.bytes.append(block, static_cast<std::size_t>(got));
    // /dev/zero as standard input ends here, at once.
    if (form == ListForm::kLines && !IsUtf16List(list.bytes) && list.bytes.find('\0', from) != std::string::npos) break;
  }
  if (got < 0) {
    list.reason = Text(Msg::kReadError);
    return list;
  }
  // Also reached after stopping at a NUL. That NUL is still in the bytes, and SplitPathList
  // reports it.
  list.ok = true;
  return list;
}

std::string SplitPathList(const std::string& bytes, ListForm form, std::vector<std::string>* paths) {
  bool null_separated = form == ListForm::kNulSeparated;
  std::string text;
  char separator = '\n';
  if (null_separated) {
    // git ls-files -z and find -print0 write the names' bytes and nothing else.
    text = bytes;
    separator = '\0';
  } else if (IsUtf16List(bytes)) {
    if (!Utf16ToUtf8(bytes, bytes[0] == '\xfe', &text)) return Text(Msg::kListNotUtf16);
  } else if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0) {
    text = bytes.substr(3);
  } else {
    text = bytes;
  }
  // A name ends at a NUL on every system: one inside a line would check
  // another file than the list names.
  if (!null_separated && text.find('\0') != std::string::npos) {
    // Tested after the conversion, since plain ASCII in UTF-16 has a zero byte in every unit.
    return Text(Msg::kListHoldsNul);
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    // Taken before a CR is cut off, so the next name starts behind the separator. "a\r\n\r\nb"
    // gives "a" and "b".
    std::size_t next = end + 1;
    if (!null_separated && end > start && text[end - 1] == '\r') --end;
    if (end > start) paths->push_back(text.substr(start, end - start));
    start = next;
  }
  return "";
}

namespace {

// The options that take no value; false for any other name.
bool SetFlag(const std::string& name, Options* options) {
  struct Flag {
    const char* name;
    bool Options::*member;
  };
  static const Flag kFlags[] = {
      {"-h", &Options::help},
      {"--help", &Options::help},
      {"--fix", &Options::fix},
      {"--diff", &Options::diff},
      {"--no-reports", &Options::no_reports},
      {"-0", &Options::null_separated},
      {"--null", &Options::null_separated},
      {"--lsp", &Options::lsp},
      {"--exit-zero", &Options::exit_zero},
      {"--statistics", &Options::statistics},
      {"--version", &Options::version},
  };
  const Flag* flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                  [&](const Flag& f) { return name == f.name; });
  if (flag == std::end(kFlags)) return false;
  options->*flag->member = true;
  return true;
}

bool ParseFormat(const std::string& value, OutputFormat* format) {
  struct Name {
    const char* name;
    OutputFormat format;
  };
  static const Name kFormats[] = {{"gnu", OutputFormat::kGnu},
                                  {"github", OutputFormat::kGithub},
                                  {"jsonl", OutputFormat::kJson},
                                  {"json", OutputFormat::kJson},
                                  {"msvc", OutputFormat::kMsvc},
                                  {"sarif", OutputFormat::kSarif}};
  const Name* found = std::find_if(std::begin(kFormats), std::end(kFormats),
                                   [&](const Name& n) { return value == n.name; });
  if (found == std::end(kFormats)) return false;
  *format = found->format;
  return true;
}

// An option as given: its name, and its value when the argument holds it
// (--name=VALUE, -j8).
struct OptionArgument {
  std::string name;
  bool has_inline;
  std::string inline_value;
};

OptionArgument SplitOption(const std::string& arg) {
  std::size_t eq = arg.find('=');
  bool has_inline = arg.compare(0, 2, "--") == 0 && eq != std::string::npos;
  OptionArgument option{has_inline ? arg.substr(0, eq) : arg, has_inline, has_inline ? arg.substr(eq + 1) : ""};
  if (option.name.compare(0, 2, "-j") == 0 && option.name.size() > 2 && option.name[2] != '-') {
    option.has_inline = true;  // -j8
    option.inline_value = option.name.substr(2);
    option.name = "-j";
  }
  return option;
}

// An option with a value, the value taken; "" or the usage error. An
// unknown option is one too.
std::string SetValueOption(const OptionArgument& option, const std::string& arg, const std::string& value,
                           bool has_value, Options* options) {
  const std::string& name = option.name;
  Language shown = ShownLanguage(*options);
  if (name == "-j" || name == "--jobs") {
    if (!has_value) return SayIn(shown, Msg::kNeedsNumber, {name});
    if (!ParseJobs(value, &options->jobs)) return SayIn(shown, Msg::kNeedsJobCount, {name, value});
  } else if (name == "--ext") {
    if (!has_value) return TextIn(shown, Msg::kExtNeedsList);
    options->extensions = ParseExtensions(value);
    if (options->extensions.empty()) return TextIn(shown, Msg::kExtNeedsOne);
  } else if (name == "--format") {
    if (!has_value) return TextIn(shown, Msg::kFormatNeeds);
    if (!ParseFormat(value, &options->format)) return SayIn(shown, Msg::kFormatNeedsNot, {value});
  } else if (name == "-o" || name == "--output-file") {
    if (!has_value || value.empty()) return SayIn(shown, Msg::kNeedsFileName, {name});
    options->output_file = value;
  } else if (name == "--stdin-filename") {
    if (!has_value || value.empty()) return SayIn(shown, Msg::kNeedsFileName, {name});
    options->stdin_filename = value;
  } else if (name == "--max-warnings") {
    if (!has_value) return SayIn(shown, Msg::kNeedsNumber, {name});
    if (!ParseWarningCount(value, &options->max_warnings)) return SayIn(shown, Msg::kNeedsWarningCount, {name, value});
    options->max_warnings_given = true;
  } else if (name == "--lang") {
    if (!has_value) return TextIn(shown, Msg::kLangNeeds);
    Language language = Language::kEnglish;
    if (!ParseLanguage(value, &language)) return SayIn(shown, Msg::kLangNeedsNot, {value});
    options->language = language;
    options->language_given = true;
  } else {
    return SayIn(shown, Msg::kUnknownOption, {arg});
  }
  return "";
}

// The options among the arguments, and the PATHs and @FILEs in order;
// "" or the usage error.
std::string ReadOptions(const std::vector<std::string>& args, Options* options, std::vector<Named>* named) {
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      bool list = !options_done && arg.size() > 1 && arg[0] == '@';
      named->push_back({list, list ? arg.substr(1) : arg});
      continue;
    }
    OptionArgument option = SplitOption(arg);
    if (option.name == "--") {
      options_done = true;
      continue;
    }
    if (SetFlag(option.name, options)) continue;
    std::string value;
    bool has_value = TakeValue(args, &i, option.inline_value, option.has_inline, &value);
    std::string error = SetValueOption(option, arg, value, has_value, options);
    if (!error.empty()) return error;
  }
  return "";
}

// `-` as a PATH: the script read from standard input, in its place among
// the PATHs under --stdin-filename's NAME; "" or the usage error.
std::string TakeStandardInput(Options* options) {
  if (options->stdin_path != kNoStdinPath) return Text(Msg::kStdinTwice);
  if (options->stdin_filename.empty()) return Text(Msg::kStdinNeedsName);
  options->stdin_path = options->paths.size();
  options->paths.push_back(options->stdin_filename);
  return "";
}

// The PATHs, each @FILE's read in its place; "" or the usage error.
std::string ReadPaths(const std::vector<Named>& named, ReadListFn read_list, Options* options) {
  for (const Named& n : named) {
    if (!n.list && n.text == "-") {
      std::string error = TakeStandardInput(options);
      if (!error.empty()) return error;
      continue;
    }
    if (!n.list) {
      options->paths.push_back(n.text);
      continue;
    }
    ListForm form = options->null_separated ? ListForm::kNulSeparated : ListForm::kLines;
    std::string error = ReadList(n.text, read_list, form, &options->paths);
    if (!error.empty()) return error;
  }
  return "";
}

bool ReadsListFromStandardInput(const std::vector<Named>& named) {
  return std::any_of(named.begin(), named.end(), [](const Named& n) { return n.list && n.text == "-"; });
}

// The options that cannot go together; "" or the usage error.
std::string CheckTogether(const Options& options, const std::vector<Named>& named) {
  bool from_stdin = options.stdin_path != kNoStdinPath;
  if (!from_stdin && !options.stdin_filename.empty()) return Text(Msg::kStdinNameWithoutDash);
  if (from_stdin && ReadsListFromStandardInput(named)) return Text(Msg::kStdinTakenByList);
  // Standard input is read once, and a mend reads its script twice.
  if (from_stdin && (options.fix || options.diff)) return Text(Msg::kStdinNoMend);
  bool machine_format = options.format == OutputFormat::kJson || options.format == OutputFormat::kSarif;
  if (options.statistics && machine_format) return Text(Msg::kStatisticsNotInFormat);
  // Standard output holds one thing: the diff, or the log.
  if (options.diff && options.format == OutputFormat::kSarif && options.output_file.empty()) {
    return Text(Msg::kSarifWithDiff);
  }
  return "";
}

}  // namespace

std::string ParseArguments(const std::vector<std::string>& args, ReadListFn read_list,
                           Options* options) {
  std::vector<Named> named;
  std::string error = ReadOptions(args, options, &named);
  if (!error.empty()) return error;
  // From here on every text is in --lang's language, the lists' errors and
  // the system's reasons within them too.
  if (options->language_given) SetLanguage(options->language);
  if (options->help || options->version) return "";
  if (options->lsp) {
    if (!named.empty()) return Text(Msg::kLspNoPath);
    if (options->fix || options->diff) return Text(Msg::kLspNoFix);
    return "";
  }
  // An empty list is a run that checks nothing, as a job over no changed
  // scripts needs; no PATH at all is a slip.
  if (named.empty()) return Text(Msg::kNoPath);
  error = ReadPaths(named, read_list, options);
  if (!error.empty()) return error;
  return CheckTogether(*options, named);
}

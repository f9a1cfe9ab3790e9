// Quoting an argument for a Windows command line, which the started program's
// C runtime splits again: backslashes are literal except before a quote, so
// those before a quote, and those at the end before the closing quote, are
// doubled, and a quote itself is escaped.
#ifndef SCENCHECK_ALL_COMMAND_LINE_H_
#define SCENCHECK_ALL_COMMAND_LINE_H_

#include <cstddef>
#include <string>

// Appends arg to line, quoted so that the runtime gives it back unchanged.
template <typename Char>
void AppendQuotedArgument(const std::basic_string<Char>& arg, std::basic_string<Char>* line) {
  const Char backslash = static_cast<Char>('\\');
  const Char quote = static_cast<Char>('"');
  *line += quote;
  std::size_t backslashes = 0;
  for (Char c : arg) {
    if (c == backslash) {
      ++backslashes;
      continue;
    }
    if (c == quote) backslashes = backslashes * 2 + 1;
    line->append(backslashes, backslash);
    backslashes = 0;
    *line += c;
  }
  line->append(backslashes * 2, backslash);
  *line += quote;
}

#endif  // SCENCHECK_ALL_COMMAND_LINE_H_

#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The C runtime's split of a command line into arguments, written from its
// rules: 2n backslashes before a quote give n and the quote opens or closes,
// 2n+1 give n and a literal quote; other backslashes are literal; a doubled
// quote inside quotes is a literal quote.
std::vector<std::string> SplitLikeTheRuntime(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        std::size_t n = 0;
        while (i < line.size() && line[i] == '\\') {
          ++n;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2 == 1) {
            arg += '"';
            continue;
          }
          --i;  // the quote is handled next
          continue;
        }
        arg.append(n, '\\');
        --i;
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      arg += c;
    }
    args.push_back(arg);
  }
  return args;
}

TEST(CommandLine, EveryArgumentComesBackWhole) {
  const std::vector<std::string> cases = {
      "C:\\scen\\ev01.txt",
      "C:\\Program Files\\game\\第 1 話.txt",
      "dir with space\\",
      "ends in two\\\\",
      "a\"b",
      "a\\\"b",
      "a\\\\\"b",
      "\"",
      "\\",
      "tab\tand %PATH% ^ & | < > ( ) ! ' , ; = @",
      "",
  };
  for (const std::string& arg : cases) {
    std::string line = "scencheck.exe";
    line += ' ';
    AppendQuotedArgument(arg, &line);
    EXPECT_EQ(SplitLikeTheRuntime(line), (std::vector<std::string>{"scencheck.exe", arg})) << line;
  }
  std::wstring wide;
  AppendQuotedArgument(std::wstring(L"a b\\"), &wide);
  EXPECT_EQ(wide, L"\"a b\\\\\"");
}

}  // namespace

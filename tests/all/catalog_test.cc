#include "catalog.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstddef>
#include <set>
#include <string>

#include "console_io.h"
#include "options.h"

namespace {

// The {N} a text holds.
std::multiset<std::string> Placeholders(const std::string& text) {
  std::multiset<std::string> found;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') {
      found.insert(text.substr(i, 3));
    }
  }
  return found;
}

// Whether text holds a kana or kanji, whose UTF-8 starts with E3..E9.
bool HasJapanese(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0xE3 && c <= 0xE9) return true;
  }
  return false;
}

// Whether text has words of its own besides its placeholders.
bool HasWords(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}') {
      i += 2;
    } else if ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')) {
      return true;
    }
  }
  return false;
}

// The columns a terminal gives a character: two for the East Asian wide and
// fullwidth ones, one for the rest.
int ColumnsOf(char32_t c) {
  static const struct {
    char32_t first, last;
  } kWide[] = {{0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
               {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
               {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
  for (const auto& range : kWide) {
    if (c >= range.first && c <= range.last) return 2;
  }
  return 1;
}

// The columns a line of UTF-8 takes on a terminal.
int ColumnsOfLine(const std::string& line) {
  int columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    auto lead = static_cast<unsigned char>(line[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    columns += ColumnsOf(c);
    i += length;
  }
  return columns;
}

TEST(Catalog, EveryMessageHasBothFormsWithTheSamePlaceholders) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(Msg::kCount); ++i) {
    const CatalogRow& row = kCatalog[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " + (row.english ? row.english : "(null)"));
    ASSERT_EQ(static_cast<std::size_t>(row.id), i) << "a row out of the order of Msg";
    ASSERT_NE(row.english, nullptr);
    ASSERT_NE(row.japanese, nullptr);
    std::string english = row.english, japanese = row.japanese;
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(japanese.empty());
    EXPECT_NE(english, japanese);
    if (HasWords(english)) {
      EXPECT_TRUE(HasJapanese(japanese));
    }
    std::multiset<std::string> placeholders = Placeholders(english);
    EXPECT_EQ(placeholders, Placeholders(japanese));
    // Numbered from {1} on without a gap, so that every value shows.
    std::set<std::string> numbers(placeholders.begin(), placeholders.end());
    std::size_t n = 0;
    for (const std::string& p : numbers) EXPECT_EQ(p, "{" + std::to_string(++n) + "}");
  }
}

// Each count has its three forms, each with the count and nothing else to
// fill, and English tells 1 from the rest.
TEST(Catalog, EveryCountHasItsFormsInOrder) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(CountMsg::kCount); ++i) {
    const CountRow& row = kCountCatalog[i];
    SCOPED_TRACE("count row " + std::to_string(i));
    ASSERT_EQ(static_cast<std::size_t>(row.id), i) << "a row out of the order of CountMsg";
    for (const char* form : {row.english_one, row.english_other, row.japanese}) {
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(Placeholders(form), std::multiset<std::string>{"{1}"}) << form;
    }
    EXPECT_TRUE(HasJapanese(row.japanese));
  }
  struct Case {
    CountMsg id;
    unsigned long long n;
    const char* english;
    const char* japanese;
  };
  const Case cases[] = {
      {CountMsg::kRowsLeftOut, 0, "0 more rows left out", "ほかの 0 行は省きました"},
      {CountMsg::kRowsLeftOut, 1, "1 more row left out", "ほかの 1 行は省きました"},
      {CountMsg::kRowsLeftOut, 2, "2 more rows left out", "ほかの 2 行は省きました"},
      {CountMsg::kFindings, 11, "11 findings", "指摘 11 件"},
      {CountMsg::kFindings, 18446744073709551615ULL, "18446744073709551615 findings", "指摘 18446744073709551615 件"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SayCountIn(Language::kEnglish, c.id, c.n), c.english);
    EXPECT_EQ(SayCountIn(Language::kJapanese, c.id, c.n), c.japanese);
  }
}

// --help fits a terminal of 80 columns in both languages, a kana or kanji
// taking two of them.
TEST(Catalog, UsageLinesFitEightyColumns) {
  struct Case {
    const char* line;
    int columns;
  };
  const Case measures[] = {
      {"--help", 6}, {"使い方", 6}, {"ＯＫ！", 6}, {"ｶﾅ", 2}, {"（既定: .txt）", 14}, {"é", 1},
  };
  for (const Case& c : measures) EXPECT_EQ(ColumnsOfLine(c.line), c.columns) << c.line;
  for (Language language : {Language::kEnglish, Language::kJapanese}) {
    std::string usage = TextIn(language, Msg::kUsage);
    std::size_t start = 0;
    for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = usage.substr(start, end - start);
      EXPECT_LE(ColumnsOfLine(line), 80) << line;
    }
    EXPECT_EQ(start, usage.size()) << "the usage ends with a line feed";
  }
}

TEST(Catalog, ValuesAreDataNotFormats) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string_view> values;
    const char* expected;
  };
  const Case cases[] = {
      {"{1} and {2}", {"a", "b"}, "a and b"},
      {"{2} before {1}", {"a", "b"}, "b before a"},
      {"{1}{1}", {"x"}, "xx"},
      // A value holding a placeholder or a printf format stays as it is.
      {"<{1}> {2}", {"{2}", "%s%n"}, "<{2}> %s%n"},
      {"{1}", {"{1}"}, "{1}"},
      // No value for it, or no placeholder at all: the text as it is.
      {"{3} {", {"a"}, "{3} {"},
      {"{0}{x}{", {}, "{0}{x}{"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillPlaceholders(c.pattern, c.values), c.expected) << c.pattern;
  }
}

TEST(Catalog, LanguageChoice) {
  Language language = Language::kEnglish;
  EXPECT_TRUE(ParseLanguage("ja", &language));
  EXPECT_EQ(language, Language::kJapanese);
  EXPECT_TRUE(ParseLanguage("en", &language));
  EXPECT_EQ(language, Language::kEnglish);
  EXPECT_FALSE(ParseLanguage("jp", &language));
  EXPECT_FALSE(ParseLanguage("", &language));
  for (const char* name : {"ja_JP.UTF-8", "ja", "ja-JP", "ja_JP.eucJP"}) {
    EXPECT_EQ(LanguageOfLocale(name), Language::kJapanese) << name;
  }
  for (const char* name : {"C", "POSIX", "en_US.UTF-8", "", "j", "fr_FR"}) {
    EXPECT_EQ(LanguageOfLocale(name), Language::kEnglish) << name;
  }
  SetLanguage(Language::kJapanese);
  EXPECT_EQ(Say(Msg::kNotChecked, {"x"}), SayIn(Language::kJapanese, Msg::kNotChecked, {"x"}));
  SetLanguage(Language::kEnglish);
  EXPECT_EQ(Say(Msg::kNotChecked, {"x"}), "not checked: x");
}

// A usage error is in --lang's language once --lang is read, whatever the
// language was.
TEST(Catalog, UsageErrorsFollowLang) {
  auto no_list = [](const std::string&, ListForm) { return ListFile{false, "", "gone"}; };
  Options japanese;
  EXPECT_EQ(ParseArguments({"--lang", "ja", "--frob"}, no_list, &japanese),
            SayIn(Language::kJapanese, Msg::kUnknownOption, {"--frob"}));
  EXPECT_EQ(japanese.language, Language::kJapanese);
  EXPECT_TRUE(japanese.language_given);
  SetLanguage(Language::kJapanese);
  Options english;
  EXPECT_EQ(ParseArguments({"--lang=en"}, no_list, &english), "no PATH given");
  EXPECT_EQ(ParseArguments({"--lang", "de", "a"}, no_list, &english), "--lang needs en or ja, not 'de'");
  SetLanguage(Language::kEnglish);
  Options missing;
  EXPECT_EQ(ParseArguments({"a", "--lang"}, no_list, &missing), "--lang needs en or ja");
  EXPECT_FALSE(missing.language_given);
  // A list is read once the options are known: its errors are in --lang's
  // language even when --lang comes after it.
  auto nul_list = [](const std::string&, ListForm) { return ListFile{true, std::string("a\n\0b\n", 5), ""}; };
  Options listed;
  EXPECT_EQ(ParseArguments({"@z", "--lang", "ja"}, nul_list, &listed),
            SayIn(Language::kJapanese, Msg::kListWrong, {"z", TextIn(Language::kJapanese, Msg::kListHoldsNul)}));
  EXPECT_EQ(CurrentLanguage(), Language::kJapanese);
  SetLanguage(Language::kEnglish);
}

// The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty.
TEST(Catalog, UserLanguageFromTheEnvironment) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    Language expected;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", Language::kJapanese},
      {"", "", "ja_JP.UTF-8", Language::kJapanese},
      {nullptr, "C", "ja_JP.UTF-8", Language::kEnglish},
      {"ja_JP.UTF-8", "C", "C", Language::kJapanese},
      {"", "ja_JP.eucJP", "en_US.UTF-8", Language::kJapanese},
      {nullptr, nullptr, nullptr, Language::kEnglish},
  };
  for (const Case& c : cases) {
    auto put = [](const char* name, const char* value) {
      if (value == nullptr) {
        unsetenv(name);
      } else {
        setenv(name, value, 1);
      }
    };
    put("LC_ALL", c.all);
    put("LC_MESSAGES", c.messages);
    put("LANG", c.lang);
    EXPECT_EQ(UserLanguage(), c.expected) << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
                                          << " " << (c.lang ? c.lang : "-");
  }
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "C", 1);
}

}  // namespace

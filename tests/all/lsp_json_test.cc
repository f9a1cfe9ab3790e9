// The server's JSON: the parse that moves strings out, what it read before
// an error, and the mend of lone surrogate escapes before it.
#include "lsp_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The parse that moves strings builds what nlohmann's own parse builds.
TEST(LspJson, ParsesAsTheLibraryDoes) {
  const char* valid[] = {
      R"({"a":[1,-2,3.5,true,null,"x",{"b":{}},[[],[{"c":"\u00e9"}]]],"d":"e","a2":{}})",
      "[]", "\"s\"", "0", R"([[[[1]],[2]],3])", R"({"k":1,"k":2})",
  };
  for (const char* text : valid) {
    EXPECT_EQ(ParseJson(text), nlohmann::json::parse(text)) << text;
  }
  const std::string invalid[] = {"", "{", "[1,]", "{\"a\" 1}", "\"\xff\"", std::string(100000, '['), "1 2"};
  for (const std::string& text : invalid) {
    EXPECT_TRUE(ParseJson(text).is_discarded()) << text.substr(0, 20);
  }
}
// What was read before the error: a message cut short still names its
// method and its document.
TEST(LspJson, KeepsWhatItReadBeforeAnError) {
  nlohmann::json read;
  EXPECT_TRUE(ParseJson(R"({"method":"m","params":{"textDocument":{"uri":"u","v":[1,)", &read).is_discarded());
  EXPECT_EQ(read, nlohmann::json::parse(R"({"method":"m","params":{"textDocument":{"uri":"u","v":[1]}}})"));
  // A string is read whole or not at all.
  EXPECT_TRUE(ParseJson(R"({"method":"textDocument/did)", &read).is_discarded());
  EXPECT_EQ(read, nlohmann::json::object());
}

// Each \uD800-\uDFFF escape that is no half of a pair, inside a string,
// becomes U+FFFD; everything else stays as it was written.
TEST(LspJson, MendsLoneSurrogateEscapes) {
  struct Case {
    const char* name;
    std::string text;
    std::string mended;
  } cases[] = {
      {"lone high", R"(["a\ud800b"])", R"(["a\uFFFDb"])"},
      {"lone low", R"(["\uDC00x"])", R"(["\uFFFDx"])"},
      {"a valid pair kept", R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
      {"a high before a high and its low", R"(["\ud800\ud83d\ude00"])", R"(["\uFFFD\ud83d\ude00"])"},
      {"a high before another escape", R"(["\ud800\u0041"])", R"(["\uFFFD\u0041"])"},
      {"at a string's end", R"({"\ud800":"\udbff"})", R"({"\uFFFD":"\uFFFD"})"},
      {"an escaped backslash", R"(["\\ud800", "\\\ud800"])", R"(["\\ud800", "\\\uFFFD"])"},
      {"an escaped quote before it", R"(["\"\ud800"])", R"(["\"\uFFFD"])"},
      {"outside a string", R"([1] \ud800)", R"([1] \ud800)"},
      {"no surrogate", R"(["\u00e9\n\\u"])", R"(["\u00e9\n\\u"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    MendLoneSurrogates(&text);
    EXPECT_EQ(text, c.mended);
  }
  // Mended, a lone surrogate parses as the replacement character.
  std::string text = R"({"text":"A\ud800"})";
  MendLoneSurrogates(&text);
  EXPECT_EQ(ParseJson(text)["text"], "A\xef\xbf\xbd");
}

}  // namespace

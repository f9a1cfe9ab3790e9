// scencheck-all --lsp over its standard input and output, as an editor
// drives it: the messages, the findings and their mends, and input that is
// no protocol at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "all/lsp_client.h"
#include "run_tool.h"
#include "test_util.h"

using nlohmann::json;

namespace {

constexpr char kUri[] = "untitled:script-1";
// ＃ (U+FF03): a full-width command mark.
constexpr char kFullWidthHash[] = "\xef\xbc\x83";
// 😀 (U+1F600): two UTF-16 units, four UTF-8 bytes.
constexpr char kEmoji[] = "\xf0\x9f\x98\x80";
// ｱ (U+FF71): half-width katakana, one byte in code page 932.
constexpr char kHalfWidthA[] = "\xef\xbd\xb1";

// A script with each of the four faults, and nothing but them.
std::string FaultyScript(const std::string& eol) {
  return std::string("// comment") + eol + kFullWidthHash + "bg 01" + eol + "\xef\xbc\x8f note" + eol +
         "  #bgm 02" + eol + eol + "#fade out" + eol;
}

json Position(unsigned long long line, unsigned long long character) {
  return {{"line", line}, {"character", character}};
}

json Range(unsigned long long l1, unsigned long long c1, unsigned long long l2, unsigned long long c2) {
  return {{"start", Position(l1, c1)}, {"end", Position(l2, c2)}};
}

void Open(LspClient* client, const std::string& uri, const std::string& text, int version = 1) {
  client->Notify("textDocument/didOpen", {{"textDocument",
                                           {{"uri", uri}, {"languageId", "scenario"}, {"version", version}, {"text", text}}}});
}

void Replace(LspClient* client, const std::string& uri, int version, const std::string& text) {
  client->Notify("textDocument/didChange",
                 {{"textDocument", {{"uri", uri}, {"version", version}}}, {"contentChanges", {{{"text", text}}}}});
}

void Edit(LspClient* client, const std::string& uri, int version, const json& range, const std::string& text) {
  json change = {{"range", range}, {"text", text}};
  client->Notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                            {"contentChanges", json::array({change})}});
}

// The codes of a publishDiagnostics, in order.
std::vector<std::string> Codes(const json& published) {
  std::vector<std::string> codes;
  if (published.is_null()) return {"<none published>"};
  for (const json& diagnostic : published["params"]["diagnostics"]) codes.push_back(diagnostic["code"]);
  return codes;
}

// The diagnostics published for this version, skipping earlier ones.
json DiagnosticsFor(LspClient* client, const std::string& uri, int version) {
  return client->WaitFor([&](const json& m) {
    return m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri &&
           m["params"].value("version", -1) == version;
  });
}

// The client's own copy of a text under edits in UTF-16 positions.
std::u16string ToUtf16(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned long cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += length;
  }
  return out;
}

std::string ToUtf8(const std::u16string& utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    unsigned long cp = utf16[i];
    if (cp >= 0xD800 && cp < 0xDC00) cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
    } else if (cp < 0x10000) {
      out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      out += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
              static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    }
  }
  return out;
}

std::size_t Utf16Offset(const std::u16string& text, const json& position) {
  std::size_t at = 0;
  for (unsigned line = position["line"]; line > 0; --line) at = text.find(u'\n', at) + 1;
  return at + position["character"].get<std::size_t>();
}

// The edits of a WorkspaceEdit for uri applied to text, last first.
std::string Applied(const std::string& text, const json& edit, const std::string& uri) {
  std::u16string units = ToUtf16(text);
  std::vector<json> edits = edit["changes"][uri];
  std::sort(edits.begin(), edits.end(), [&](const json& a, const json& b) {
    return Utf16Offset(units, a["range"]["start"]) > Utf16Offset(units, b["range"]["start"]);
  });
  for (const json& e : edits) {
    std::size_t start = Utf16Offset(units, e["range"]["start"]);
    std::size_t end = Utf16Offset(units, e["range"]["end"]);
    units.replace(start, end - start, ToUtf16(e["newText"]));
  }
  return ToUtf8(units);
}

// The file: URI of a path on the leg under test, escaped as VS Code does.
std::string FileUri(const std::string& path) {
  std::string host = OnWindowsLeg() ? "/Z:" + path : path;
  std::string uri = "file://";
  for (char c : host) {
    if (c == ' ') {
      uri += "%20";
    } else if (c == '%') {
      uri += "%25";
    } else if (c == ':') {
      uri += "%3A";
    } else {
      uri += c;
    }
  }
  return uri;
}

json CodeActions(LspClient* client, long long id, const std::string& uri, const json& range,
                 const json& context = {{"diagnostics", json::array()}}) {
  client->Request(id, "textDocument/codeAction",
                  {{"textDocument", {{"uri", uri}}}, {"range", range}, {"context", context}});
  return client->WaitForResponse(id);
}

TEST(LspServer, InitializeNegotiatesThePositionEncoding) {
  struct Case {
    json offered;
    const char* expected;
  } cases[] = {
      {nullptr, "utf-16"},
      {json::array({"utf-16"}), "utf-16"},
      {json::array({"utf-32", "utf-8", "utf-16"}), "utf-8"},
      {"utf-8", "utf-16"},  // not an array: not an offer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered.dump());
    LspClient client;
    json capabilities = c.offered.is_null() ? json::object() : json{{"general", {{"positionEncodings", c.offered}}}};
    json result = client.Initialize(capabilities);
    ASSERT_FALSE(result.is_null());
    const json& server = result["capabilities"];
    EXPECT_EQ(server["positionEncoding"], c.expected);
    EXPECT_EQ(server["textDocumentSync"], json({{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}));
    EXPECT_EQ(server["codeActionProvider"]["codeActionKinds"], json({"quickfix", "source.fixAll.scencheck"}));
    EXPECT_EQ(result["serverInfo"]["name"], "scencheck-all");
  }
}

TEST(LspServer, AnswersByTheStateOfTheServer) {
  LspClient client;
  client.Request(7, "textDocument/codeAction", json::object());
  EXPECT_EQ(client.WaitForResponse(7)["error"]["code"], -32002);
  Open(&client, kUri, FaultyScript("\n"));  // before initialize: dropped
  client.Initialize();
  client.Request(2, "initialize", {{"capabilities", json::object()}});
  EXPECT_EQ(client.WaitForResponse(2)["error"]["code"], -32600);
  client.Request(3, "textDocument/hover", json::object());
  EXPECT_EQ(client.WaitForResponse(3)["error"]["code"], -32601);
  // Unknown notifications get no answer: the next message is the next request's.
  client.Notify("$/cancelRequest", {{"id", 3}});
  client.Notify("textDocument/unknown", json::object());
  client.Request("four", "shutdown", nullptr);
  json next = client.WaitFor([](const json&) { return true; });
  EXPECT_EQ(next["id"], "four");
  EXPECT_TRUE(next.contains("result") && next["result"].is_null()) << next.dump();
  client.Request(5, "textDocument/codeAction", json::object());
  EXPECT_EQ(client.WaitForResponse(5)["error"]["code"], -32600);
  client.Notify("exit", nullptr);
  EXPECT_EQ(client.WaitForExit(), 0);
}

TEST(LspServer, ShutdownAndExitSetTheStatus) {
  struct Case {
    const char* name;
    bool shutdown;
    bool exit;
    int status;
  } cases[] = {{"shutdown, exit", true, true, 0}, {"exit alone", false, true, 1},
               {"end of input after shutdown", true, false, 1}, {"end of input", false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client;
    client.Initialize();
    if (c.shutdown) {
      client.Request(2, "shutdown", nullptr);
      client.WaitForResponse(2);
    }
    if (c.exit) client.Notify("exit", nullptr);
    client.CloseInput();
    EXPECT_EQ(client.WaitForExit(), c.status);
  }
}

// A client that went away cannot be told: the server ends, not as asked.
TEST(LspServer, EndsWhenItsOutputCannotBeWritten) {
  LspClient client(false);
  client.Request(1, "initialize", {{"capabilities", json::object()}});
  client.Request(2, "shutdown", nullptr);
  client.Notify("exit", nullptr);
  EXPECT_EQ(client.WaitForExit(), 1);
}

TEST(LspServer, PublishesTheFindingsOfEachVersion) {
  LspClient client;
  client.Initialize();
  Open(&client, kUri, FaultyScript("\r\n"), 1);
  json first = DiagnosticsFor(&client, kUri, 1);
  EXPECT_EQ(Codes(first), (std::vector<std::string>{"SC3", "SC1", "SC4", "SC2"}));
  for (const json& diagnostic : first["params"]["diagnostics"]) {
    EXPECT_EQ(diagnostic["source"], "scencheck");
    EXPECT_EQ(diagnostic["severity"], diagnostic["code"] == "SC1" ? 2 : 1) << diagnostic.dump();
    EXPECT_FALSE(diagnostic["message"].get<std::string>().empty());
  }
  const json& blank = first["params"]["diagnostics"][3];
  ASSERT_EQ(blank["relatedInformation"].size(), 1u) << blank.dump();
  EXPECT_EQ(blank["relatedInformation"][0]["location"]["uri"], kUri);
  EXPECT_EQ(blank["relatedInformation"][0]["location"]["range"]["start"]["line"], 4);
  EXPECT_FALSE(blank["relatedInformation"][0]["message"].get<std::string>().empty());
  Replace(&client, kUri, 2, "// clean\r\n#bg 01\r\n");
  EXPECT_EQ(Codes(DiagnosticsFor(&client, kUri, 2)), std::vector<std::string>{});
  client.Notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
  json closed = client.WaitForDiagnostics(kUri);
  EXPECT_EQ(closed["params"]["diagnostics"], json::array());
  EXPECT_FALSE(closed["params"].contains("version"));
}

// Edits by range, each making or mending a fault whose line shows where
// the server put the edit.
TEST(LspServer, AppliesIncrementalEditsAcrossLinesAndLineEnds) {
  struct Case {
    const char* name;
    std::string text;
    json range;
    std::string insert;
    std::vector<std::string> codes;
    unsigned long long line;  // of the first finding
  } cases[] = {
      {"join two lines over LF", "//a\n  \n#b\n", Range(1, 2, 2, 0), "", {"SC4"}, 1},
      {"join over CR LF", "#a\r\n\r\n#b\r\n", Range(1, 0, 2, 0), "  ", {"SC4"}, 1},
      {"delete a line end only", "//a\r\n\r\n#b\r\n", Range(0, 3, 1, 0), "", {}, 0},
      {"insert lines", "#a\n#b\n", Range(1, 0, 1, 0), "x\n\n", {"SC2"}, 3},
      {"replace across three lines", "#a\n#b\n#c\n#d\n", Range(0, 1, 2, 1), std::string("x\n") + kFullWidthHash,
       {"SC3"}, 1},
      {"past the line's end clamps to it", "#a\n#b\n", Range(0, 99, 1, 0), "\n  ", {"SC4"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client;
    client.Initialize();
    Open(&client, kUri, c.text);
    Edit(&client, kUri, 2, c.range, c.insert);
    json published = DiagnosticsFor(&client, kUri, 2);
    EXPECT_EQ(Codes(published), c.codes);
    if (!c.codes.empty() && !published.is_null()) {
      EXPECT_EQ(published["params"]["diagnostics"][0]["range"]["start"]["line"], c.line);
    }
  }
}

// The characters of a line counted as negotiated: a surrogate pair is two
// UTF-16 units and four UTF-8 ones; half-width kana one and three.
TEST(LspServer, CountsCharactersInTheNegotiatedEncoding) {
  struct Case {
    const char* encoding;
    unsigned long long emoji;
    unsigned long long kana;
  } cases[] = {{"utf-16", 2, 1}, {"utf-8", 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    LspClient client;
    client.Initialize({{"general", {{"positionEncodings", {c.encoding}}}}});
    Open(&client, kUri,
         std::string("// x\n") + kEmoji + kFullWidthHash + "bg\n" + kHalfWidthA + "  #x\n// " + kEmoji + "\n");
    // The emoji goes: the line is then a full-width command mark.
    Edit(&client, kUri, 2, Range(1, 0, 1, c.emoji), "");
    EXPECT_EQ(Codes(DiagnosticsFor(&client, kUri, 2)), (std::vector<std::string>{"SC3", "SC-CP932"}));
    // The kana goes, and only it: spaces before a command are left.
    Edit(&client, kUri, 3, Range(2, 0, 2, c.kana), "");
    EXPECT_EQ(Codes(DiagnosticsFor(&client, kUri, 3)), (std::vector<std::string>{"SC3", "SC4", "SC-CP932"}));
    // After the emoji on the last line: the comment mark goes full-width.
    Edit(&client, kUri, 4, Range(3, 3 + c.emoji, 3, 3 + c.emoji), "!");
    Edit(&client, kUri, 5, Range(3, 0, 3, 1), "\xef\xbc\x8f");
    json last = DiagnosticsFor(&client, kUri, 5);
    EXPECT_EQ(Codes(last), (std::vector<std::string>{"SC3", "SC4", "SC1", "SC-CP932"}));
  }
}

// The server's own texts follow --lang, else the client's locale, else the
// user's; the fault texts are scencheck's own in every language.
TEST(LspServer, SpeaksTheLanguageAsked) {
  // この文字は Shift-JIS（コードページ 932）で保存できません
  const std::string ja_cp932 =
      "\xe3\x81\x93\xe3\x81\xae\xe6\x96\x87\xe5\xad\x97\xe3\x81\xaf Shift-JIS\xef\xbc\x88\xe3\x82\xb3\xe3\x83\xbc"
      "\xe3\x83\x89\xe3\x83\x9a\xe3\x83\xbc\xe3\x82\xb8 932\xef\xbc\x89\xe3\x81\xa7\xe4\xbf\x9d\xe5\xad\x98\xe3\x81"
      "\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93";
  const std::string en_cp932 = "this character cannot be saved as Shift-JIS (code page 932)";
  struct Case {
    const char* user;
    const char* client;
    std::vector<std::string> args;
    bool japanese;
  } cases[] = {
      {"ja_JP.UTF-8", "", {}, true},
      {"C", "ja", {}, true},
      {"ja_JP.UTF-8", "en-US", {}, false},
      {"C", "ja", {"--lang", "en"}, false},
      {"C", "en", {"--lang=ja"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " / " + c.client + (c.args.empty() ? "" : " / " + c.args.back()));
    LspClient client(true, c.user, c.args);
    client.Initialize(json::object(), c.client);
    Open(&client, kUri, std::string(kEmoji) + "\n");
    json published = DiagnosticsFor(&client, kUri, 1);
    ASSERT_EQ(Codes(published), std::vector<std::string>{"SC-CP932"}) << published.dump();
    EXPECT_EQ(published["params"]["diagnostics"][0]["message"], c.japanese ? ja_cp932 : en_cp932);
  }
}

// Each quick fix, and the mend of the whole, applied by the client to its
// own copy and checked again.
TEST(LspServer, QuickFixesAndFixAllMendWhatTheyOffer) {
  for (const std::string eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : "CR LF");
    LspClient client;
    client.Initialize();
    const std::string text = FaultyScript(eol) + kEmoji + "\n";
    Open(&client, kUri, text);
    std::size_t findings = DiagnosticsFor(&client, kUri, 1)["params"]["diagnostics"].size();
    json actions = CodeActions(&client, 10, kUri, Range(0, 0, 99, 0))["result"];
    ASSERT_TRUE(actions.is_array());
    std::size_t quick_fixes = 0;
    int version = 1;
    for (const json& action : actions) {
      if (action["kind"] != "quickfix") continue;
      ++quick_fixes;
      EXPECT_TRUE(action["isPreferred"].get<bool>());
      ASSERT_EQ(action["diagnostics"].size(), 1u);
      std::string code = action["diagnostics"][0]["code"];
      SCOPED_TRACE(code);
      Replace(&client, kUri, ++version, Applied(text, action["edit"], kUri));
      std::vector<std::string> left = Codes(DiagnosticsFor(&client, kUri, version));
      EXPECT_EQ(std::count(left.begin(), left.end(), code), 0);
      EXPECT_EQ(left.size(), findings - 1);
    }
    // Every fault but the emoji, which code page 932 lacks, has its fix.
    EXPECT_EQ(quick_fixes, findings - 1);
    ASSERT_EQ(actions.back()["kind"], "source.fixAll.scencheck");
    Replace(&client, kUri, ++version, Applied(text, actions.back()["edit"], kUri));
    EXPECT_EQ(Codes(DiagnosticsFor(&client, kUri, version)), std::vector<std::string>{"SC-CP932"});
    // Nothing to mend: no action at all.
    json none = CodeActions(&client, 11, kUri, Range(0, 0, 99, 0))["result"];
    EXPECT_EQ(none, json::array());
  }
}

// The seven characters of the JIS mappings that Windows' code page 932
// writes as '?', flagged on every system, each with a quick fix to its twin
// the code page holds; one quick fix for them all, and the fix-all with the
// mend. An emoji has no twin: it stays flagged, and has no fix.
TEST(LspServer, OffersTheTwinOfEachCharacterCodePage932Lacks) {
  struct Twin {
    const char* lacked;
    const char* twin;
  };
  const Twin twins[] = {{"\u301c", "\uff5e"}, {"\u2212", "\uff0d"}, {"\u2016", "\u2225"}, {"\u00a2", "\uffe0"},
                        {"\u00a3", "\uffe1"}, {"\u00ac", "\uffe2"}, {"\u2014", "\u2015"}};
  std::string line;
  std::string fixed;
  // A space apart: a range that meets a diagnostic at a point asks for it too.
  for (const Twin& t : twins) {
    line += t.lacked + std::string(" ");
    fixed += t.twin + std::string(" ");
  }
  const std::string text = line + kEmoji + "\n\xef\xbc\x8f c\n";
  LspClient client;
  client.Initialize();
  Open(&client, kUri, text);
  std::vector<std::string> flagged(8, "SC-CP932");
  flagged.push_back("SC1");
  ASSERT_EQ(Codes(DiagnosticsFor(&client, kUri, 1)), flagged);
  long long id = 30;
  for (unsigned i = 0; i < 7; ++i) {
    SCOPED_TRACE(twins[i].lacked);
    json actions = CodeActions(&client, ++id, kUri, Range(0, 2 * i, 0, 2 * i + 1), {{"only", {"quickfix"}}})["result"];
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]["title"],
              std::string("Replace ") + twins[i].lacked + " with " + twins[i].twin + ", which Shift-JIS can save");
    std::string one = text;
    one.replace(line.find(twins[i].lacked), std::string(twins[i].lacked).size(), twins[i].twin);
    EXPECT_EQ(Applied(text, actions[0]["edit"], kUri), one);
    EXPECT_EQ(Applied(text, actions[1]["edit"], kUri), fixed + kEmoji + "\n\xef\xbc\x8f c\n");
  }
  EXPECT_EQ(CodeActions(&client, ++id, kUri, Range(0, 15, 0, 15), {{"only", {"quickfix"}}})["result"], json::array());
  json fix_all = CodeActions(&client, ++id, kUri, Range(0, 0, 0, 0), {{"only", {"source.fixAll"}}})["result"];
  ASSERT_EQ(fix_all.size(), 1u);
  std::string mended = Applied(text, fix_all[0]["edit"], kUri);
  EXPECT_EQ(mended, fixed + kEmoji + "\n/ c\n");
  Replace(&client, kUri, 2, mended);
  EXPECT_EQ(Codes(DiagnosticsFor(&client, kUri, 2)), std::vector<std::string>{"SC-CP932"});
}

TEST(LspServer, CodeActionsFollowTheRangeAndTheKindsAsked) {
  struct Case {
    json only;  // null: absent
    json range;
    std::vector<std::string> kinds;
  } cases[] = {
      {nullptr, Range(1, 0, 1, 0), {"quickfix", "source.fixAll.scencheck"}},
      {nullptr, Range(0, 0, 0, 3), {"source.fixAll.scencheck"}},
      {{"quickfix"}, Range(0, 0, 9, 0), {"quickfix", "quickfix"}},
      {{"source"}, Range(1, 0, 1, 0), {"source.fixAll.scencheck"}},
      {{"source.fixAll"}, Range(1, 0, 1, 0), {"source.fixAll.scencheck"}},
      {{"refactor", "source.organizeImports"}, Range(1, 0, 1, 0), {}},
  };
  LspClient client;
  client.Initialize();
  Open(&client, kUri, std::string("// a\n") + kFullWidthHash + "bg\n  #x\n");
  long long id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.only.dump() + " " + c.range.dump());
    json context = {{"diagnostics", json::array()}};
    if (!c.only.is_null()) context["only"] = c.only;
    json actions = CodeActions(&client, ++id, kUri, c.range, context)["result"];
    std::vector<std::string> kinds;
    for (const json& action : actions) kinds.push_back(action["kind"]);
    EXPECT_EQ(kinds, c.kinds);
  }
}

// A file: URI's saved bytes: a UTF-8 file's warning comes first, on open
// and again once it is saved as Shift-JIS.
TEST(LspServer, WarnsOfTheSavedFilesEncoding) {
  TempDir dir;
  const std::string name = "a b%.txt";
  const std::string path = dir / name;
  WriteBytes(path, "\xef\xbb\xbf// x\r\n");
  std::string uri = FileUri(path);
  LspClient client;
  client.Initialize();
  Open(&client, uri, std::string(kFullWidthHash) + "x\n");
  json published = DiagnosticsFor(&client, uri, 1);
  std::vector<std::string> codes = Codes(published);
  ASSERT_EQ(codes.size(), 2u) << published.dump();
  EXPECT_EQ(codes[1], "SC3");
  EXPECT_EQ(published["params"]["diagnostics"][0]["severity"], 2);
  WriteBytes(path, "// x\r\n");
  client.Notify("textDocument/didSave", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(Codes(DiagnosticsFor(&client, uri, 1)), std::vector<std::string>{"SC3"});
}

// A file: URI that names no regular file has no saved bytes to warn of,
// and a FIFO's open would wait for a writer that never comes.
TEST(LspServer, ReadsNoSavedBytesButAFilesOwn) {
  if (OnWindowsLeg()) GTEST_SKIP() << "a FIFO under Wine is no host FIFO";
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  LspClient client;
  client.Initialize();
  for (const std::string name : {"fifo.txt", "missing.txt", ""}) {
    SCOPED_TRACE(name);
    std::string uri = "file://" + dir / name;
    Open(&client, uri, "// x\n");
    EXPECT_EQ(Codes(DiagnosticsFor(&client, uri, 1)), std::vector<std::string>{});
  }
}

// Input that is not the protocol: each is said in a log message, skipped,
// and the next request is answered.
TEST(LspServer, SkipsMessagesItCannotUse) {
  struct Case {
    const char* name;
    std::string bytes;
    int error;  // the response's error code for id 9, or 0 for none
  } cases[] = {
      {"not JSON", Framed("{\"jsonrpc\": \"2.0\", \"id\": 9, "), -32700},
      {"a million [", Framed(std::string(1000000, '[')), -32700},
      {"a JSON array", Framed("[1, 2]"), -32600},
      {"codeAction with a string range",
       Framed(R"({"jsonrpc":"2.0","id":9,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"untitled:script-1"},"range":"all","context":{}}})"),
       -32602},
      {"didOpen with a number as text",
       Framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"u:x","languageId":"s","version":1,"text":5}}})"),
       0},
      {"didChange with a negative line",
       Framed(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"untitled:script-1","version":2},"contentChanges":[{"range":{"start":{"line":-1,"character":0},"end":{"line":0,"character":0}},"text":"x"}]}})"),
       0},
      {"a body past the cap, read past", "Content-Length: 70000000\r\n\r\n" + std::string(70000000, ' '), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client;
    client.Initialize();
    Open(&client, kUri, "// x\n");
    client.SendRaw(c.bytes);
    if (c.error != 0) {
      json response = client.WaitFor([](const json& m) { return m.contains("error"); });
      EXPECT_EQ(response["error"]["code"], c.error) << response.dump();
      if (c.error == -32700 || c.error == -32600) {
        EXPECT_TRUE(response["id"].is_null());
      }
    } else {
      json log = client.WaitForLog();
      EXPECT_EQ(log["params"]["type"], 1) << log.dump();
    }
    client.Request(100, "shutdown", nullptr);
    EXPECT_TRUE(client.WaitForResponse(100).contains("result"));
  }
}

// A dropped document's findings go at once; a change to it is one to a
// document not open, until the editor opens it again.
void ExpectDroppedUntilOpenedAgain(LspClient* client, const std::string& uri, int version) {
  EXPECT_EQ(client->WaitForDiagnostics(uri)["params"]["diagnostics"], json::array());
  Edit(client, uri, version, Range(0, 0, 0, 1), "#");
  EXPECT_NE(client->WaitForLog()["params"]["message"].get<std::string>().find("not open"), std::string::npos);
  Open(client, uri, "\xef\xbc\x83se\r\n", version + 1);
  EXPECT_EQ(Codes(DiagnosticsFor(client, uri, version + 1)), std::vector<std::string>{"SC3"});
}

// Sends changes the server cannot follow: it says so, naming the document,
// and drops it.
void ExpectChangesDropTheDocument(LspClient* client, const std::string& uri, const json& changes) {
  client->Notify("textDocument/didChange",
                 {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", changes}});
  json log = client->WaitForLog();
  EXPECT_EQ(log["params"]["type"], 2) << log.dump();
  EXPECT_NE(log["params"]["message"].get<std::string>().find(uri), std::string::npos);
  ExpectDroppedUntilOpenedAgain(client, uri, 3);
}

// Changes thrown to and fro across a text cost its size each: past a bound
// the server stops following them, says so, and drops the document, whose
// findings go, rather than work on one message for minutes.
TEST(LspServer, DropsADocumentWhoseChangesCostTooMuch) {
  LspClient client;
  client.Initialize();
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "\xef\xbc\x83se " + std::to_string(i) + "\r\n";
  Open(&client, kUri, text, 1);
  DiagnosticsFor(&client, kUri, 1);
  json changes = json::array();
  for (int i = 0; i < 20000; ++i) {
    int line = i % 2 == 0 ? i / 2 % 4000 : 3999 - i / 2 % 4000;
    changes.push_back({{"range", Range(line, 0, line, 1)}, {"text", "#"}});
  }
  ExpectChangesDropTheDocument(&client, kUri, changes);
}

// A range that ends before it starts: the editor's text is no longer the
// server's, whatever the changes after it, so the document goes as well.
TEST(LspServer, DropsADocumentOnABackwardsRange) {
  LspClient client;
  client.Initialize();
  Open(&client, kUri, std::string(kFullWidthHash) + "bg\n// a\n");
  EXPECT_EQ(Codes(DiagnosticsFor(&client, kUri, 1)), std::vector<std::string>{"SC3"});
  json changes = {{{"range", Range(1, 0, 1, 0)}, {"text", "\n"}},
                  {{"range", Range(1, 2, 0, 1)}, {"text", "x"}},
                  {{"range", Range(0, 0, 0, 0)}, {"text", "y"}}};
  ExpectChangesDropTheDocument(&client, kUri, changes);
}

// A didChange is read whole before any change is made: one malformed
// change refuses them all, and the text stays as it was.
TEST(LspServer, RefusesADidChangeWholeWhenOneChangeIsMalformed) {
  const json malformed[] = {
      {{"range", Range(0, 0, 0, 0)}, {"text", 5}},
      {{"range", "all"}, {"text", "x"}},
      {{"range", {{"start", {{"line", 0}, {"character", -1}}}, {"end", Position(0, 0)}}}, {"text", "x"}},
      "text",
  };
  for (const json& second : malformed) {
    SCOPED_TRACE(second.dump());
    LspClient client;
    client.Initialize();
    Open(&client, kUri, "// a\n#x\n");
    EXPECT_EQ(Codes(DiagnosticsFor(&client, kUri, 1)), std::vector<std::string>{});
    // The first would put a blank line before the command.
    json changes = {{{"range", Range(1, 0, 1, 0)}, {"text", "\n"}}, second};
    client.Notify("textDocument/didChange",
                  {{"textDocument", {{"uri", kUri}, {"version", 2}}}, {"contentChanges", changes}});
    EXPECT_EQ(client.WaitForLog()["params"]["type"], 1);
    Edit(&client, kUri, 3, Range(0, 3, 0, 4), "b");
    EXPECT_EQ(Codes(DiagnosticsFor(&client, kUri, 3)), std::vector<std::string>{});
    EXPECT_EQ(CodeActions(&client, 7, kUri, Range(0, 0, 9, 0))["result"], json::array());
  }
}

// JavaScript's JSON.stringify writes a lone surrogate as "\ud800", which
// is no JSON nlohmann-json reads: the server reads it as U+FFFD, which
// Shift-JIS cannot hold, and follows the change like any other.
TEST(LspServer, ReadsALoneSurrogateAsTheReplacementCharacter) {
  LspClient client;
  client.Initialize();
  Open(&client, kUri, "// a\n");
  DiagnosticsFor(&client, kUri, 1);
  json change = {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                 {"contentChanges", {{{"text", "A@\n\n#x\n"}}}}};
  std::string body = json{{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}, {"params", change}}.dump();
  body.replace(body.find('@'), 1, "\\ud800");
  client.SendRaw(Framed(body));
  json published = DiagnosticsFor(&client, kUri, 2);
  ASSERT_EQ(Codes(published), (std::vector<std::string>{"SC-CP932", "SC2"})) << published.dump();
  EXPECT_EQ(published["params"]["diagnostics"][0]["range"], Range(0, 1, 0, 2));
  // The mend takes the blank line, not the author's "A".
  json actions = CodeActions(&client, 8, kUri, Range(0, 0, 9, 0))["result"];
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(Applied("A\xef\xbf\xbd\n\n#x\n", actions.back()["edit"], kUri), "A\xef\xbf\xbd\n#x\n");
}

// A message that cannot be read may have changed any document it names:
// those it could have changed go, and their findings with them; one whose
// method changes none leaves them all.
TEST(LspServer, DropsTheDocumentsAnUnreadableMessageCouldHaveChanged) {
  const std::string a = "untitled:a";
  const std::string b = "untitled:b";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> dropped;
  } cases[] = {
      {"nothing can be told", Framed(R"({"jsonrpc": "2.0", "method": "textDocument/didCh)"), {a, b}},
      {"its document told",
       Framed(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"untitled:b","version":2},"contentChanges":[{"text":)"),
       {b}},
      {"a method that changes none", Framed(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/codeAction","params":{)"), {}},
      {"a body past the cap", "Content-Length: 70000000\r\n\r\n" + std::string(70000000, ' '), {a, b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client;
    client.Initialize();
    for (const std::string& uri : {a, b}) {
      Open(&client, uri, "// x\n");
      DiagnosticsFor(&client, uri, 1);
    }
    client.SendRaw(c.bytes);
    EXPECT_EQ(client.WaitForLog()["params"]["type"], 1);
    // Dropped in the order of their URIs.
    for (const std::string& uri : c.dropped) {
      EXPECT_EQ(client.WaitForDiagnostics(uri)["params"], json({{"uri", uri}, {"diagnostics", json::array()}}));
    }
    long long id = 50;
    for (const std::string& uri : {a, b}) {
      bool dropped = std::find(c.dropped.begin(), c.dropped.end(), uri) != c.dropped.end();
      json response = CodeActions(&client, ++id, uri, Range(0, 0, 0, 0));
      EXPECT_EQ(response.contains("error"), dropped) << uri << " " << response.dump();
    }
  }
}

// A request whose method is not a string is answered InvalidRequest, with
// its id when that is one; without an id there is no one to answer.
TEST(LspServer, AnswersARequestWhoseMethodIsNoString) {
  struct Case {
    const char* body;
    json id;  // of the answer
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":5,"method":7})", 5},
      {R"({"jsonrpc":"2.0","id":"x","method":null})", "x"},
      {R"({"jsonrpc":"2.0","id":true,"method":["a"]})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    LspClient client;
    client.Initialize();
    client.SendRaw(Framed(c.body));
    json response = client.WaitFor([](const json& m) { return m.contains("error"); });
    EXPECT_EQ(response["error"]["code"], -32600) << response.dump();
    EXPECT_EQ(response["id"], c.id);
  }
  LspClient client;
  client.Initialize();
  client.SendRaw(Framed(R"({"jsonrpc":"2.0","method":7})"));
  EXPECT_EQ(client.WaitForLog()["params"]["type"], 2);
  client.Request(100, "shutdown", nullptr);
  EXPECT_TRUE(client.WaitForResponse(100).contains("result"));
}

TEST(LspServer, TakesAHugeDocument) {
  LspClient client;
  client.Initialize();
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "// a line of a long script, number " + std::to_string(i) + "\r\n";
  text += "  #x\r\n";
  Open(&client, kUri, text);
  json published = DiagnosticsFor(&client, kUri, 1);
  EXPECT_EQ(Codes(published), std::vector<std::string>{"SC4"});
  EXPECT_EQ(published["params"]["diagnostics"][0]["range"]["start"]["line"], 200000);
}

// Framing that cannot be found again ends the server, after a log message.
TEST(LspServer, EndsWhenTheFramingIsLost) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no Content-Length", "Content-Type: application/json\r\n\r\n{}"},
      {"a Content-Length that is no number", "Content-Length: 12x\r\n\r\n{}"},
      {"two Content-Lengths", "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}"},
      {"a header too long", "Content-Length: 2\r\nX-Pad: " + std::string(100000, 'x')},
      {"the input ends inside a message", "Content-Length: 100\r\n\r\n{\"jsonrpc\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client;
    client.Initialize();
    client.SendRaw(c.bytes);
    client.CloseInput();
    EXPECT_EQ(client.WaitForLog()["params"]["type"], 1);
    EXPECT_EQ(client.WaitForExit(), 1);
  }
}

// n lines, each a command after a full-width mark: n findings, one a line.
std::string EveryLineFaulty(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += std::string(kFullWidthHash) + "se " + std::to_string(i) + "\r\n";
  return text;
}

// A publish holds at most the limit, the last of them a note at the first
// finding left out that says how many are; what is said of the whole text
// comes first, whatever the limit.
TEST(LspServer, LimitsTheDiagnosticsOfADocument) {
  struct Case {
    const char* name;
    json options;  // initializationOptions, null for none
    std::string text;
    std::size_t published;
    std::string first;  // the first one's code
    std::string more;   // the note's count, "" for no note
  } cases[] = {
      {"the default", nullptr, EveryLineFaulty(3000), 1000, "SC3", "2001 findings"},
      {"as many as the limit", nullptr, EveryLineFaulty(1000), 1000, "SC3", ""},
      {"one past it", nullptr, EveryLineFaulty(1001), 1000, "SC3", "2 findings"},
      {"set at initialize", {{"maxDiagnostics", 10}}, EveryLineFaulty(3000), 10, "SC3", "2991 findings"},
      {"a limit of one", {{"maxDiagnostics", 1}}, EveryLineFaulty(1), 1, "SC3", ""},
      {"one past a limit of one", {{"maxDiagnostics", 1}}, EveryLineFaulty(2), 1, "SC-MORE", "2 findings"},
      {"0: no limit", {{"maxDiagnostics", 0}}, EveryLineFaulty(3000), 3000, "SC3", ""},
      {"no whole number: the default", {{"maxDiagnostics", -5}}, EveryLineFaulty(1200), 1000, "SC3", "201 findings"},
      {"a 0x1A past the limit", {{"maxDiagnostics", 10}}, EveryLineFaulty(3000) + "\x1a", 10, "SC-EOF",
       "2992 findings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client;
    client.Initialize(json::object(), "", c.options);
    Open(&client, kUri, c.text);
    json published = DiagnosticsFor(&client, kUri, 1);
    ASSERT_FALSE(published.is_null());
    const json& diagnostics = published["params"]["diagnostics"];
    ASSERT_EQ(diagnostics.size(), c.published);
    EXPECT_EQ(diagnostics[0]["code"], c.first);
    const json& last = diagnostics.back();
    if (c.more.empty()) {
      EXPECT_NE(last["code"], "SC-MORE");
      continue;
    }
    EXPECT_EQ(last["code"], "SC-MORE");
    EXPECT_EQ(last["severity"], 3);
    std::string message = last["message"];
    EXPECT_EQ(message.find(c.more + " not shown here (scencheck.maxDiagnostics is "), 0u) << message;
    EXPECT_NE(message.find("save the script and check it with scencheck-all --no-reports"), std::string::npos);
    // Every line holds one finding: the first left out is on the line of
    // the note's own place, less those said first.
    std::size_t first_line = c.published - 1 - (c.first == "SC-EOF" ? 1 : 0);
    EXPECT_EQ(last["range"], Range(first_line, 0, first_line, 0));
  }
}

// A script on disk is named in the note, as scencheck-all takes it.
TEST(LspServer, NamesTheSavedScriptToListEveryFinding) {
  TempDir dir;
  const std::string path = dir / "a b.txt";
  WriteBytes(path, "");
  LspClient client;
  client.Initialize(json::object(), "", {{"maxDiagnostics", 2}});
  const std::string uri = FileUri(path);
  Open(&client, uri, EveryLineFaulty(5));
  json published = DiagnosticsFor(&client, uri, 1);
  ASSERT_EQ(Codes(published), (std::vector<std::string>{"SC3", "SC-MORE"})) << published.dump();
  std::string message = published["params"]["diagnostics"][1]["message"];
  EXPECT_EQ(message.find("4 findings not shown here (scencheck.maxDiagnostics is 2); scencheck-all --no-reports \""),
            0u)
      << message;
  EXPECT_NE(message.find("a b.txt\" lists every finding of the saved script"), std::string::npos) << message;
}

// Clients send their settings whether or not they changed (eglot on each
// open): the findings come again only when the limit changed.
TEST(LspServer, PublishesAgainOnlyWhenTheLimitChanged) {
  LspClient client;
  client.Initialize(json::object(), "", {{"maxDiagnostics", 5}});
  Open(&client, kUri, EveryLineFaulty(8));
  EXPECT_EQ(DiagnosticsFor(&client, kUri, 1)["params"]["diagnostics"].size(), 5u);
  const json unchanged[] = {json::object(), nullptr, "x", {{"scencheck", json::object()}},
                            {{"scencheck", {{"maxDiagnostics", 5}}}}, {{"other", {{"maxDiagnostics", 1}}}},
                            {{"scencheck", {{"maxDiagnostics", nullptr}}}}};
  for (const json& settings : unchanged) client.Notify("workspace/didChangeConfiguration", {{"settings", settings}});
  // Past the wait before a publish, so that a publish they made would come
  // before the edit's rather than be folded into it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Edit(&client, kUri, 2, Range(0, 0, 0, 1), "#");
  json next = client.WaitForDiagnostics(kUri);
  EXPECT_EQ(next["params"]["version"], 2) << "published again for settings that changed nothing";
  EXPECT_EQ(next["params"]["diagnostics"].size(), 5u);
  // A new limit: the same version again, cut anew; one left out: the limit
  // initialize set.
  struct Step {
    json settings;
    std::size_t published;
  } steps[] = {{{{"scencheck", {{"maxDiagnostics", 3}}}}, 3},
               {{{"scencheck", {{"maxDiagnostics", 0}}}}, 7},
               {json::object(), 5}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.settings.dump());
    client.Notify("workspace/didChangeConfiguration", {{"settings", step.settings}});
    next = client.WaitForDiagnostics(kUri);
    EXPECT_EQ(next["params"]["version"], 2);
    EXPECT_EQ(next["params"]["diagnostics"].size(), step.published);
  }
  // A limit that is no whole number is said, and the limit stays.
  client.Notify("workspace/didChangeConfiguration", {{"settings", {{"scencheck", {{"maxDiagnostics", "many"}}}}}});
  json log = client.WaitForLog();
  EXPECT_EQ(log["params"]["type"], 2);
  EXPECT_NE(log["params"]["message"].get<std::string>().find("scencheck.maxDiagnostics"), std::string::npos);
  Edit(&client, kUri, 3, Range(1, 0, 1, 1), "#");
  next = client.WaitForDiagnostics(kUri);
  EXPECT_EQ(next["params"]["version"], 3);
  EXPECT_EQ(next["params"]["diagnostics"].size(), 5u);
}

// Shift-JIS bytes as an editor that read them as Latin-1 holds them.
std::string AsLatin1(const std::string& bytes) {
  std::string utf8;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8 += c;
    } else {
      utf8 += {static_cast<char>(0xc0 | b >> 6), static_cast<char>(0x80 | (b & 0x3f))};
    }
  }
  return utf8;
}

// 「おはよう」 and 「こんにちは」 in Shift-JIS and UTF-8.
constexpr char kHelloSjis[] = "\x81\x75\x82\xa8\x82\xcd\x82\xe6\x82\xa4\x81\x76";
constexpr char kHello[] = "\xe3\x80\x8c\xe3\x81\x8a\xe3\x81\xaf\xe3\x82\x88\xe3\x81\x86\xe3\x80\x8d";
constexpr char kGoodDay[] = "\xe3\x80\x8c\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\xe3\x80\x8d";

// A text full of what a Shift-JIS script read in another encoding turns
// into: the hint comes first; an author's own characters bring none.
TEST(LspServer, HintsWhenTheTextLooksReadInAnotherEncoding) {
  std::string replaced;  // a UTF-8 reading: a U+FFFD for each byte it cannot read
  for (int i = 0; i < 8; ++i) replaced += "\xef\xbf\xbd" "a";
  std::string latin1_letters;
  for (int i = 0; i < 8; ++i) latin1_letters += "\xc3\xa9";
  struct Case {
    const char* name;
    std::string text;
    bool hint;
  } cases[] = {
      {"read as Latin-1", "#bg 01\r\n" + AsLatin1(std::string(kHelloSjis) + "\r\n" + kHelloSjis + "\r\n"), true},
      {"read as UTF-8", "#bg 01\r\n" + replaced + "\r\n", true},
      {"eight Latin-1 letters and nothing else beyond ASCII", "// " + latin1_letters + "\n", true},
      {"seven", "// " + latin1_letters.substr(2) + "\n", false},
      {"eight among more Japanese", "// " + latin1_letters + "\n" + kHello + kHello + "\n", false},
      {"emoji", std::string(kHello) + "\n" + std::string(kEmoji) + kEmoji + kEmoji + kEmoji + kEmoji + kEmoji +
                    kEmoji + kEmoji + kEmoji + "\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client;
    client.Initialize();
    Open(&client, kUri, c.text);
    json published = DiagnosticsFor(&client, kUri, 1);
    std::vector<std::string> codes = Codes(published);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "SC-MISREAD"), c.hint ? 1 : 0);
    if (!c.hint || codes.empty() || codes[0] != "SC-MISREAD") continue;
    const json& hint = published["params"]["diagnostics"][0];
    EXPECT_EQ(hint["range"], Range(0, 0, 0, 0));
    EXPECT_EQ(hint["severity"], 2);
    std::string message = hint["message"];
    for (const char* how : {"Reopen with Encoding", ":e ++enc=cp932", "C-x RET r cp932"}) {
      EXPECT_NE(message.find(how), std::string::npos) << how;
    }
  }
}

// The saved bytes are not the text the editor read from them: the hint,
// until a save writes the text the editor holds.
TEST(LspServer, HintsWhenTheSavedBytesAreNotTheEditorsText) {
  TempDir dir;
  const std::string path = dir / "a.txt";
  WriteBytes(path, std::string(kHelloSjis) + "\r\n");
  const std::string uri = FileUri(path);
  LspClient client;
  client.Initialize();
  Open(&client, uri, std::string(kGoodDay) + "\r\n");
  EXPECT_EQ(Codes(DiagnosticsFor(&client, uri, 1)), std::vector<std::string>{"SC-MISREAD"});
  Replace(&client, uri, 2, std::string(kHello) + "\n");
  EXPECT_EQ(Codes(DiagnosticsFor(&client, uri, 2)), std::vector<std::string>{"SC-MISREAD"});
  client.Notify("textDocument/didSave", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(Codes(DiagnosticsFor(&client, uri, 2)), std::vector<std::string>{});
}

// The check reads no further than a 0x1A, as scencheck's does, and says so
// there, in the negotiated encoding.
TEST(LspServer, SaysTheCheckStopsAtA0x1A) {
  struct Case {
    const char* name;
    const char* encoding;
    std::string text;
    std::vector<std::string> codes;
    json range;  // the SC-EOF's
  } cases[] = {
      {"a line of its own", "utf-16", "#a\n\x1a  #b\n", {"SC-EOF"}, Range(1, 0, 1, 1)},
      {"after kana, UTF-16", "utf-16", std::string(kHalfWidthA) + "\x1a\n  #b\n", {"SC-EOF"}, Range(0, 1, 0, 2)},
      {"after kana, UTF-8", "utf-8", std::string(kHalfWidthA) + "\x1a\n  #b\n", {"SC-EOF"}, Range(0, 3, 0, 4)},
      {"first of all", "utf-16", std::string("\x1a") + kFullWidthHash + "x\n", {"SC-EOF"}, Range(0, 0, 0, 1)},
      {"a fault before it", "utf-16", std::string(kFullWidthHash) + "a\n\x1a\x1a" + kFullWidthHash + "b\n",
       {"SC-EOF", "SC3"}, Range(1, 0, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LspClient client;
    client.Initialize({{"general", {{"positionEncodings", {c.encoding}}}}});
    Open(&client, kUri, c.text);
    json published = DiagnosticsFor(&client, kUri, 1);
    ASSERT_EQ(Codes(published), c.codes) << published.dump();
    const json& stop = published["params"]["diagnostics"][0];
    EXPECT_EQ(stop["range"], c.range);
    EXPECT_EQ(stop["severity"], 2);
    EXPECT_NE(stop["message"].get<std::string>().find("0x1A"), std::string::npos);
  }
}

}  // namespace

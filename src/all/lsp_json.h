// JSON parsed for the language server: as nlohmann::json::parse, but each
// string is moved out of the parser rather than copied, so that a
// document's text is held once while its message is parsed.
#ifndef SCENCHECK_ALL_LSP_JSON_H_
#define SCENCHECK_ALL_LSP_JSON_H_

#include <string>

#include <nlohmann/json.hpp>

// The value of text, or a discarded value when it is not JSON. Throws
// nothing but std::bad_alloc.
nlohmann::json ParseJson(const std::string& text);

#endif  // SCENCHECK_ALL_LSP_JSON_H_

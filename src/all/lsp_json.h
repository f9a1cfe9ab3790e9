// JSON parsed for the language server: as nlohmann::json::parse, but each
// string is moved out of the parser rather than copied, so that a
// document's text is held once while its message is parsed.
#ifndef SCENCHECK_ALL_LSP_JSON_H_
#define SCENCHECK_ALL_LSP_JSON_H_

#include <string>

#include <nlohmann/json.hpp>

// The value of text, or a discarded value when it is not JSON; then
// read_before_error, when given, holds what was read of it before the
// error (strings whole, containers as far as they came). Throws nothing
// but std::bad_alloc.
nlohmann::json ParseJson(const std::string& text, nlohmann::json* read_before_error = nullptr);

// Turns each \uD800-\uDFFF escape inside a string that is no half of a
// valid pair into \uFFFD, the replacement character, in place: JavaScript's
// JSON.stringify writes a lone surrogate so, and nlohmann-json rejects it.
// A valid pair stays, and so does "\\ud800", whose backslash is escaped.
void MendLoneSurrogates(std::string* text);

#endif  // SCENCHECK_ALL_LSP_JSON_H_

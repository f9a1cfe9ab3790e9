#include "lsp_json.h"

#include <cstddef>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

// Builds the value as the parser reports it. Only the innermost open array
// or object is ever added to, so the pointers to the open ones stay valid.
// Its members' destructors throw nothing; clang-tidy cannot see through
// nlohmann's.
// NOLINTNEXTLINE(bugprone-exception-escape)
class MovingBuilder : public nlohmann::json_sax<json> {
 public:
  bool null() override { return Put(nullptr); }
  bool boolean(bool value) override { return Put(value); }
  bool number_integer(number_integer_t value) override { return Put(value); }
  bool number_unsigned(number_unsigned_t value) override { return Put(value); }
  bool number_float(number_float_t value, const string_t&) override { return Put(value); }
  bool string(string_t& value) override { return Put(std::move(value)); }
  bool binary(binary_t& value) override { return Put(std::move(value)); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool key(string_t& value) override {
    key_ = std::move(value);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  json root;

 private:
  json* Add(json value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    json* parent = open_.back();
    if (parent->is_object()) {
      json& slot = (*parent)[key_];
      slot = std::move(value);
      return &slot;
    }
    parent->push_back(std::move(value));
    return &parent->back();
  }
  bool Put(json value) {
    Add(std::move(value));
    return true;
  }
  bool Open(json container) {
    open_.push_back(Add(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  std::vector<json*> open_;
  std::string key_;
};

// The value of the four hex digits at text[at], or -1 when they are not.
long HexAt(const std::string& text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  long value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool IsHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether a \u escape may start a surrogate: most messages hold none, and
// one search over them says so.
bool MayHoldSurrogate(const std::string& text) {
  for (std::size_t at = text.find("\\u"); at != std::string::npos; at = text.find("\\u", at + 2)) {
    if (at + 2 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D')) return true;
  }
  return false;
}

// The escape at text[at], inside a string: a lone surrogate made U+FFFD.
// Returns how many bytes the escape takes.
std::size_t MendEscape(std::string* text, std::size_t at) {
  std::string& t = *text;
  if (at + 1 >= t.size() || t[at + 1] != 'u') return 2;
  long unit = HexAt(t, at + 2);
  if (unit < 0) return 2;  // the parse says what is wrong
  bool paired = IsHighSurrogate(unit) && at + 7 < t.size() && t[at + 6] == '\\' && t[at + 7] == 'u' &&
                IsLowSurrogate(HexAt(t, at + 8));
  if (paired) return 12;
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) t.replace(at + 2, 4, "FFFD");
  return 6;
}

}  // namespace

json ParseJson(const std::string& text, json* read_before_error) {
  MovingBuilder builder;
  if (!json::sax_parse(text, &builder)) {
    if (read_before_error != nullptr) *read_before_error = std::move(builder.root);
    return json(json::value_t::discarded);
  }
  return std::move(builder.root);
}

void MendLoneSurrogates(std::string* text) {
  if (!MayHoldSurrogate(*text)) return;
  std::string& t = *text;
  bool in_string = false;
  std::size_t at = 0;
  // Outside a string only a quote matters; inside, a quote or a backslash.
  while ((at = t.find_first_of(in_string ? "\\\"" : "\"", at)) != std::string::npos) {
    if (t[at] == '"') {
      in_string = !in_string;
      ++at;
    } else {
      at += MendEscape(&t, at);
    }
  }
}

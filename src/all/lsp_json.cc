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

}  // namespace

json ParseJson(const std::string& text) {
  MovingBuilder builder;
  if (!json::sax_parse(text, &builder)) return json(json::value_t::discarded);
  return std::move(builder.root);
}

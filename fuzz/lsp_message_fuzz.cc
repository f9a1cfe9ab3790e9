// Fuzzes the language server's input: any bytes as its standard input, in
// reads of a size that moves with the input, framed, parsed and dispatched
// on memory. Nothing may crash, throw or hang, and every message it writes
// must be framed JSON.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lsp_message.h"
#include "lsp_run.h"

namespace {

class Input : public ByteSource {
 public:
  Input(const std::string& bytes, std::size_t slice) : bytes_(bytes), slice_(slice) {}
  long Read(char* buffer, std::size_t size) override {
    std::size_t n = std::min({size, slice_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, n, buffer);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  const std::string& bytes_;
  std::size_t slice_;
  std::size_t at_ = 0;
};

class Output : public ByteSink {
 public:
  bool Write(const char* bytes, std::size_t size) override {
    written.append(bytes, size);
    return true;
  }
  std::string written;
};

class OutputInput : public ByteSource {
 public:
  explicit OutputInput(const std::string& bytes) : bytes_(bytes) {}
  long Read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, n, buffer);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// No file is read: a URI's saved file has no warning.
SavedFile NoSavedFile(const std::string&, std::string_view) { return SavedFile(); }

// Every message the server wrote is framed, valid JSON.
void CheckOutput(const std::string& written) {
  OutputInput source(written);
  MessageReader reader(&source);
  std::string body;
  ReadOutcome outcome;
  while ((outcome = reader.Next(&body)).status == ReadStatus::kMessage) {
    if (nlohmann::json::parse(body, nullptr, false).is_discarded()) std::abort();
  }
  if (outcome.status != ReadStatus::kEnd) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t slice = 1 + data[0] % 97;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  Input input(bytes, slice);
  Output output;
  ServerSetup setup{"fuzz", NoSavedFile, kNativePathStyle};
  int status = RunLanguageServerInline(&input, &output, setup);
  if (status != 0 && status != 1) std::abort();
  CheckOutput(output.written);
  return 0;
}

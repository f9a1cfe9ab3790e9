// The console as print calls turn into bytes and writes: small prints are
// gathered in the buffer, a large one goes out on its own after what the
// buffer holds, and a console that fails stays silent.
#include "console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Global because RecordWrite is a plain function and has no fixture to reach; SetUp empties it
// before each test.
std::vector<std::string> writes;
bool fail_writes = false;

// Stores the bytes before it reports the result, so a write that fails still shows up in writes. 1
// means success, 0 failure.
int RecordWrite(const char* bytes, std::size_t size) {
  writes.emplace_back(bytes, size);
  return fail_writes ? 0 : 1;
}

enum class Call { kBytes, kLine, kLineBytes, kFlush };

struct Print {
  Call call;
  std::string bytes;
};

struct ConsoleCase {
  const char* name;
  // Ends with kFlush in each case, or text still gathered in the buffer would be missing from the
  // expected writes.
  std::vector<Print> prints;
  std::vector<std::string> writes;  // what reaches standard output, write by write
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

const std::string kLarge(16 * 1024, 'L');  // the smallest print that skips the buffer
// One byte under the limit, 16383 bytes. After "head\n" it makes a single write of 16388 bytes, so
// the limit applies to one print and not to the sum in the buffer.
const std::string kBelow(16 * 1024 - 1, 'b');
// Its first 10000 bytes, printed twice, gather into one write of 20000 bytes; each whole chunk of
// 102400 bytes then goes out on its own.
const std::string kChunk(100 * 1024, 'c');

const ConsoleCase kConsoleCases[] = {
    {"nothing", {{Call::kFlush, ""}}, {}},
    {"lines_gather", {{Call::kLine, "a"}, {Call::kLineBytes, "b\n"}, {Call::kFlush, ""}},
     {"a\nb\n\n"}},
    {"line_bytes_keep_zero_bytes", {{Call::kLineBytes, std::string("x\0y", 3)}, {Call::kFlush, ""}},
     {std::string("x\0y\n", 4)}},
    {"large_print_after_buffer",
     {{Call::kLine, "head"}, {Call::kBytes, kLarge}, {Call::kLine, "tail"}, {Call::kFlush, ""}},
     {"head\n", kLarge, "tail\n"}},
    {"large_print_alone", {{Call::kBytes, kLarge}, {Call::kFlush, ""}}, {kLarge}},
    {"just_below_is_copied",
     {{Call::kLine, "head"}, {Call::kBytes, kBelow}, {Call::kFlush, ""}},
     {"head\n" + kBelow}},
    {"full_buffer_goes_first",
     {{Call::kBytes, kChunk.substr(0, 10000)}, {Call::kBytes, kChunk.substr(0, 10000)},
      {Call::kBytes, kChunk}, {Call::kBytes, kChunk}, {Call::kBytes, kChunk}, {Call::kFlush, ""}},
     {kChunk.substr(0, 10000) + kChunk.substr(0, 10000), kChunk, kChunk, kChunk}},
};

class ConsoleTest : public testing::TestWithParam<ConsoleCase> {
 protected:
  void SetUp() override {
    writes.clear();
    fail_writes = false;
    SetConsoleOutput(RecordWrite);
  }
  void TearDown() override { SetConsoleOutput(nullptr); }
};

void RunPrints(const std::vector<Print>& prints) {
  for (const Print& p : prints) {
    switch (p.call) {
      case Call::kBytes: PrintBytes(p.bytes.data(), p.bytes.size()); break;
      // Passes no size, so the text ends at its first zero byte; a case with zero bytes inside
      // needs kLineBytes.
      case Call::kLine: PrintLine(p.bytes.c_str()); break;
      case Call::kLineBytes: PrintLineBytes(p.bytes.data(), p.bytes.size()); break;
      case Call::kFlush: FlushConsole(); break;
    }
  }
}

TEST_P(ConsoleTest, PrintsBecomeWrites) {
  RunPrints(GetParam().prints);
  // Compares the list and not the joined bytes, so a write split or merged differently fails too.
  EXPECT_EQ(writes, GetParam().writes) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Prints, ConsoleTest, testing::ValuesIn(kConsoleCases),
                         [](const testing::TestParamInfo<ConsoleCase>& param) {
                           return std::string(param.param.name);
                         });

// Runs without a parameter, so GetParam() must not be called here.
TEST_F(ConsoleTest, FailedWriteSilencesTheConsole) {
  fail_writes = true;
  // The first flush hands over "first\n" and fails. After that neither the large print, which
  // skips the buffer, nor the flushed "x" may cause another write.
  RunPrints({{Call::kLine, "first"}, {Call::kFlush, ""}, {Call::kBytes, kLarge}, {Call::kLine, "x"},
       {Call::kFlush, ""}});
  EXPECT_EQ(writes, std::vector<std::string>{"first\n"});
}

}  // namespace

// The console's echo of the lines, through the scan of scripts read from a
// fake source, against the plain second reading: long runs of CR LF lines
// go out straight from the reader's block, across block ends and mixed
// with lines that must be copied.
#include "scenario_check.h"

#include <gtest/gtest.h>

#include <string>

#include "console.h"
#include "script_model.h"
#include "test_util.h"

namespace {

std::string console;

int CollectConsole(const char* bytes, std::size_t size) {
  console.append(bytes, size);
  return 1;
}

class ScanTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    console.clear();
    SetConsoleOutput(CollectConsole);
  }
  void TearDown() override { SetConsoleOutput(nullptr); }

  // Scans script and returns the echo; the scan must end well.
  std::string Echo(const std::string& script, std::size_t chunk) {
    FakeSource fake{script, chunk, false, 0};
    EXPECT_EQ(check_.ScanLines(ReadFake, &fake), 1);
    FlushConsole();
    return console;
  }
};

std::string Lines(const std::string& line, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += line;
  return out;
}

struct EchoCase {
  const char* name;
  std::string script;
};

const std::size_t kBlock = kReadBlockSize;

const EchoCase kEchoCases[] = {
    // A stretch long enough to be written on its own, after a copied line.
    {"copied_then_long_stretch", "lf only\n" + Lines("crlf line\r\n", 40000)},
    {"long_stretch_then_copied", Lines("crlf line\r\n", 40000) + "lf only\n" + "last"},
    {"short_stretches_between_copies", Lines("ab\r\n" + Lines("x\r\n", 300) + "lf\n", 100000)},
    {"stretch_across_blocks", Lines("「台詞です」\r\n", 3 * kBlock)},
    {"zero_byte_breaks_stretch",
     Lines("ab\r\n", 20000) + std::string("z\0z\r\n", 5) + Lines("cd\r\n", 20000)},
    {"pieces_break_stretch", Lines("ab\r\n", 20000) + std::string(3000, 'p') + "\r\n" +
                                  Lines("cd\r\n", 20000)},
    {"cr_lf_split_at_block_end", std::string(kBlock - 1, 'a') + "\r\n" +
                                     Lines("ef\r\n", 20000)},
};

TEST_F(ScanTest, EchoMatchesTheModel) {
  for (const EchoCase& c : kEchoCases) {
    for (std::size_t chunk : {kBlock, std::size_t{4099}}) {
      console.clear();
      std::string echo = Echo(c.script, chunk);
      std::string want = ModelEcho(ModelScript(c.script));
      ASSERT_EQ(echo.size(), want.size()) << c.name << " chunk " << chunk;
      EXPECT_TRUE(echo == want) << c.name << " chunk " << chunk;
    }
  }
}

}  // namespace

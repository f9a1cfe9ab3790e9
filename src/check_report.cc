#include "check_report.h"

#include <cstddef>

#include "messages.h"
#include "platform.h"

namespace {

// Collects an entry in Windows text form and writes it in as few calls as
// its length allows: almost every entry goes out in one write.
struct EntryWriter {
  int handle;
  int ok;
  std::size_t used;
  char buffer[4096];
};

void FlushEntry(EntryWriter* writer) {
  if (writer->used > 0 && !WriteOutput(writer->handle, writer->buffer, writer->used)) {
    writer->ok = 0;
  }
  writer->used = 0;
}

void PutByte(EntryWriter* writer, char byte) {
  if (writer->used == sizeof writer->buffer) FlushEntry(writer);
  writer->buffer[writer->used++] = byte;
}

void PutText(EntryWriter* writer, const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\n') PutByte(writer, '\r');
    PutByte(writer, *text);
  }
}

}  // namespace

int WriteCheck(const char* label, const char* text) {
  EntryWriter writer;
  writer.handle = OpenAppend(CheckFilePath);
  if (writer.handle < 0) {
    WriteErrorFlag = 1;
    return 0;
  }
  writer.ok = 1;
  writer.used = 0;
  if (label != nullptr) PutText(&writer, label);
  if (text != nullptr) {
    PutText(&writer, kEntryColon);
    PutText(&writer, text);
    PutText(&writer, "\n");
  }
  FlushEntry(&writer);
  if (!CloseOutput(writer.handle)) writer.ok = 0;
  if (!writer.ok) WriteErrorFlag = 1;
  return writer.ok;
}

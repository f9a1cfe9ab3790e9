#include "gnu_output.h"

std::string GnuLine(const Record& record) {
  std::string out = EscapeControlBytes(record.path);
  if (record.line > 0) out += ":" + std::to_string(record.line);
  out += ": ";
  out += LineWord(record);
  out += ": ";
  out += EscapeControlBytes(record.text);
  out += '\n';
  return out;
}

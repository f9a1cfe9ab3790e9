/*
 * Joins a record's path, known position, word, escaped text and code into one line.
 */
#include "gnu_output.h"

std::string GnuLine(const Record& record) {
  std::string out = LinePath(record.path);
  if (record.line > 0) {
    out += ":" + std::to_string(record.line);
    // Nested, so a lone number is the line: 12 and 5 give ":12:5", 12 and 0 ":12".
    if (record.start_column > 0) out += ":" + std::to_string(record.start_column);
  }
  out += ": ";
  out += LineWord(record);
  out += ": ";
  out += EscapeControlBytes(record.text);
  out += " [";
  out += record.code;
  out += "]\n";
  return out;
}

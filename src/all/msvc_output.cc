/*
 * Joins a record's path, position, word, code and escaped text into one line.
 */
#include "msvc_output.h"

std::string MsvcLine(const Record& record) {
  std::string out = LinePath(record.path);
  if (record.line > 0) {
    out += "(" + std::to_string(record.line);
    if (record.start_column > 0) out += "," + std::to_string(record.start_column);
    out += "): ";
  } else {
    out += " : ";
  }
  out += LineWord(record);
  out += ' ';
  out += record.code;
  out += ": ";
  out += EscapeControlBytes(record.text);
  out += '\n';
  return out;
}

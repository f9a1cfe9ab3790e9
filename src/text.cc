/*
 * Formats bounded text and classifies single bytes by range, keeping no state.
 */
#include "text.h"

#include <cstdarg>
#include <cstdio>

// If vsnprintf fails, out becomes an empty string.
void FormatText(char (&out)[kTextSize], const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  int written = std::vsnprintf(out, kTextSize, format, args);
  va_end(args);
  if (written < 0) out[0] = '\0';
}

// Without the cast, 0x81 would compare as negative where char is signed.
bool IsLeadByte(char byte) {
  unsigned char b = static_cast<unsigned char>(byte);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// ASCII 'A' (0x41) passes too, so the answer means something only after a lead byte.
bool IsTrailByte(char byte) {
  unsigned char b = static_cast<unsigned char>(byte);
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

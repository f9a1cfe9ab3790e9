// Tells whether a script is Shift-JIS by its byte ranges, and when it is
// not, what it most likely is instead: a script saved as UTF-8 by mistake
// passes the check while its full-width marks go unseen.
//
// The bytes are fed in blocks as they are read, up to the first 0x1A, where
// the check stops reading too. Lines are counted by their line feeds, as the
// check counts them.
#ifndef SCENCHECK_ALL_ENCODING_CHECK_H_
#define SCENCHECK_ALL_ENCODING_CHECK_H_

#include <cstddef>
#include <string>

enum class Encoding {
  kShiftJis,     // every byte sequence is Shift-JIS
  kUtf8Bom,      // starts with a UTF-8 byte-order mark
  kUtf8,         // valid UTF-8 with non-ASCII bytes, not valid Shift-JIS
  kNotShiftJis,  // holds a byte sequence Shift-JIS does not have
};

struct EncodingCheck {
  unsigned long long offset = 0;     // bytes fed so far
  unsigned long long line = 1;       // line of the next byte
  unsigned long long bad_line = 0;   // first line with a byte Shift-JIS lacks
  std::size_t line_length = 0;       // bytes of the current line so far
  bool sjis_lead_pending = false;    // the last byte was a lead byte
  bool sjis_bad = false;
  bool bom = false;
  int utf8_needed = 0;               // continuation bytes still to come
  unsigned char utf8_first = 0;      // a sequence's lead, for its second byte's range
  bool utf8_bad = false;
  bool non_ascii = false;
  // Some line may be longer than the check's pieces, so that the check's
  // line numbers may run ahead of the lines an editor shows.
  bool long_line = false;
  bool ended = false;                // a 0x1A was seen: nothing after it counts
};

// Feeds the next bytes of the script.
void FeedEncodingCheck(EncodingCheck* check, const char* bytes, std::size_t size);
// The verdict once every byte has been fed; bad_line tells where for
// kNotShiftJis.
Encoding FinishEncodingCheck(EncodingCheck* check);

// scencheck-all's warning for a script of this verdict, "" for kShiftJis.
std::string EncodingWarning(Encoding verdict, const EncodingCheck& check);

#endif  // SCENCHECK_ALL_ENCODING_CHECK_H_

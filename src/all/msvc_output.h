// --format msvc: "PATH(LINE,COLUMN): error SC3: TEXT", the form Visual
// Studio's compilers write and its error list reads, and that the tag jumps
// of サクラエディタ, 秀丸 and Notepad++ follow. A record without a known
// column gives "PATH(LINE): ..."; one about the whole file
// "PATH : warning CODE: TEXT", as Visual Studio's own tools word a fault of
// a file without a line. The word is the other human format's: error,
// warning, note (as cl writes a note), or mended; Visual Studio lists the
// errors and warnings, and shows the rest as they are.
#ifndef SCENCHECK_ALL_MSVC_OUTPUT_H_
#define SCENCHECK_ALL_MSVC_OUTPUT_H_

#include <string>

#include "output_format.h"

// The record's line, with its line end; one line whatever bytes it holds.
std::string MsvcLine(const Record& record);

#endif  // SCENCHECK_ALL_MSVC_OUTPUT_H_

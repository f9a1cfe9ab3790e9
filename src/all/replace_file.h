// The mend's replace of a script: whether it may be replaced, its stamp, a
// new file beside it that takes its place once whole, and the removal of
// every such file when the run is interrupted. replace_file-posix.cc and
// replace_file-win32.cc implement it.
#ifndef SCENCHECK_ALL_REPLACE_FILE_H_
#define SCENCHECK_ALL_REPLACE_FILE_H_

#include <cstddef>
#include <string>

// Why a script must not be replaced by a new file, by kind: kNoWriteAccess
// for want of write access (read-only: no write bit or the read-only
// attribute; or one the run may not write, with the system's reason);
// kLink for a symbolic link or a file of several hard links (a new file
// would stand in the link's place or split the links); kOwner for an owner
// and group the new file cannot be given; kUnknown when the script cannot
// be looked at (the system's reason).
enum class RefusalKind { kNone, kNoWriteAccess, kLink, kOwner, kUnknown };
struct Refusal {
  RefusalKind kind = RefusalKind::kNone;
  std::string text;  // "" for kNone
};
// Whether the script at a display path may be replaced, decided before any
// new file is written; ReplaceWithNewFile has the final word.
Refusal ReplaceRefusal(const std::string& path);
// Why the script's folder would take no new file, as far as can be told
// without making one (POSIX: its write and search permission, a read-only
// file system), or "" when it would. For --diff, which makes no new file.
std::string FolderRefusal(const std::string& script);

// What a script is as opened: its identity (device and inode, or volume
// serial number and file ID), size, modification time, count of links and
// mode (on Windows the read-only attribute); "" when unknown.
std::string OpenedFileStamp(int handle);

// A new file beside a script, to take its place once it is whole.
struct NewFile;
// Creates it in the script's folder under a name that no --ext matches:
// it holds no dot. stamp is the script's OpenedFileStamp. nullptr with
// *reason set on failure.
NewFile* CreateNewFile(const std::string& script, const std::string& stamp, std::string* reason);
// Writes all size bytes, unbuffered: the caller gathers them. false with
// *reason set on failure.
bool WriteNewFile(NewFile* file, const char* bytes, std::size_t size, std::string* reason);
// kCannotKeep: the new file cannot keep what the script has (its owner and
// group, its mode bits, an extended attribute the run may not set), and
// *reason says what.
enum class Replaced { kDone, kScriptChanged, kCannotKeep, kFailed };
// Gives the new file the script's owner and group, then its permissions and
// extended attributes, flushes it to disk and puts it in the script's place,
// so that the script is at every moment either the old one or the new one.
// The script put aside must have the stamp (on Linux the two are exchanged
// atomically and the one put aside is looked at, then exchanged back if it
// is not the one read; elsewhere the path is looked at right before the
// rename): else kScriptChanged. Unless kDone the new file is removed (and
// for kCannotKeep and kFailed *reason set). Frees file.
Replaced ReplaceWithNewFile(NewFile* file, std::string* reason);
// Removes the new file; the script stays as it is. Frees file.
void DropNewFile(NewFile* file);

// For an interruption, which ends the run: removes the new file of every
// mend in progress and lets no further one be made. Async-signal-safe on
// POSIX; on Windows it runs on the console's control thread.
void RemoveNewFilesOnEnd();

// A test hook: when SCENCHECK_ALL_TEST_HOLD names a file, a mend between
// its plan and its apply creates that file and waits until it is removed,
// so that a test can change the script there for certain.
void TestHoldMend();

#endif  // SCENCHECK_ALL_REPLACE_FILE_H_

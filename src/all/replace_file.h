// The mend's replace of a script: whether it may be replaced, its stamp, a
// new file beside it that takes its place once whole, and the removal of
// every such file when the run is interrupted. replace_file-posix.cc and
// replace_file-win32.cc implement it.
#ifndef SCENCHECK_ALL_REPLACE_FILE_H_
#define SCENCHECK_ALL_REPLACE_FILE_H_

#include <cstddef>
#include <string>

// What stands in the way of a replace: a link, which no run may replace,
// or the want of write access, which a --diff may look past.
enum class RefusalKind { kNone, kLink, kWriteAccess, kSystem };

// Why the script at a display path must not be replaced by a new file, or
// "" when it may: a symbolic link or a file of several hard links (a new
// file would stand in the link's place or split the links), or read-only.
// *kind says which (kSystem: the script could not be looked at).
std::string ReplaceRefusal(const std::string& path, RefusalKind* kind);
// Why the script's folder would take no new file, as far as can be told
// without making one (POSIX: its write and search permission, a read-only
// file system), or "" when it would. For --diff, which makes no new file.
std::string FolderRefusal(const std::string& script);

// What a script is as opened: its identity (device and inode, or volume
// serial number and file ID), size, modification time and count of links;
// "" when unknown.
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
// kCannotKeep: the new file cannot keep what the script has (an extended
// attribute the run may not set), and *reason says what.
enum class Replaced { kDone, kScriptChanged, kCannotKeep, kFailed };
// Flushes the new file to disk and renames it over the script, keeping the
// script's owner and group where that is allowed, then its permissions and
// extended attributes, so that the script is at every moment either the old
// one or the new one. Right before the rename the script's path must still
// have the stamp: else kScriptChanged. Unless kDone the new file is removed
// (and for kCannotKeep and kFailed *reason set). Frees file.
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

// Paths and URIs, both ways: the file: URIs an editor names its documents
// by, turned to the paths the system opens, and the display paths of the
// output turned to the paths GitHub's annotations and a SARIF log give.
#ifndef SCENCHECK_ALL_FILE_URI_H_
#define SCENCHECK_ALL_FILE_URI_H_

#include <string>
#include <string_view>

enum class PathStyle { kPosix, kWindows };

// The style of this system's paths.
#ifdef _WIN32
constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
#else
constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

// The path of a file: URI, percent-decoded: "/a b" for file:///a%20b;
// in the Windows style "C:\a" for file:///C:/a or file:///c%3A/a and
// "\\host\share" for file://host/share. False for another scheme, a bad
// escape, a zero byte, or another host on POSIX.
bool FileUriToPath(const std::string& uri, PathStyle style, std::string* path);

// A display path as tools that place findings on a repository's files
// need it: '/' between its steps (a Windows '\\' too), no empty or "."
// step, "x/.." taken away where x is a name, and an absolute path under
// current_folder (when given) made relative to it. A leading ".." stays;
// an absolute path elsewhere stays absolute. "." for the folder itself.
// The steps are read as written: a symbolic link before ".." is not followed.
std::string ToolPath(std::string_view display_path, PathStyle style, std::string_view current_folder);

// A display path as a URI reference: relative ones percent-encoded as they
// stand (a leading "./" dropped), absolute ones as file: URIs. A folder's
// ends in '/' when folder is set.
std::string PathToUri(std::string_view path, PathStyle style, bool folder = false);

#endif  // SCENCHECK_ALL_FILE_URI_H_

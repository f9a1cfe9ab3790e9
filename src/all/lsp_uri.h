// file: URIs as the editor names its documents, turned to the paths the
// system opens.
#ifndef SCENCHECK_ALL_LSP_URI_H_
#define SCENCHECK_ALL_LSP_URI_H_

#include <string>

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

#endif  // SCENCHECK_ALL_LSP_URI_H_

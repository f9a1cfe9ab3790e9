/*
 * Converts file URIs to local paths and paths to URI references, and reduces a path to a tidy
 * spelling relative to a current folder. PathStyle picks the rules: under kWindows backslashes
 * count as separators and the code works on forward slashes, while under kPosix a backslash stays
 * an ordinary character of a name. ToolPath cuts a path into root and steps, compares both with
 * the folder's, and joins what remains. Nothing here touches the disk or keeps state between
 * calls, so links are not followed and ".." is resolved by text alone.
 */
#include "file_uri.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

constexpr char kScheme[] = "file://";
// sizeof counts the terminating NUL, so one is taken off: 7 characters.
constexpr std::size_t kSchemeLength = sizeof kScheme - 1;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns false on a cut-off or non-hex escape and on a NUL, written raw or as %00, since a NUL
// would end the path early in C interfaces. On failure out holds the part decoded so far.
bool PercentDecode(const std::string& text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%41" has size 3 and passes at i = 0, "%4" does not.
      if (i + 2 >= text.size()) return false;
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '\0') return false;
    *out += c;
  }
  return true;
}

// The colon must end the path or be followed by '/', so "/C:/x" and "/C:" have a drive at 1 but
// "/C:x" has none.
bool IsDrive(const std::string& path, std::size_t at) {
  return path.size() >= at + 2 && std::isalpha(static_cast<unsigned char>(path[at])) &&
         path[at + 1] == ':' && (path.size() == at + 2 || path[at + 2] == '/');
}

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

// Every byte but the unreserved ones and '/' as %XX, so that no ':' makes
// a relative reference look like a scheme.
std::string PercentEncode(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    // Where char is signed, a byte from 0x80 up would shift to a negative index into kHex; as
    // unsigned, 0xE3 gives "%E3".
    auto b = static_cast<unsigned char>(c);
    if (Unreserved(b)) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Slashed(std::string_view path, PathStyle style) {
  std::string out(path);
  if (style == PathStyle::kWindows) std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The root of an absolute slashed path, its separator with it: "/", "C:/"
// or "//host/share/"; "" for a relative one.
std::string_view RootOf(std::string_view path, PathStyle style) {
  if (style == PathStyle::kWindows) {
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && path[2] == '/') return path.substr(0, 3);
    if (path.compare(0, 2, "//") == 0) {
      std::size_t share = path.find('/', 2);
      // Without a slash after the share, or without a share at all, end is npos and the whole path
      // is the root.
      std::size_t end = share == std::string_view::npos ? share : path.find('/', share + 1);
      return end == std::string_view::npos ? path : path.substr(0, end + 1);
    }
  }
  return !path.empty() && path[0] == '/' ? path.substr(0, 1) : std::string_view();
}

// The steps after the root, none empty or ".", each ".." taking away the
// name before it; at a root a ".." goes nowhere.
std::vector<std::string_view> StepsOf(std::string_view rest, bool absolute) {
  std::vector<std::string_view> steps;
  for (std::size_t at = 0; at <= rest.size();) {
    std::size_t end = std::min(rest.find('/', at), rest.size());
    std::string_view step = rest.substr(at, end - at);
    if (step == "..") {
      if (!steps.empty() && steps.back() != "..") {
        steps.pop_back();
      } else if (!absolute) {
        steps.push_back(step);
      }
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    at = end + 1;
  }
  return steps;
}

// Windows names differ in case alone only as far as ASCII goes here.
bool SameName(std::string_view a, std::string_view b, PathStyle style) {
  if (style == PathStyle::kPosix || a.size() != b.size()) return a == b;
  return std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool StartsWithSteps(const std::vector<std::string_view>& steps, const std::vector<std::string_view>& head,
                     PathStyle style) {
  // Must come first: std::equal is given no end for steps and would read past it if head were
  // longer.
  if (head.size() > steps.size()) return false;
  return std::equal(head.begin(), head.end(), steps.begin(),
                    [style](std::string_view a, std::string_view b) { return SameName(a, b, style); });
}

std::string Joined(std::string_view root, const std::vector<std::string_view>& steps) {
  std::string out(root);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) out += '/';
    out += steps[i];
  }
  // No root and no steps means the folder itself, written "." rather than as an empty path.
  return out.empty() ? "." : out;
}

}  // namespace

// Writes path only on success. The scheme matches in any case, and a URI with nothing after its
// host is refused.
bool FileUriToPath(const std::string& uri, PathStyle style, std::string* path) {
  if (uri.size() < kSchemeLength) return false;
  for (std::size_t i = 0; i < kSchemeLength; ++i) {
    if (std::tolower(static_cast<unsigned char>(uri[i])) != kScheme[i]) return false;
  }
  std::size_t slash = uri.find('/', kSchemeLength);
  std::string host = uri.substr(kSchemeLength, slash == std::string::npos ? std::string::npos
                                                                          : slash - kSchemeLength);
  // A query or fragment names no file.
  std::string rest = slash == std::string::npos ? "" : uri.substr(slash);
  // Cut before decoding, so that an escaped "%23" or "%3F" stays part of the name. With neither
  // mark find_first_of gives npos and min keeps the full size.
  rest.resize(std::min(rest.size(), rest.find_first_of("?#")));
  std::string decoded;
  if (!PercentDecode(rest, &decoded) || decoded.empty()) return false;
  if (host == "localhost") host.clear();
  if (style == PathStyle::kPosix) {
    // A POSIX path has no place for a host, so the URI is refused rather than taken as a local
    // file.
    if (!host.empty()) return false;
    *path = decoded;
    return true;
  }
  if (!host.empty()) {
    *path = Backslashed("//" + host + decoded);
  } else if (IsDrive(decoded, 1)) {
    *path = Backslashed(decoded.substr(1));
  } else {
    *path = Backslashed(decoded);
  }
  return true;
}

// With the folder "c:\Work", "C:\work\a\..\b.txt" has the steps "work", "b.txt" and comes back as
// "b.txt"; the folder itself gives ".". A path outside the folder keeps its root, and a relative
// one is only tidied. Windows results keep forward slashes.
std::string ToolPath(std::string_view display_path, PathStyle style, std::string_view current_folder) {
  // path and folder are named locals because the roots and steps below are views into them; Joined
  // copies the text before they go.
  const std::string path = Slashed(display_path, style);
  std::string_view root = RootOf(path, style);
  std::vector<std::string_view> steps = StepsOf(std::string_view(path).substr(root.size()), !root.empty());
  if (root.empty() || current_folder.empty()) return Joined(root, steps);
  std::string folder = Slashed(current_folder, style);
  if (folder.back() != '/') folder += '/';  // "//host/share" has its root whole
  std::string_view folder_root = RootOf(folder, style);
  std::vector<std::string_view> folder_steps = StepsOf(std::string_view(folder).substr(folder_root.size()), true);
  // Whole steps are compared, not characters, so "C:/work2/x" is not taken to lie in "C:/work".
  if (folder_root.empty() || !SameName(root, folder_root, style) || !StartsWithSteps(steps, folder_steps, style)) {
    return Joined(root, steps);
  }
  steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(folder_steps.size()));
  return Joined("", steps);
}

std::string PathToUri(std::string_view path, PathStyle style, bool folder) {
  std::string p(path);
  if (style == PathStyle::kWindows) std::replace(p.begin(), p.end(), '\\', '/');
  std::string uri;
  if (style == PathStyle::kWindows && p.size() >= 3 && IsAsciiLetter(p[0]) && p[1] == ':' && p[2] == '/') {
    uri = "file:///" + p.substr(0, 2) + PercentEncode(std::string_view(p).substr(2));
  } else if (style == PathStyle::kWindows && p.compare(0, 2, "//") == 0) {
    uri = "file:" + PercentEncode(p);  // \\host\share
  } else if (!p.empty() && p[0] == '/') {
    uri = "file://" + PercentEncode(p);
  } else {
    std::string_view rest(p);
    // Slashes after "./" go too, or ".//x" would leave "/x", a reference from the root instead of
    // a relative one.
    while (rest.size() >= 2 && rest[0] == '.' && rest[1] == '/') {
      rest.remove_prefix(2);
      while (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    }
    uri = PercentEncode(rest);
  }
  // The closing slash makes references resolve inside the folder; without it, its last name would
  // be replaced.
  if (folder && (uri.empty() || uri.back() != '/')) uri += '/';
  return uri;
}

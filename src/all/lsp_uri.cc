/*
 * Turns a file: URI into a path of the given style. The host is split off and the rest cut at its
 * query before percent-decoding, so that an encoded delimiter stays part of the name. The drive
 * test comes after decoding and so also sees a colon sent as %3A. On false, *path is left as it
 * was.
 */
#include "lsp_uri.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char kScheme[] = "file://";
constexpr std::size_t kSchemeLength = sizeof kScheme - 1;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool PercentDecode(const std::string& text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return false;
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // Refuses a raw NUL and a decoded %00 alike: a C string would end there and name another file.
    if (c == '\0') return false;
    *out += c;
  }
  return true;
}

bool IsDrive(const std::string& path, std::size_t at) {
  // With at 1, "/C:" and "/C:/a" pass, but "/C:a" does not.
  return path.size() >= at + 2 && std::isalpha(static_cast<unsigned char>(path[at])) &&
         path[at + 1] == ':' && (path.size() == at + 2 || path[at + 2] == '/');
}

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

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
  // Without a delimiter, find_first_of gives npos, the largest size, and min keeps all of rest.
  rest.resize(std::min(rest.size(), rest.find_first_of("?#")));
  std::string decoded;
  if (!PercentDecode(rest, &decoded) || decoded.empty()) return false;
  if (host == "localhost") host.clear();
  if (style == PathStyle::kPosix) {
    if (!host.empty()) return false;
    *path = decoded;
    return true;
  }
  // Host srv with "/share/a" gives \\srv\share\a; without a host, "/C:/a" loses its first slash
  // and gives C:\a.
  if (!host.empty()) {
    *path = Backslashed("//" + host + decoded);
  } else if (IsDrive(decoded, 1)) {
    *path = Backslashed(decoded.substr(1));
  } else {
    *path = Backslashed(decoded);
  }
  return true;
}

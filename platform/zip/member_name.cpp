/*
 * Turns a file path into the name stored in the archive, checks whether a name is well-formed
 * UTF-8, and takes a stored name apart into folders and a last part before extraction. The three
 * functions share no state. The two name functions report every refusal by throwing ZipError
 * rather than returning a status.
 */
#include "platform/zip/member_name.h"

#include "platform/zip_archive.h"
#include "platform/zip/zip_format.h"

#include <filesystem>

namespace strovia::platform::zip {

std::string memberNameForPath(const std::string& path, bool keepFolders) {
  if (path.empty()) throw ZipError(ZipErrc::BadMemberName, "No file path given");
  // A relative path is joined to the current folder before normalising, so "a/../b.txt" run from
  // "/home/x" becomes "/home/x/b.txt" and then the stored name "home/x/b.txt".
  std::filesystem::path full(path);
  if (!full.is_absolute()) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::current_path(ec);
    if (ec) throw ZipError(ZipErrc::BadMemberName, "Cannot make the path absolute: " + path);
    full = base / full;
  }
  std::string name = full.lexically_normal().string();
  std::size_t first = name.find_first_not_of('/');
  // When the name is all slashes, find_first_not_of gives npos and the whole string is erased, so
  // the empty check below rejects it.
  name.erase(0, first == std::string::npos ? name.size() : first);
  // A normalised path that ends in "/" (from "dir/" or "dir/.") names a folder, not a file.
  if (name.empty() || name.back() == '/') throw ZipError(ZipErrc::BadMemberName, "The path names no file: " + path);
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, so nothing is erased.
  if (!keepFolders) name.erase(0, name.rfind('/') + 1);
  if (name.size() > kMaxCommentSize) {
    throw ZipError(ZipErrc::BadMemberName, "The member name would be longer than 65535 bytes: " + path);
  }
  return name;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t value;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2, value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, value = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Example: "é" is C3 A9; the lead gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
      value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

MemberPath splitMemberName(const std::string& name) {
  auto refuse = [&](const std::string& why) {
    throw ZipError(ZipErrc::UnsafeMemberName, "Refused to extract the member \"" + name + "\": " + why);
  };
  if (name.empty()) refuse("it has no name");
  if (name.find('\0') != std::string::npos) refuse("its name holds a NUL byte");
  if (name.front() == '/') refuse("its name is an absolute path");
  MemberPath out;
  std::string_view rest(name);
  // The trailing "/" is dropped before splitting, so "a/b/" yields the folders a and b.
  if (rest.back() == '/') {
    out.isFolder = true;
    rest.remove_suffix(1);
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = rest.find('/', start);
    std::string_view part = rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Catches "a//b" and a name that is only "/" after the trailing slash is removed.
    if (part.empty()) refuse("its name has an empty part");
    if (part == ".") refuse("its name has a \".\" part");
    if (part == "..") refuse("its name has a \"..\" part");
    parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (out.isFolder) {
    out.folders = std::move(parts);
  } else {
    // A file name always yields at least one part, because the loop pushes before it can break.
    out.leaf = std::move(parts.back());
    parts.pop_back();
    out.folders = std::move(parts);
  }
  return out;
}

}  // namespace strovia::platform::zip

#pragma once
// QVZ_File_Dir, path strings: the text operations on which the program builds its folder and file
// paths. None of them touches the file system.
//
// Paths are POSIX: "/" is the separator, and the root "/" stands where a Windows drive root ("C:\",
// three characters) would stand; each rule keeps its Windows shape with a root one character long:
//
// - sFixDirString: the path unchanged when it ends with "/", otherwise the path followed by "/".
//   "" gives "/". A backslash is an ordinary character ("a\" gives "a\/").
// - sParsePath: the folder part of a path, without a trailing "/".
//   1. A path shorter than the root plus one character (fewer than two characters: "", "/", "a")
//      comes back through sFixDirString: "" and "/" give "/", "a" gives "a/".
//   2. Otherwise the text before the last "/". When that "/" is the root itself (a path directly
//      below the root, "/file.txt", or "//"), the result is the root "/": a drive path gives its
//      drive there ("C:"), and the root without its "/" would be no path at all.
//   3. A path without "/" gives the empty text ("ab", "file.txt").
//   So "/dir/file.txt" and "/dir/" give "/dir", and "/file.txt" gives "/".
// - sParseFile: the text after the last "/" (the whole path when it holds none). A backslash is a
//   legal character of a POSIX file name and does not split ("a\b/c" gives "c", "a\b" gives "a\b").
// - sParseLastDir (changes its argument): one trailing "/" is removed from the caller's text, then
//   the text after the last remaining "/" comes back (the whole text when none remains).
//   "/a/b/" gives "b" and leaves "/a/b"; "/a//" gives "" and leaves "/a/". The root alone, "/",
//   is its own name: it gives "/" and stays "/" (removing its "/" would leave no path at all, where
//   "C:\" still left the drive "C:").
// - IsValidFilename: whether a text can serve as a file name or a path of file names.
//   1. "", "." and the root alone "/" are refused (the root is no file name, as "C:\" was not).
//   2. The text is split at "/"; empty components pass (a leading "/", "//server/share/f", "a//b",
//      a trailing "/").
//   3. Each component before a "/" may hold at most 254 bytes, the last one at most 255 bytes
//      (NAME_MAX counts bytes, so a UTF-8 name is measured in bytes).
//   4. No component may hold a forbidden character: the eight characters \ : * ? < > | and the
//      double quote, which callers rely on being refused (names become profile files, scheduled
//      tasks and command-line arguments that rely on it), and the control characters 0x01 to 0x1F,
//      0x7F and NUL (a line break in a name would split an INI line, a unit file or a log line).
//      "/" is the separator and so never part of a component. ":" anywhere is refused: there is no
//      drive form on Linux.
//
// An unexpected failure is reported to the error log under the operation's place text; the first
// four then return what they have computed so far, IsValidFilename returns false.

#include <string>

namespace QVZ_File_Dir {

std::string sFixDirString(const std::string& path);
std::string sParsePath(const std::string& path);
std::string sParseFile(const std::string& path);
std::string sParseLastDir(std::string& path);
bool IsValidFilename(const std::string& name);

}  // namespace QVZ_File_Dir

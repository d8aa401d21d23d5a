/*
 * Table-driven tests of parseCommandLine, plus a check of isValidProfileName. Each Case gives a
 * description, the arguments, and the profile, destination, run flag and unknown arguments the
 * parser must return. TableOfSwitches feeds every row through the parser and compares all four
 * results. The rows fix the rules: switches match in any case, /dir: and /path: both set the
 * folder with /dir: winning, and an empty switch may take its value from the next argument.
 */
#include "profiles/command_line.h"
#include "profiles/profile_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using strovia::profiles::CommandLine;
using strovia::profiles::parseCommandLine;

// profile and destination are nullopt when no switch for them appears and an empty string when the
// switch comes without a value. unknown defaults to empty so most rows can leave it out.
struct Case {
  const char* what;
  std::vector<std::string> arguments;
  std::optional<std::string> profile;
  std::optional<std::string> destination;
  bool run;
  std::vector<std::string> unknown = {};
};

// Blanks are trimmed before a trailing slash is dropped, and only one slash goes, so
// "/media/save//" keeps one and "/" stays whole. An empty /profile:, /dir: or /path: takes the
// next argument as its value unless it begins with "/". That is why "/dir:" followed by "/run"
// keeps an empty folder and still runs.
const std::vector<Case> kCases = {
    {"no arguments", {}, std::nullopt, std::nullopt, false},
    {"switch in capitals, name in another case", {"/PROFILE:daily"}, "daily", std::nullopt, false},
    {"blanks around the name, a further switch after it", {"/profile:  Daily ", "/run"}, "Daily", std::nullopt, true},
    {"nothing after the profile switch", {"/profile:"}, "", std::nullopt, false},
    {"the scheduled task's line", {"/run", "/profile:Daily", "/dir:/home/u/backup"}, "Daily", "/home/u/backup", true},
    {"one trailing slash removed", {"/dir:/media/save/"}, std::nullopt, "/media/save", false},
    {"only one trailing slash removed", {"/dir:/media/save//"}, std::nullopt, "/media/save/", false},
    {"the root keeps its slash", {"/dir:/"}, std::nullopt, "/", false},
    {"blanks around the folder, then the slash", {"/dir:  /media/save/  "}, std::nullopt, "/media/save", false},
    {"a folder with blanks inside", {"/dir:/home/u/My Backups"}, std::nullopt, "/home/u/My Backups", false},
    {"/path: does what /dir: does", {"/path:/media/save/"}, std::nullopt, "/media/save", false},
    {"/dir: wins over an earlier /path:", {"/path:/a", "/dir:/b"}, std::nullopt, "/b", false},
    {"/dir: wins over a later /path:", {"/DIR:/b", "/Path:/a"}, std::nullopt, "/b", false},
    {"a folder below /run starts no run", {"/dir:/run/media/usb"}, std::nullopt, "/run/media/usb", false},
    {"a profile named like a switch starts no run", {"/profile:/run"}, "/run", std::nullopt, false},
    {"an argument beginning with /run runs", {"/running"}, std::nullopt, std::nullopt, true},
    {"the folder in the next argument", {"/run", "/dir:", "/media/backup/"}, std::nullopt, "/media/backup", true},
    {"/path: with its folder in the next argument", {"/PATH:", "/home/u/My Backups"}, std::nullopt, "/home/u/My Backups", false},
    {"an empty /dir: before /run takes no switch", {"/dir:", "/run"}, std::nullopt, "", true},
    {"an empty /dir: before /profile:", {"/dir:", "/profile:Daily"}, "Daily", "", false},
    {"an empty /dir: before /path:", {"/dir:", "/path:/a"}, std::nullopt, "", false},
    {"an empty /path: before /dir:", {"/path:", "/DIR:/b"}, std::nullopt, "/b", false},
    {"an empty /dir: before a folder below /run: that is a run", {"/dir:", "/run/media/usb"}, std::nullopt, "", true},
    {"/run in capitals, last on the line", {"/profile:x", "/RUN"}, "x", std::nullopt, true},
    {"/run inside an argument does not run", {"x/run"}, std::nullopt, std::nullopt, false, {"x/run"}},
    {"the first of two profile switches counts", {"/profile:first", "/profile:second"}, "first", std::nullopt, false},
    {"unknown arguments are listed and change nothing",
     {"--verbose", "profile:x", "/dirx:/a", "/run"}, std::nullopt, std::nullopt, true,
     {"--verbose", "profile:x", "/dirx:/a"}},
    {"mistyped run switches are listed and start no run",
     {"-run", "--run", "run", "/rnu"}, std::nullopt, std::nullopt, false, {"-run", "--run", "run", "/rnu"}},
    {"the profile named in the next argument", {"/profile:", "Daily", "/run"}, "Daily", std::nullopt, true},
    {"the next argument's blanks removed", {"/profile:  ", " Daily "}, "Daily", std::nullopt, false},
    {"a next argument beginning with / is no name", {"/profile:", "/run"}, "", std::nullopt, true},
    {"a second empty profile switch takes its name along", {"/profile:a", "/profile:", "b"}, "a", std::nullopt, false},
    {"an empty folder", {"/dir:"}, std::nullopt, "", false},
};

TEST(CommandLine, TableOfSwitches) {
  for (const Case& c : kCases) {
    // All rows share one test, so the row's description is attached to every failure reported
    // inside the loop.
    SCOPED_TRACE(c.what);
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.profile, c.profile);
    EXPECT_EQ(line.destination, c.destination);
    EXPECT_EQ(line.run, c.run);
    // unknown is compared as a whole vector, so the order and count of unrecognised arguments both
    // matter.
    EXPECT_EQ(line.unknown, c.unknown);
  }
}

// Accepted names include non-ASCII letters and a single leading dot. Refused are the empty name,
// any slash, ".." anywhere, and control characters such as tab, newline, NUL and DEL.
TEST(ProfileName, RefusesNamesThatWouldLeaveTheProfileFolder) {
  for (const char* good : {"Standard", "Daily", "my-profile_2", "Mehrfach ä", ".hidden", "a.b"}) {
    EXPECT_TRUE(strovia::profiles::isValidProfileName(good)) << good;
  }
  // Built with an explicit length of 5, the string keeps its embedded NUL; a plain char pointer
  // would end at it and test just "nul".
  for (const std::string& bad : {std::string(""), std::string("a/b"), std::string("/"), std::string(".."),
                                std::string("../x"), std::string("a..b"), std::string("tab\there"),
                                std::string("line\nbreak"), std::string("nul\0x", 5), std::string("del\x7f")}) {
    EXPECT_FALSE(strovia::profiles::isValidProfileName(bad)) << bad;
  }
}

}  // namespace

#pragma once
// QVZ_GetSystemInfos: who the user is, where the system folders are and which system version runs.
//
// On Linux the user name is the login name; the "system folder" is /usr/lib and the "Windows folder"
// /usr; the version record carries the kernel release under a platform identifier that names no
// Windows family, so the version name is "Unable To Get Windows Version" and the number 0 (an
// unknown system: options that need the NT family answer as on an older system).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace QVZ_GetSystemInfos {

// The Windows version record (single-byte form); on Linux filled from uname.
struct OSVERSIONINFO {
  std::uint32_t dwOSVersionInfoSize = 148;
  std::uint32_t dwMajorVersion = 0;
  std::uint32_t dwMinorVersion = 0;
  std::uint32_t dwBuildNumber = 0;
  std::uint32_t dwPlatformId = 0;
  std::string szCSDVersion = std::string(128, ' ');  // the service-pack text
};

// Refreshed by every GetWinVersion; the error log's header prints it.
extern OSVERSIONINFO g_OSVersionInfo;

// Sets g_UserName: the login name without NULs and outer blanks, upper-cased, "ADMIN" when empty,
// unreadable or longer than 24 characters.
void GetPCInfos();
// The login name in its fixed buffer: the name followed by NULs up to 25 characters, or an
// empty text when it cannot be read or is longer than 24 characters.
std::string GetUser();
// The text with every NUL removed.
std::string ClipNull(const std::string& text);
std::string GetSysDir();
std::string GetWinDir();
// Refreshes g_OSVersionInfo and returns the version name of the table.
std::string GetWinVersion();
// The version number of GetWinVersion's name (0 for every name the table lacks); lets pending
// window messages run once.
std::int16_t GetWinVersionNum();

}  // namespace QVZ_GetSystemInfos

// The user name of this run, set once by GetPCInfos (never empty afterwards).
extern std::string g_UserName;

namespace strovia::systemInfo {

// The platform identifier of the record on Linux; it matches no row of the version table.
inline constexpr std::uint32_t kPlatformIdLinux = 100;

// The version name for a version record (the first matching row of the table; empty when the row
// gives no name).
std::string winVersionName(const QVZ_GetSystemInfos::OSVERSIONINFO& info);
// The version number of a version name (exact comparison; 0 for any other name).
std::int16_t winVersionNumber(const std::string& name);

// Where the login name comes from: returns nothing when it cannot be read. Tests install their own;
// nullptr restores the real one (the password database entry of the effective user).
void setLoginNameSource(std::function<std::optional<std::string>()> source);
// Where the version record comes from; nullptr restores the real one (uname).
void setVersionSource(std::function<QVZ_GetSystemInfos::OSVERSIONINFO()> source);

}  // namespace strovia::systemInfo

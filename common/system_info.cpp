/*
 * Answers the user, folder and version questions of QVZ_GetSystemInfos on Linux. The login name
 * comes from the password database entry of the effective user, and the version record from uname,
 * unless a test has installed its own source through setLoginNameSource or setVersionSource.
 * GetWinVersion refreshes g_OSVersionInfo and maps it through the Windows version table, and
 * GetWinVersionNum maps that name to its number, so the Linux platform identifier ends in the
 * default name and the number 0. Each public function catches any exception, reports it and
 * returns an empty or zero answer; GetPCInfos then falls back to "ADMIN".
 */
#include "common/system_info.h"

#include "common/error_log.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

std::string g_UserName;

namespace QVZ_GetSystemInfos {

OSVERSIONINFO g_OSVersionInfo;

}  // namespace QVZ_GetSystemInfos

namespace strovia::systemInfo {
namespace {

constexpr std::size_t kUserBufferSize = 25;  // the name and its terminating NUL

std::optional<std::string> systemLoginName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may answer -1 when it knows no limit; 16384 bytes is the buffer size then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A failed lookup, a missing entry and an entry without a name all give nothing, which GetUser
  // turns into an empty text.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
    return std::nullopt;
  return std::string(found->pw_name);
}

QVZ_GetSystemInfos::OSVERSIONINFO systemVersion() {
  QVZ_GetSystemInfos::OSVERSIONINFO info;
  info.dwPlatformId = kPlatformIdLinux;
  utsname names{};
  if (uname(&names) != 0) return info;
  unsigned major = 0, minor = 0, patch = 0;
  // Fields the release does not hold stay 0: a release "5.15" gives 5, 15 and 0, and
  // "6.1.0-13-amd64" gives 6, 1 and 0.
  std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);
  info.dwMajorVersion = major;
  info.dwMinorVersion = minor;
  info.dwBuildNumber = patch;
  std::string description = std::string(names.sysname) + " " + names.release;
  // Cut to the 128 characters of the service-pack field.
  if (description.size() > 128) description.resize(128);
  info.szCSDVersion = description;
  return info;
}

std::function<std::optional<std::string>()>& loginNameSource() {
  // Empty until a test installs one; the callers test it and use the system's answer while it is
  // empty.
  static std::function<std::optional<std::string>()> source;
  return source;
}

std::function<QVZ_GetSystemInfos::OSVERSIONINFO()>& versionSource() {
  static std::function<QVZ_GetSystemInfos::OSVERSIONINFO()> source;
  return source;
}

}  // namespace

void setLoginNameSource(std::function<std::optional<std::string>()> source) {
  loginNameSource() = std::move(source);
}

void setVersionSource(std::function<QVZ_GetSystemInfos::OSVERSIONINFO()> source) {
  versionSource() = std::move(source);
}

std::string winVersionName(const QVZ_GetSystemInfos::OSVERSIONINFO& info) {
  const std::uint32_t major = info.dwMajorVersion;
  const std::uint32_t minor = info.dwMinorVersion;
  // The build number is compared as the whole field taken as a signed number.
  const auto build = static_cast<std::int32_t>(info.dwBuildNumber);
  // The Linux identifier 100 matches no case and reaches the default.
  switch (info.dwPlatformId) {
    case 0:
      return "Windows 32s";
    case 1:
      // A build of 0x80000000 or above is negative here, so with a minor below 10 it names Windows
      // 95 OSR2.
      if (minor < 10) {
        if (build == 950) return "Windows 95";
        if (build >= 951 && build <= 1080) return "Windows 95 SP1";
        return "Windows 95 OSR2";
      }
      if (minor == 10) {
        if (build == 1998) return "Windows 98";
        if (build >= 1999 && build <= 2182) return "Windows 98 SP1";
        if (build >= 2183) return "Windows 98 SE";
        // Minor 10 with a build below 1998 gives no name, and winVersionNumber then gives 0.
        return "";
      }
      return "Windows ME";
    case 2:
      if (major == 3) return "Windows NT 3.51";
      if (major == 4) return "Windows NT 4.0";
      if (major == 5) {
        if (minor == 0) return "Windows 2000";
        if (minor == 1) return "Windows XP";
        if (minor == 2) return "Windows 2003";
        return "unknown";
      }
      return "";
    case 3:
      if (major == 1) return "Windows CE 1.0";
      if (major == 2) return minor == 0 ? "Windows CE 2.0" : "Windows CE 2.1";
      return "Windows CE 3.0";
    default:
      return "Unknown system version";
  }
}

std::int16_t winVersionNumber(const std::string& name) {
  static const std::pair<const char*, std::int16_t> kNumbers[] = {
      {"Windows CE 1.0", 1},  {"Windows CE 2.0", 2},      {"Windows CE 2.1", 3},  {"Windows CE 3.0", 4},
      {"Windows 32s", 9},     {"Windows 95 SP1", 10},     {"Windows 95 OSR2", 11}, {"Windows 98", 12},
      {"Windows 98 SP1", 13}, {"Windows 98 SE", 14},      {"Windows ME", 15},     {"Windows NT 3.51", 20},
      {"Windows NT 4.0", 21}, {"Windows 2000", 22},       {"Windows XP", 23},     {"Windows 2003", 24},
  };
  for (const auto& [rowName, number] : kNumbers)
    if (name == rowName) return number;
  return 0;
}

}  // namespace strovia::systemInfo

namespace QVZ_GetSystemInfos {

using strovia::reportCurrentException;

std::string GetUser() {
  try {
    const auto& source = strovia::systemInfo::loginNameSource();
    const std::optional<std::string> name =
        source ? source() : strovia::systemInfo::systemLoginName();
    // The name's buffer holds 24 characters and a NUL: a longer name does not fit and fails.
    if (!name || name->size() >= strovia::systemInfo::kUserBufferSize) return "";
    std::string buffer = *name;
    // Pads with NULs to the buffer's 25 characters: "ana" becomes "ana" followed by 22 NULs.
    buffer.resize(strovia::systemInfo::kUserBufferSize, '\0');
    return buffer;
  } catch (...) {
    reportCurrentException("GetUser of Modul QVZ_GetSystemInfos", 0);
    return "";
  }
}

std::string ClipNull(const std::string& text) {
  try {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
      if (c != '\0') out += c;
    return out;
  } catch (...) {
    reportCurrentException("ClipNull of Modul QVZ_GetSystemInfos", 0);
    return "";
  }
}

void GetPCInfos() {
  try {
    // ClipNull drops GetUser's NUL padding before the blanks are trimmed and the letters
    // upper-cased.
    g_UserName = strovia::upperAscii(strovia::trimBlanks(ClipNull(GetUser())));
  } catch (...) {
    reportCurrentException("GetPCInfos of Modul QVZ_GetSystemInfos", 1);
  }
  // Runs after an exception too, so g_UserName is never left empty.
  if (g_UserName.empty()) g_UserName = "ADMIN";
}

std::string GetSysDir() { return "/usr/lib"; }

std::string GetWinDir() { return "/usr"; }

std::string GetWinVersion() {
  try {
    const auto& source = strovia::systemInfo::versionSource();
    g_OSVersionInfo = source ? source() : strovia::systemInfo::systemVersion();
    // Set after the record is taken, so a test's record carries 148 as well.
    g_OSVersionInfo.dwOSVersionInfoSize = 148;
    return strovia::systemInfo::winVersionName(g_OSVersionInfo);
  } catch (...) {
    reportCurrentException("GetWinVersion of Modul QVZ_GetSystemInfos", 0);
    return "";
  }
}

std::int16_t GetWinVersionNum() {
  std::int16_t number = 0;
  try {
    number = strovia::systemInfo::winVersionNumber(GetWinVersion());
  } catch (...) {
    reportCurrentException("GetWinVersionNum of Modul QVZ_GetSystemInfos", 0);
  }
  // Runs whether or not the lookup failed.
  DoEvents();
  return number;
}

}  // namespace QVZ_GetSystemInfos

#pragma once
// The program's identity as it appears in captions, boxes and on every error-log line.

#include <string>

namespace strovia::product {

inline constexpr const char* kProductName = "qvz Strovia XP 2005";
inline constexpr const char* kAppName = "Strovia";  // g_AppName: the short name
inline constexpr const char* kProductNumber = "300";
// The maker's support address: named in the error box and the recipient of the error-log mail.
inline constexpr const char* kSupportEmail = "support@strovia.example";
inline constexpr int kVersionMajor = STROVIA_VERSION_MAJOR;
inline constexpr int kVersionMinor = STROVIA_VERSION_MINOR;
inline constexpr int kVersionRevision = STROVIA_VERSION_PATCH;

}  // namespace strovia::product

// The locale queries of the error log's header. Linux has no numeric language identifiers: the
// identifier is 0 (neutral) and the names come from the user's locale (LANG, LC_ALL), read through
// the C library's locale identification and address categories.

#include "common/error_log.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

namespace QVZ_ErrorLog {
namespace {

constexpr long kLocaleSEngLanguage = 0x1001;
constexpr long kLocaleSEngCountry = 0x1002;
constexpr long kLocaleSNativeLangName = 4;
constexpr long kLocaleSNativeCtryName = 8;

// One item of the user's locale; empty for the plain C and POSIX locales, which name no country.
std::string localeItem(nl_item item) {
  locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return {};
  std::string value;
  const char* territory = nl_langinfo_l(_NL_IDENTIFICATION_TERRITORY, locale);
  const bool plainC = territory == nullptr || *territory == '\0' || std::string(territory) == "ISO";
  if (!plainC) {
    const char* text = nl_langinfo_l(item, locale);
    if (text) value = text;
  }
  freelocale(locale);
  return value;
}

}  // namespace

long SysLanguageID() { return 0; }

std::string SysLanguageName() {
  try {
    const std::string name = GetLocaleString(kLocaleSEngLanguage);
    return name.empty() ? "Language Neutral" : name;
  } catch (...) {
    strovia::reportCurrentException("SysLanguageName of Modul QVZ_ErrorLog", 0);
    return "";
  }
}

std::string GetLocaleString(long lcType) {
  try {
    switch (lcType) {
      case kLocaleSEngLanguage: return localeItem(_NL_IDENTIFICATION_LANGUAGE);
      case kLocaleSEngCountry: return localeItem(_NL_IDENTIFICATION_TERRITORY);
      case kLocaleSNativeLangName: return localeItem(_NL_ADDRESS_LANG_NAME);
      case kLocaleSNativeCtryName: return localeItem(_NL_ADDRESS_COUNTRY_NAME);
      default: return "";
    }
  } catch (...) {
    strovia::reportCurrentException("GetLocaleString of Modul QVZ_ErrorLog", 0);
    return "";
  }
}

std::string Country() { return GetLocaleString(kLocaleSEngCountry); }
std::string LanguageName() { return GetLocaleString(kLocaleSNativeLangName); }
std::string NativeCountryName() { return GetLocaleString(kLocaleSNativeCtryName); }

}  // namespace QVZ_ErrorLog

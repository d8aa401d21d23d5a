#pragma once
// The export of the registry store (platform/registry.h) as text, as the special backup "System
// registry" writes it into the run's work folder: the whole store, or one key with everything
// below it.
//
// ".reg" form: the header line "REGEDIT4", then each key as "[full key path]" followed by its
// values: @="..." for the default value, "name"="text" (\ and " escaped with \), "name"=dword:%08x
// for a number; a text holding a line break or another control character is written as
// hex(1): its UTF-16LE bytes with the closing NUL, so no value can add a line or a key.
// ".txt" form: per key "Key Name:", "Class Name:        <NO CLASS>", then each value as
// "Value N", "  Name:", "  Type:" (REG_SZ or REG_DWORD) and "  Data:".
// Lines end with CR LF; keys that only hold sub-keys are listed too, each after its parent.

#include <chrono>
#include <string>

namespace strovia::engine {

// The text of the export of the whole store (`keyPath` empty) or of one key and its sub-keys.
// `asText`: the ".txt" form, else the ".reg" form. A key that does not exist throws
// strovia::Error.
std::string registryExportText(const std::string& keyPath, bool asText);

// Writes registryExportText to `file` under a temporary name, renamed into place. Throws
// std::system_error or strovia::Error.
void exportRegistry(const std::string& file, const std::string& keyPath, bool asText);

// The name of the export file made at `when`: "YYYYMMDD_HHMMSS_registry." and "txt" or "reg"
// (local time).
std::string registryExportName(std::chrono::system_clock::time_point when, bool asText);

}  // namespace strovia::engine

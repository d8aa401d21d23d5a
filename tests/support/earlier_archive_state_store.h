#pragma once
// An archive-state store as an earlier version of the program wrote it: pending rows without the
// columns of copies and no table of copies. It is written through the SQLite library that the
// program links, so that the tests start no sqlite3 program (which a machine set up for the build
// need not have).

#include "engine/archive_state_store.h"

#include <string>

namespace strovia::test {

// Creates the earlier schema in the database file `file` (made when missing) and runs `rows`, SQL
// statements that fill it. False, with SQLite's message added to the test's failures, when one
// does not run.
bool writeEarlierArchiveStateStore(const std::string& file, const std::string& rows = "");

// The statement that records `path`, with its identity, as backed up in the earlier schema.
std::string earlierClearedRow(const std::string& path, const engine::FileIdentity& identity);

}  // namespace strovia::test

/*
 * Writes a database file in the earlier two-table schema by running one SQL script through SQLite,
 * and builds the insert statement for a backed-up path that tests pass in as `rows`.
 */
#include "support/earlier_archive_state_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace strovia::test {

bool writeEarlierArchiveStateStore(const std::string& file, const std::string& rows) {
  const std::string script =
      "CREATE TABLE cleared (path TEXT PRIMARY KEY NOT NULL, device INTEGER NOT NULL, inode INTEGER NOT NULL,"
      " size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL);"
      "CREATE TABLE pending (part_id TEXT NOT NULL, path TEXT NOT NULL, device INTEGER NOT NULL,"
      " inode INTEGER NOT NULL, size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL,"
      " PRIMARY KEY (part_id, path));" +
      rows;
  sqlite3* db = nullptr;
  int status = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  char* message = nullptr;
  if (status == SQLITE_OK) status = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
  // The error text comes from sqlite3_exec when it set one, and otherwise from the handle; a null
  // handle means SQLite could not allocate a connection at all.
  const std::string text = message ? message : (db ? sqlite3_errmsg(db) : "out of memory");
  sqlite3_free(message);
  sqlite3_close(db);
  EXPECT_EQ(status, SQLITE_OK) << file << ": " << text;
  return status == SQLITE_OK;
}

std::string earlierClearedRow(const std::string& path, const engine::FileIdentity& identity) {
  // The path goes between single quotes as it stands, so a path holding a quote breaks the
  // statement.
  return "INSERT INTO cleared VALUES ('" + path + "', " + std::to_string(identity.device) + ", " +
         std::to_string(identity.inode) + ", " + std::to_string(identity.size) + ", " +
         std::to_string(identity.modifiedNs) + ", " + std::to_string(identity.changedNs) + ");";
}

}  // namespace strovia::test

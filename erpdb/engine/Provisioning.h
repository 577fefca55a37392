// Creating and preparing a new embedded ERP database file: the raw SQLite handle owner, the
// schema (compiled into the library), and the salted password hashes of logon accounts and
// database roles. Used by the demo-data generator and by tests that build small databases.
#pragma once

#include <QString>

struct sqlite3;

namespace norva::erpdb {

// Owns one raw sqlite3 connection to a database file and closes it on destruction.
class RawDatabase
{
public:
    // Creates a new, empty database file at path and opens it. Throws norva::db::DatabaseError
    // when the file already exists or cannot be created.
    static RawDatabase create(const QString &path);
    // Opens the existing empty file at path as a new database (a temporary file that is
    // renamed into place once the database is complete). Throws norva::db::DatabaseError when
    // the file is missing or not empty.
    static RawDatabase createInEmptyFile(const QString &path);

    RawDatabase(RawDatabase &&other) noexcept;
    RawDatabase &operator=(RawDatabase &&other) noexcept;
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;
    ~RawDatabase();

    sqlite3 *handle() { return m_db; }

private:
    explicit RawDatabase(sqlite3 *db) : m_db(db) { }
    sqlite3 *m_db = nullptr;
};

// Creates every table and index of the ERP schema, the single row of DUAL and the Portuguese
// messages of the known error codes, as one unit (it may run inside the caller's transaction).
// Safe to run on a database that already has them. Throws norva::db::DatabaseError.
void installSchema(sqlite3 *db);

// Creates or replaces the logon account user (stored in capitals) with a fresh salt and the
// salted hash of password; the password itself is never stored. Throws DatabaseError.
void setUserPassword(sqlite3 *db, const QString &user, const QString &password);

// Creates or replaces the database role (stored in capitals) with a fresh salt and the salted
// hash of password, checked by SET ROLE ... IDENTIFIED BY. Throws DatabaseError.
void setRolePassword(sqlite3 *db, const QString &role, const QString &password);

} // namespace norva::erpdb

/*
 * Builds a throw-away embedded ERP database for a test: it creates the file, skips waiting for the
 * disk on writes, installs the schema and sets the logon and role passwords, then returns the file
 * still open.
 */
#include "support/ErpFile.h"

#include "platform/db/DatabaseError.h"

#include <sqlite3.h>

namespace norva::test {

norva::erpdb::RawDatabase createErpFile(const QString &path, const QString &user,
                                        const QString &password, const QString &rolePassword)
{
    norva::erpdb::RawDatabase raw = norva::erpdb::RawDatabase::create(path);
    // With synchronous writes off, commits do not wait for the disk; if this setting fails, set-up
    // stops with a DatabaseError.
    if (sqlite3_exec(raw.handle(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw norva::db::DatabaseError(QStringLiteral("cannot set up the test database"));
    norva::erpdb::installSchema(raw.handle());
    norva::erpdb::setUserPassword(raw.handle(), user, password);
    norva::erpdb::setRolePassword(raw.handle(), QStringLiteral("NORVA_USER"), rolePassword);
    return raw;
}

} // namespace norva::test

// Creation of new embedded database files: schema, accounts and role passwords.
#include "Provisioning.h"

#include "OracleErrors.h"
#include "PasswordHash.h"
#include "SqliteSupport.h"
#include "platform/db/DatabaseError.h"

#include <QFileInfo>

#include <utility>

namespace norva::erpdb {

// The schema script, run as a single batch inside a savepoint by installSchema.
extern const char *const schemaSql;

RawDatabase RawDatabase::create(const QString &path)
{
    // An empty path or any existing file is refused, so create never opens a database that already
    // holds data.
    if (path.isEmpty() || QFileInfo::exists(path))
        throw db::DatabaseError(QStringLiteral(
                "ORA-01119: error in creating database file: the file already exists"));
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is owned before rc is checked, because sqlite3_open_v2 usually returns a handle
    // even on failure and the throw below must still close it.
    RawDatabase owner(raw);
    if (rc != SQLITE_OK)
        throw db::DatabaseError(QStringLiteral("ORA-01119: error in creating database file: %1")
                                        .arg(QString::fromUtf8(sqlite3_errstr(rc))));
    return owner;
}

RawDatabase RawDatabase::createInEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != 0)
        throw db::DatabaseError(QStringLiteral(
                "ORA-01119: error in creating database file: the file is missing or not empty"));
    sqlite3 *raw = nullptr;
    // Without SQLITE_OPEN_CREATE, a file that vanishes between the size check and this open makes
    // the open fail instead of being created again.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    RawDatabase owner(raw);
    if (rc != SQLITE_OK)
        throw db::DatabaseError(QStringLiteral("ORA-01119: error in creating database file: %1")
                                        .arg(QString::fromUtf8(sqlite3_errstr(rc))));
    return owner;
}

RawDatabase::RawDatabase(RawDatabase &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)) { }

RawDatabase &RawDatabase::operator=(RawDatabase &&other) noexcept
{
    if (this != &other) {
        // The handle held so far is closed before the other one is taken; sqlite3_close_v2 on a
        // null handle does nothing, so a moved-from or empty object is fine here.
        sqlite3_close_v2(m_db);
        // The source is left null, so its destructor closes nothing and the handle is closed
        // exactly once.
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

RawDatabase::~RawDatabase()
{
    sqlite3_close_v2(m_db);
}

void installSchema(sqlite3 *db)
{
    // All or nothing, and one write to disk instead of one per statement. A savepoint also
    // nests inside a transaction that the caller may have begun.
    char *error = nullptr;
    int rc = sqlite3_exec(db, "SAVEPOINT NORVA_SCHEMA", nullptr, nullptr, &error);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, schemaSql, nullptr, nullptr, &error);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "RELEASE NORVA_SCHEMA", nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // On any failure the savepoint is rolled back and then released, so no half-built schema
        // remains and the savepoint no longer stays open on the connection.
        sqlite3_exec(db, "ROLLBACK TO NORVA_SCHEMA; RELEASE NORVA_SCHEMA", nullptr, nullptr,
                     nullptr);
        // The message from sqlite3_exec is preferred; when there is none, the generic text for rc
        // is used, for example when the savepoint itself failed to open.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw db::DatabaseError(QStringLiteral("ORA-00600: internal error code, arguments: "
                                               "[schema], [%1]")
                                        .arg(message));
    }
}

namespace {

// Kept free of the value conversions of the driver, so that a tool that only provisions
// databases links without the access layer.
void storeHash(sqlite3 *db, const char *table, const char *keyColumn, const QString &key,
               const QString &password)
{
    const PasswordHash h = hashPassword(password);
    // The quotes make the dotted name one identifier, so "NORVA.DB_USUARIO" names a table whose
    // name contains a dot rather than table DB_USUARIO in an attached schema NORVA. OR REPLACE
    // turns a uniqueness conflict into replacing the old row instead of an error.
    const QByteArray sql = QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2, SALT, PASSWORD_HASH) "
                                          "VALUES (?1, ?2, ?3)")
                                   .arg(QLatin1String(table), QLatin1String(keyColumn))
                                   .toUtf8();
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr);
    // q hands the statement to StatementFinalizer on every return or throw below.
    const std::unique_ptr<sqlite3_stmt, StatementFinalizer> q(raw);
    if (rc != SQLITE_OK)
        oracle::throwSqlite(db, rc);
    // The name is stored in upper case, so "scott" and "SCOTT" address the same row; the array's
    // order matches parameters ?1, ?2 and ?3.
    const QByteArray texts[] = { key.toUpper().toUtf8(), h.salt.toUtf8(), h.hash.toUtf8() };
    for (int i = 0; i < 3; ++i) {
        rc = sqlite3_bind_text(raw, i + 1, texts[i].constData(), static_cast<int>(texts[i].size()),
                               SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            oracle::throwSqlite(db, rc);
    }
    rc = sqlite3_step(raw);
    // A single-row insert ends with SQLITE_DONE; any other code, SQLITE_ROW included, is turned
    // into an error.
    if (rc != SQLITE_DONE)
        oracle::throwSqlite(db, rc);
}

} // namespace

void setUserPassword(sqlite3 *db, const QString &user, const QString &password)
{
    storeHash(db, "NORVA.DB_USUARIO", "USERNAME", user, password);
}

void setRolePassword(sqlite3 *db, const QString &role, const QString &password)
{
    storeHash(db, "NORVA.DB_ROLE", "ROLE_NAME", role, password);
}

} // namespace norva::erpdb

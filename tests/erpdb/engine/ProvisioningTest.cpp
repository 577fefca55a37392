// Creating database files: no overwrite, an idempotent schema, passwords kept only as hashes.
#include "erpdb/engine/Provisioning.h"

#include "EngineTestSupport.h"
#include "erpdb/engine/EmbeddedDriver.h"
#include "erpdb/engine/PasswordHash.h"
#include "platform/db/DatabaseError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace norva::erpdb {
namespace {

TEST(Provisioning, CreateRefusesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erp.db"));
    {
        // The inner scope destroys this first RawDatabase before the second create, so the refusal
        // below comes from the file already on disk and not from a handle still held open.
        RawDatabase first = RawDatabase::create(path);
        EXPECT_NE(first.handle(), nullptr);
    }
    EXPECT_TRUE(QFile::exists(path));
    // A second create on the same path must throw db::DatabaseError instead of overwriting; the
    // file checked just above is what it finds.
    EXPECT_THROW(RawDatabase::create(path), db::DatabaseError);
}

TEST(Provisioning, SchemaInstallsTwiceWithOneDualRow)
{
    QTemporaryDir dir;
    RawDatabase raw = RawDatabase::create(dir.filePath(QStringLiteral("erp.db")));
    // installSchema runs twice on purpose, because it must be idempotent; if a second run added
    // its seed rows again, one of the two counts read below would come out as 2.
    installSchema(raw.handle());
    installSchema(raw.handle());
    sqlite3_stmt *stmt = nullptr;
    // The quoted "NORVA.ERRO_MENSAGEM" is a single identifier with a dot inside, not a schema and
    // a table. The length -1 makes sqlite3_prepare_v2 read up to the terminating NUL.
    ASSERT_EQ(sqlite3_prepare_v2(raw.handle(),
                                 "SELECT (SELECT COUNT(*) FROM DUAL), "
                                 "(SELECT COUNT(*) FROM \"NORVA.ERRO_MENSAGEM\" WHERE CODIGO_ERRO "
                                 "= 'ORA-00942')",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // DUAL must keep exactly one row however often the schema is installed, since queries such as
    // "select ... from dual" return one row per DUAL row.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
    EXPECT_EQ(sqlite3_column_int(stmt, 1), 1);
    sqlite3_finalize(stmt);
}

TEST(Provisioning, PasswordsAreStoredOnlyAsSaltedHashes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erp.db"));
    {
        // The writes happen inside a scope so that the RawDatabase is destroyed before the file's
        // raw bytes are read below.
        RawDatabase raw = RawDatabase::create(path);
        installSchema(raw.handle());
        setUserPassword(raw.handle(), QStringLiteral("ana"), QStringLiteral("SenhaClara123"));
        // Two accounts share the same clear password; the byte search below covers both.
        setUserPassword(raw.handle(), QStringLiteral("bia"), QStringLiteral("SenhaClara123"));
        setRolePassword(raw.handle(), QStringLiteral("norva_user"),
                        QStringLiteral("PAPELCLARO456"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The search runs over every byte of the file, not over query results, so any clear copy of
    // either password anywhere in the file fails the test.
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("SenhaClara123"));
    EXPECT_FALSE(bytes.contains("PAPELCLARO456"));

    // Same password, different salts: different hashes; both verify.
    const PasswordHash a = hashPassword(QStringLiteral("x"));
    const PasswordHash b = hashPassword(QStringLiteral("x"));
    // hashPassword draws a new salt on each call, so the same input "x" gives two different salts
    // and, from them, two different hashes.
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.hash, b.hash);
    EXPECT_TRUE(verifyPassword(QStringLiteral("x"), a.salt, a.hash));
    EXPECT_FALSE(verifyPassword(QStringLiteral("X"), a.salt, a.hash));
    // The right password checked against a different salt fails, which shows the salt goes into
    // the hash.
    EXPECT_FALSE(verifyPassword(QStringLiteral("x"), b.salt, a.hash));
    // A stored hash string of a different form is rejected, not matched.
    EXPECT_FALSE(verifyPassword(QStringLiteral("x"), a.salt, QStringLiteral("md5$1$00")));

    // The stored names are capitals, so logon and SET ROLE find them.
    auto c = makeEmbeddedDriver()->connect({ QStringLiteral("SERVER NAME=") + path,
                                             QStringLiteral("USER NAME=ANA"),
                                             QStringLiteral("PASSWORD=SenhaClara123") });
    // The password was set for "ana" and the role for "norva_user", yet logon as "ANA" and SET
    // ROLE NORVA_USER both succeed. "(no rows)" is what test::rows gives for a statement that
    // returns no result set.
    EXPECT_EQ(test::rows(*c, QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY PAPELCLARO456")),
              QStringLiteral("(no rows)"));
}

} // namespace
} // namespace norva::erpdb

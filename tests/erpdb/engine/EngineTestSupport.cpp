// The small ERP database of the engine tests and the rendering of rows.
#include "EngineTestSupport.h"

#include "erpdb/engine/EmbeddedDriver.h"
#include "erpdb/engine/Provisioning.h"
#include "platform/db/DatabaseError.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace norva::erpdb::test {

namespace {

// Seed rows the tests rely on. NORVA holds grants on companies 1 and 2, and OUTRO on 3. Only
// company 1 has a NOME_FANTASIA and a LOGOTIPO. Supplier 9 is inserted after 10 and 20, so
// unsorted results show 10, 20, 9. Material 102 has no family. Employee 3 has no username, and the
// other two usernames differ in case.
const char *const testRows = R"SQL(
INSERT INTO "NORVA.PERMISSAO_EMPRESA" VALUES ('NORVA', 1), ('NORVA', 2), ('OUTRO', 3);
INSERT INTO "NORVA_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, LOGOTIPO) VALUES
    (1, 'Ação Comercial Ltda', 'Ação', x'424D0102'),
    (2, 'Beta Indústria S.A.', NULL, NULL),
    (3, 'Gama Serviços', NULL, NULL);
INSERT INTO "NORVA_MAT.FORNECEDOR" VALUES
    (10, 'Fornecedor Único Ltda', 'Único', '12.345.678/0001-90', '1133334444'),
    (20, 'Zeta Peças', NULL, NULL, NULL),
    (9, 'Nove Metais', 'Nove', NULL, '1140041234');
INSERT INTO "NORVA_MAT.FAMILIA" VALUES (1, 'Parafusos'), (2, 'Porcas');
INSERT INTO "NORVA_MAT.MATERIAL" VALUES
    (100, 'Parafuso sextavado', 1), (101, 'Porca', 2), (102, 'Arruela sem família', NULL);
INSERT INTO "NORVA_RH.FUNCIONARIO" VALUES
    (1, 'João da Silva', 'jsilva'), (2, 'Maria Souza', 'MSOUZA'), (3, 'Sem Usuário', NULL);
)SQL";

} // namespace

// Each object builds its own file from nothing; m_dir owns the folder, and QTemporaryDir removes
// it with the object.
TestDatabase::TestDatabase()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("erp.db"));
    RawDatabase raw = RawDatabase::create(m_path);
    // One transaction for the whole file: tests create many of these.
    sqlite3_exec(raw.handle(), "BEGIN", nullptr, nullptr, nullptr);
    // The schema goes in first because the passwords, the role and the seed rows below are written
    // into its tables.
    installSchema(raw.handle());
    setUserPassword(raw.handle(), userName, userPassword);
    setUserPassword(raw.handle(), QStringLiteral("outro"), QStringLiteral("outra-senha"));
    setRolePassword(raw.handle(), QStringLiteral("NORVA_USER"), rolePassword);
    char *error = nullptr;
    // All seed statements run in one call; the first one that fails stops the rest, and its text
    // becomes the exception message.
    if (sqlite3_exec(raw.handle(), testRows, nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec can leave error null even on failure, and then the message is "?".
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
    sqlite3_exec(raw.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

// Each call makes a new embedded driver and logs on with three KEY=value settings: the file path,
// the user and the password.
std::shared_ptr<db::DriverConnection> TestDatabase::connect(const QString &user,
                                                            const QString &password) const
{
    return makeEmbeddedDriver()->connect({ QStringLiteral("SERVER NAME=") + m_path,
                                           QStringLiteral("USER NAME=") + user,
                                           QStringLiteral("PASSWORD=") + password });
}

// Opens a raw SQLite handle per call, so the SQL skips the driver's logon and grants. The error
// text is copied before sqlite3_free, and the handle is closed before anything is thrown.
void TestDatabase::exec(const QString &sql) const
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(message);
}

// Uses the shortest float text, so 0.05 stays 0.05 rather than gaining padded digits, and
// upper-case hex for blobs, so the bytes 0x0a 0x0b give x'0A0B'.
QString render(const db::Value &v)
{
    switch (v.type()) {
    case db::ValueType::Null:
        return QStringLiteral("null");
    case db::ValueType::Integer:
        return QString::number(v.asInteger());
    case db::ValueType::Float:
        return QString::number(v.asFloat(), 'g', QLocale::FloatingPointShortest);
    case db::ValueType::Text:
        return u'\'' + v.asText() + u'\'';
    case db::ValueType::DateTime:
        return u'#' + v.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'#';
    case db::ValueType::Blob:
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(v.asBlob().toHex().toUpper()));
    }
    return {};
}

// A DatabaseError becomes the returned text, so a case can expect a message such as ORA-01722. A
// query that matches nothing returns an empty string, which differs from "(no rows)".
QString rows(db::DriverConnection &c, const QString &sql, const std::vector<db::Value> &values)
{
    try {
        std::unique_ptr<db::DriverCursor> cursor = c.execute(sql, values);
        if (!cursor)
            return QStringLiteral("(no rows)");
        QStringList out;
        while (cursor->next()) {
            QStringList row;
            for (int i = 0; i < cursor->columnCount(); ++i)
                row << render(cursor->value(i));
            out << row.join(QLatin1String(" | "));
        }
        return out.join(QLatin1String("; "));
    } catch (const db::DatabaseError &e) {
        return e.message();
    }
}

// Unlike rows, this catches no error, so a failing query throws into the test.
QString columns(db::DriverConnection &c, const QString &sql, const std::vector<db::Value> &values)
{
    std::unique_ptr<db::DriverCursor> cursor = c.execute(sql, values);
    QStringList names;
    for (int i = 0; i < cursor->columnCount(); ++i)
        names << cursor->columnName(i);
    return names.join(u'|');
}

db::Value date(int y, int m, int d, int hh, int mm, int ss)
{
    // The value is built in UTC, so it does not depend on the machine's time zone.
    return db::Value::dateTime(QDateTime(QDate(y, m, d), QTime(hh, mm, ss), Qt::UTC));
}

} // namespace norva::erpdb::test

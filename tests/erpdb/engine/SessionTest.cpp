// Logon, the role NORVA_USER and the state that belongs to one database session.
#include "EngineTestSupport.h"

#include "erpdb/engine/EmbeddedDriver.h"
#include "platform/db/DatabaseError.h"

#include <QFile>

#include <gtest/gtest.h>

namespace norva::erpdb::test {
namespace {

using db::Value;

// One TestDatabase serves every test in the suite: SetUpTestSuite creates it once and
// TearDownTestSuite deletes it. Tests that add shared rows must remove them again, as
// AReadingSessionDoesNotBlockAWritingOne does with family 3.
class SessionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { database = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    // logonError reduces one connect to a string: "connected" when connect returns, the message
    // when it throws db::DatabaseError. Any other exception type passes through. The connection it
    // returns is dropped at once.
    QString logonError(const QStringList &lines)
    {
        try {
            makeEmbeddedDriver()->connect(lines);
            return QStringLiteral("connected");
        } catch (const db::DatabaseError &e) {
            return e.message();
        }
    }

    // The pointer is static so that all tests in the suite reach the same database between
    // SetUpTestSuite and TearDownTestSuite.
    static TestDatabase *database;
};

TestDatabase *SessionTest::database = nullptr;

TEST_F(SessionTest, LogonChecksTheAccount)
{
    const QString server = QStringLiteral("SERVER NAME=") + database->path();
    const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    const QString missing =
            QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified");
    struct Case
    {
        QStringList lines;
        QString expected;
    };
    // The password is compared with case: "segredo#1" is denied. A wrong password, an empty
    // password, an unknown user and a missing USER NAME line all give the same ORA-01017 text, so
    // the message never shows which part was wrong. A path that does not exist, or no SERVER NAME
    // line at all, gives ORA-12154 instead.
    const Case cases[] = {
        { { server, QStringLiteral("USER NAME=norva"), QStringLiteral("PASSWORD=Segredo#1") },
          QStringLiteral("connected") },
        // Names of parameters and of the user without regard to case; first line wins.
        { { QStringLiteral("server name=") + database->path(), QStringLiteral("User Name=NoRvA"),
            QStringLiteral("password=Segredo#1"), QStringLiteral("PASSWORD=errada") },
          QStringLiteral("connected") },
        { { server, QStringLiteral("USER NAME=norva"), QStringLiteral("PASSWORD=segredo#1") },
          denied },
        { { server, QStringLiteral("USER NAME=norva"), QStringLiteral("PASSWORD=") }, denied },
        { { server, QStringLiteral("USER NAME=ninguem"), QStringLiteral("PASSWORD=Segredo#1") },
          denied },
        { { server, QStringLiteral("PASSWORD=Segredo#1") }, denied },
        { { QStringLiteral("SERVER NAME=") + database->path() + QStringLiteral(".nao"),
            QStringLiteral("USER NAME=norva"), QStringLiteral("PASSWORD=Segredo#1") },
          missing },
        { { QStringLiteral("USER NAME=norva"), QStringLiteral("PASSWORD=Segredo#1") }, missing },
    };
    // The joined lines are streamed into the failure message so that a failing expectation names
    // its case.
    for (const Case &c : cases)
        EXPECT_EQ(logonError(c.lines), c.expected) << c.lines.join(u',').toStdString();
}

// The result of the logon is ignored. Only the file's absence matters: connecting to a path that
// does not exist must not create it.
TEST_F(SessionTest, ConnectingNeverCreatesAFile)
{
    const QString path = database->path() + QStringLiteral(".novo");
    logonError({ QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=norva"),
                 QStringLiteral("PASSWORD=Segredo#1") });
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SessionTest, AFileThatIsNoErpDatabaseIsAnUnknownService)
{
    const QString path = database->path() + QStringLiteral(".txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists but holds plain text, not a database. Logon must answer with the same
    // ORA-12154 as a missing path, not with a lower-level failure.
    f.write("isto não é um banco de dados, apenas um texto qualquer de tamanho suficiente");
    f.close();
    EXPECT_EQ(logonError({ QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=norva"),
                           QStringLiteral("PASSWORD=Segredo#1") }),
              QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
}

// The account was given as "Outro", but USER returns it in capitals. rows shows text values in
// single quotes.
TEST_F(SessionTest, UserIsTheConnectedAccountInCapitals)
{
    auto c = database->connect(QStringLiteral("Outro"), QStringLiteral("outra-senha"));
    EXPECT_EQ(rows(*c, QStringLiteral("select user \"USER\" from dual")),
              QStringLiteral("'OUTRO'"));
}

TEST_F(SessionTest, RolePasswordIsChecked)
{
    auto c = database->connect();
    const QString wrong =
            QStringLiteral("ORA-01979: missing or invalid password for role 'NORVA_USER'");
    struct Case
    {
        QString sql;
        QString expected;
    };
    // The role name is matched without regard to case, but the password is matched with case, so
    // the lower-cased password is refused. SET ROLE without IDENTIFIED BY gets the same ORA-01979
    // as a wrong password. An unknown role gets ORA-01919 naming the role.
    const Case cases[] = {
        { QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ") + rolePassword,
          QStringLiteral("(no rows)") },
        { QStringLiteral("set role norva_user identified by ") + rolePassword,
          QStringLiteral("(no rows)") },
        { QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ") + rolePassword.toLower(), wrong },
        { QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ERRADA"), wrong },
        { QStringLiteral("SET ROLE NORVA_USER"), wrong },
        { QStringLiteral("SET ROLE OUTRO_PAPEL IDENTIFIED BY X"),
          QStringLiteral("ORA-01919: role 'OUTRO_PAPEL' does not exist") },
    };
    for (const Case &k : cases) {
        const QString result = rows(*c, k.sql);
        EXPECT_EQ(result, k.expected) << k.sql.toStdString();
        // The password never shows in an error.
        EXPECT_FALSE(result.contains(QStringLiteral("ERRADA")));
        // The search ignores case, so neither the role password nor any casing of it may appear in
        // a result, including the expected error texts.
        EXPECT_FALSE(result.contains(rolePassword, Qt::CaseInsensitive));
    }
}

// The accounts' salts and hashes are out of every session's reach, as the server's dictionary
// is: a session can neither read them nor replace a hash with one of its own choosing.
TEST_F(SessionTest, AccountTablesAreOutOfReachOfEverySession)
{
    auto c = database->connect();
    const QString hidden = QStringLiteral("ORA-00942: table or view does not exist");
    // The list covers lower-case, upper-case and quoted names, a subquery, and update, delete and
    // insert. Every one must answer ORA-00942 exactly as for a table that does not exist, so a
    // session cannot even learn that the account tables are there.
    const char *statements[] = {
        "select * from norva.db_usuario",
        "select count(*) from NORVA.DB_ROLE",
        "select * from \"NORVA.DB_USUARIO\"",
        "select 1 from dual where exists (select 1 from norva.db_usuario)",
        "update norva.db_role set salt = 'x', password_hash = 'y'",
        "delete norva.db_usuario",
        "insert into norva.db_usuario (username, salt, password_hash) values ('X', 'x', 'y')",
    };
    for (const char *sql : statements)
        EXPECT_EQ(rows(*c, QString::fromUtf8(sql)), hidden) << sql;
    // Logon and SET ROLE still read them, before and after those attempts.
    EXPECT_EQ(rows(*c, QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ") + rolePassword),
              QStringLiteral("(no rows)"));
    // A new connect after the write attempts still logs on, which shows the account rows were left
    // intact and logon still reads them.
    EXPECT_NE(database->connect(), nullptr);
}

// SQLite's own error texts may quote the statement; none of it reaches a message.
TEST_F(SessionTest, ErrorsNeverQuoteTheStatement)
{
    auto c = database->connect();
    // The NUL character inside the string literal makes the statement fail. The expected message
    // is a fixed ORA-00600 text with none of the statement in it, so "segredo" cannot leak through
    // SQLite's own error text.
    const QString withNul =
            QStringLiteral("select 'segredo") + QChar(0) + QStringLiteral("x' from dual");
    const QString result = rows(*c, withNul);
    EXPECT_EQ(result, QStringLiteral("ORA-00600: internal error code, arguments: [sqlite], [1]"));
}

TEST_F(SessionTest, CompanyContextBelongsToTheConnection)
{
    auto first = database->connect();
    auto second = database->connect();
    const QString get = QStringLiteral("select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual");
    // A new connection starts with no company, which is shown as null.
    EXPECT_EQ(rows(*first, get), QStringLiteral("null"));
    // The company is passed as a bound real 2.0 and read back as "2".
    EXPECT_EQ(rows(*first, QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(?1); END;"),
                   { Value::real(2.0) }),
              QStringLiteral("(no rows)"));
    EXPECT_EQ(rows(*first, get), QStringLiteral("2"));
    EXPECT_EQ(rows(*second, get), QStringLiteral("null"));
    EXPECT_EQ(rows(*second, QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(3); END;")),
              QStringLiteral("(no rows)"));
    // Setting 3 on the second connection leaves the first at 2, so the company lives in each
    // connection and not in a shared row.
    EXPECT_EQ(rows(*first, get), QStringLiteral("2"));
    EXPECT_EQ(rows(*second, get), QStringLiteral("3"));
}

TEST_F(SessionTest, HandOverRowsAreSeenOnlyByTheirSession)
{
    auto host = database->connect();
    auto other = database->connect();
    const QString insert = QStringLiteral(
            "insert into norva.norva_session (name, c_value, n_value) values (?1, ?2, ?3)");
    // The three rows go into norva.norva_session through host only; other must see none of them.
    rows(*host, insert,
         { Value::text(QStringLiteral("*BDE*LANGUAGE")), Value::text(QStringLiteral("2")),
           Value::real(2) });
    rows(*host, insert,
         { Value::text(QStringLiteral("*BDE*SERVER NAME")), Value::text(QString()),
           Value::real(1) });
    rows(*host, insert,
         { Value::text(QStringLiteral("OUTRA COISA")), Value::text(QStringLiteral("x")),
           Value::real(0) });
    const QString select = QStringLiteral(
            "select * from norva.norva_session where name like '*BDE*%' order by n_value");
    // "order by n_value" puts the row with 1 before the row with 2. The null QString bound for
    // c_value reads back as null. The LIKE pattern treats '*' as a literal character, so 'OUTRA
    // COISA' is left out.
    EXPECT_EQ(rows(*host, select),
              QStringLiteral("'*BDE*SERVER NAME' | null | 1; '*BDE*LANGUAGE' | '2' | 2"));
    // A select that finds no rows is shown as an empty string, unlike the "(no rows)" of a
    // statement with no result set.
    EXPECT_EQ(rows(*other, select), QString());
    EXPECT_EQ(rows(*other, QStringLiteral("delete norva.norva_session where name like '*BDE*%'")),
              QStringLiteral("(no rows)"));
    // The count is still 3, so other's delete removed nothing of host's rows, even though it
    // reported success.
    EXPECT_EQ(rows(*host, QStringLiteral("select count(*) from norva.norva_session")),
              QStringLiteral("3"));
    EXPECT_EQ(rows(*host, QStringLiteral("delete norva.norva_session where name like '*BDE*%'")),
              QStringLiteral("(no rows)"));
    // host's own delete removed both '*BDE*' rows and kept the third.
    EXPECT_EQ(rows(*host, QStringLiteral("select name from norva.norva_session")),
              QStringLiteral("'OUTRA COISA'"));
}

TEST_F(SessionTest, CursorKeepsItsRowsWhileTheConnectionRunsOtherStatements)
{
    auto c = database->connect();
    // The cursor's two rows show that family holds codes 1 and 2 when the test starts.
    std::unique_ptr<db::DriverCursor> cursor = c->execute(
            QStringLiteral("select codigo_familia from norva_mat.familia order by 1"), {});
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(render(cursor->value(0)), QStringLiteral("1"));
    // Another query on the same connection while the cursor is open must not disturb the cursor.
    EXPECT_EQ(rows(*c, QStringLiteral("select count(*) from norva_mat.material")),
              QStringLiteral("3"));
    // Writes commit while the cursor is open, as the error path does under an open report.
    EXPECT_EQ(rows(*c,
                   QStringLiteral(
                           "BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                           "DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;")),
              QStringLiteral("(no rows)"));
    // This insert is a second write committed while the cursor is still open.
    EXPECT_EQ(rows(*c, QStringLiteral("insert into norva.norva_session (name) values ('x')")),
              QStringLiteral("(no rows)"));
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(render(cursor->value(0)), QStringLiteral("2"));
    // After the last row, next keeps returning false.
    EXPECT_FALSE(cursor->next());
    EXPECT_FALSE(cursor->next());
    // Once the cursor has passed its last row, value must throw db::DatabaseError.
    EXPECT_THROW(cursor->value(0), db::DatabaseError);
}

TEST_F(SessionTest, AReadingSessionDoesNotBlockAWritingOne)
{
    auto reader = database->connect();
    auto writer = database->connect();
    std::unique_ptr<db::DriverCursor> cursor = reader->execute(
            QStringLiteral("select codigo_familia from norva_mat.familia order by 1"), {});
    ASSERT_TRUE(cursor->next());
    // The writer's insert completes while the reader's cursor is open, so an open read does not
    // hold the writer back.
    EXPECT_EQ(rows(*writer, QStringLiteral("insert into norva_mat.familia values (3, 'Arruelas')")),
              QStringLiteral("(no rows)"));
    // The reader keeps the view it started with; a new statement sees the new row.
    ASSERT_TRUE(cursor->next());
    // The open cursor still yields only its two original rows, so the family 3 committed meanwhile
    // is not among them.
    EXPECT_FALSE(cursor->next());
    EXPECT_EQ(rows(*reader, QStringLiteral("select count(*) from norva_mat.familia")),
              QStringLiteral("3"));
    // Removing family 3 returns the shared database to the two families that the other tests count
    // on.
    EXPECT_EQ(rows(*writer, QStringLiteral("delete norva_mat.familia where codigo_familia = 3")),
              QStringLiteral("(no rows)"));
}

TEST_F(SessionTest, DeclaredTypesFollowTheColumns)
{
    auto c = database->connect();
    std::unique_ptr<db::DriverCursor> cursor = c->execute(
            QStringLiteral(
                    "select o.previsao_entrega, o.valor_total, o.usuario_criacao, e.logotipo, "
                    "1 + 1 from norva_mat.ordem_compra o, norva_fis.empresa e"),
            {});
    // The query returns no rows, as the final next shows, so the types come from the column
    // declarations and not from fetched values. The expression 1 + 1 has no declaration, so its
    // type is Null.
    ASSERT_EQ(cursor->columnCount(), 5);
    EXPECT_EQ(cursor->declaredType(0), db::ValueType::DateTime);
    EXPECT_EQ(cursor->declaredType(1), db::ValueType::Float);
    EXPECT_EQ(cursor->declaredType(2), db::ValueType::Text);
    EXPECT_EQ(cursor->declaredType(3), db::ValueType::Blob);
    EXPECT_EQ(cursor->declaredType(4), db::ValueType::Null);
    EXPECT_FALSE(cursor->next());
}

} // namespace
} // namespace norva::erpdb::test

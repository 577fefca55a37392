// The access layer's contract, one table of cases run on both drivers: the embedded database
// (a file) and a real server over ODBC (the private PostgreSQL server the test suite starts).
// Both are reached through the driver "ORACLE", which chooses by "SERVER NAME", as the module
// reaches them. What differs between the servers is only how the fixture makes its table.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/RowSetModel.h"
#include "platform/db/Session.h"
#include "platform/db/odbc/OdbcDriver.h"

#include "support/ErpFile.h"
#include "support/PostgresServerFolder.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <malloc.h>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of the bytes allocated and not yet freed (its runtime defines it):
// the C library's figures do not see its heap.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace norva::db;

namespace {

// The account the embedded database file is made with; EmbeddedServer passes both to createErpFile
// and logs on with this password, while the wrong-password test sends a different one through
// logon().
const QString kEmbeddedUser = QStringLiteral("NORVA");
const QString kEmbeddedPassword = QStringLiteral("Senha#Contrato1");

// Bytes the process holds allocated now (the driver manager's and the driver's too).
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks is the space malloc has handed out and hblkhd the bytes held in separately mapped
    // blocks; the sum also counts large allocations that are not kept in the ordinary heap.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// One server the contract runs on.
class Server
{
public:
    // Each fixture parameter picks one implementation, and the test bodies see only this
    // interface: a new backend supplies logon lines, a password and its own way of making the
    // tables.
    virtual ~Server() = default;
    virtual QString name() const = 0;
    // Why the server cannot be used here; empty when it can.
    virtual QString unavailable() const { return QString(); }
    // Returns the lines handed to Database::setParams; the password is an argument so the error
    // test can log on with a wrong one and keep every other line.
    virtual QStringList logon(const QString &password) const = 0;
    virtual QString password() const = 0;
    // Makes the contract's tables, in this server's types; run runs a statement through the
    // access layer.
    virtual void makeTables(const std::function<void(const QString &)> &run) = 0;
    // Whether the server is a process of its own that the test can stop and start.
    virtual bool isProcess() const { return false; }
    // Only a process server overrides these; the defaults report failure, and the stop test checks
    // isProcess before it calls either.
    virtual bool stop() { return false; }
    virtual bool start() { return false; }
};

// Makes a fresh database file in its own temporary folder for each test, so every test starts with
// empty contract tables.
class EmbeddedServer final : public Server
{
public:
    EmbeddedServer()
    {
        // m_dir is declared before m_path and m_file, so the folder exists before the file is made
        // here and, by reverse destruction order, is removed only after m_file is gone.
        m_path = m_dir.filePath(QStringLiteral("erp.db"));
        // The handle is kept in m_file so that makeTables can run its DDL directly on the same
        // file through SQLite.
        m_file.emplace(norva::test::createErpFile(m_path, kEmbeddedUser, kEmbeddedPassword,
                                                  QStringLiteral("ROLEPASSWORDOFTWENTYNINECHARS")));
    }
    QString name() const override { return QStringLiteral("embedded"); }
    QStringList logon(const QString &password) const override
    {
        // The server name is the file path, and a path is what sends the access layer to the
        // embedded database, as the ServerKind test at the end checks.
        return { "SERVER NAME=" + m_path, "USER NAME=" + kEmbeddedUser, "PASSWORD=" + password };
    }
    QString password() const override { return kEmbeddedPassword; }
    // The ERP's statements create no tables: the test makes them beside the access layer, in
    // the types the schema of the database file uses.
    void makeTables(const std::function<void(const QString &)> &) override
    {
        const char *ddl = "CREATE TABLE NORVA_CONTRACT (ID INTEGER PRIMARY KEY, N NUMBER, "
                          "I INTEGER, T VARCHAR2(4000), L CLOB, D DATE, B BLOB);"
                          "CREATE TABLE NORVA_DIGIT (K INTEGER);";
        // sqlite3_exec runs both statements of the string in turn; ASSERT_EQ returns only from
        // makeTables, but gtest skips the test body after a fatal failure anywhere in SetUp.
        ASSERT_EQ(sqlite3_exec(m_file->handle(), ddl, nullptr, nullptr, nullptr), SQLITE_OK);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::optional<norva::erpdb::RawDatabase> m_file;
};

// The server started by the test suite (tests/odbc): its folder is named by NORVA_TEST_POSTGRES
// and holds the ODBC connection string and the test role's credentials.
class PostgresServer final : public Server
{
public:
    QString name() const override { return QStringLiteral("odbc"); }
    // A non-empty problem makes DriverContract::SetUp fail before anything logs on.
    QString unavailable() const override { return m_server.problem(); }
    QStringList logon(const QString &password) const override
    {
        return m_server.logonLines(password);
    }
    QString password() const override { return m_server.password; }
    void makeTables(const std::function<void(const QString &)> &run) override
    {
        // The server outlives each test, so both tables are dropped first; every test then starts
        // from empty tables and the ten digit rows SetUp inserts.
        run(QStringLiteral("drop table if exists norva_contract"));
        run(QStringLiteral("drop table if exists norva_digit"));
        // numeric keeps N's decimals exact, timestamp(0) keeps whole seconds, and text and bytea
        // hold the long text and the large blob cases.
        run(QStringLiteral("create table norva_contract (id integer primary key, n numeric, "
                           "i integer, t varchar(4000), l text, d timestamp(0), b bytea)"));
        run(QStringLiteral("create table norva_digit (k integer)"));
    }
    bool isProcess() const override { return true; }
    bool stop() override { return control(QStringLiteral("stop")); }
    bool start() override { return control(QStringLiteral("start")); }

private:
    // Runs the suite's shell script with the command and the server folder; waitForFinished allows
    // 120000 ms, and only a normal exit with code 0 counts as success, so a timeout or a crash
    // returns false.
    bool control(const QString &command)
    {
        QProcess script;
        script.start(QStringLiteral(NORVA_SOURCE_DIR "/tests/odbc/postgres-server.sh"),
                     { command, m_server.folder });
        return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit
                && script.exitCode() == 0;
    }

    // Read once for each fixture from the suite's server folder; its problem() is what
    // unavailable() reports.
    const norva::test::PostgresServerFolder m_server =
            norva::test::PostgresServerFolder::ofTestSuite();
};

// Each test runs once for each value given to INSTANTIATE_TEST_SUITE_P, each time with a fresh
// server object and a fresh Database.
class DriverContract : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // The embedded driver is registered by the test program's main; the choice by server
        // name goes above it, as in the host.
        if (!Session::instance().hasDriver(QStringLiteral("ODBC")))
            odbc::registerOdbcDriver();
        // Any parameter other than odbc falls to the embedded server.
        if (QLatin1String(GetParam()) == QLatin1String("odbc"))
            server = std::make_unique<PostgresServer>();
        else
            server = std::make_unique<EmbeddedServer>();
        // GTEST_FAIL returns from SetUp before any logon, and gtest then skips the test body.
        if (const QString why = server->unavailable(); !why.isEmpty())
            GTEST_FAIL() << why.toStdString();
        // Queries reach this database by the name Data_Base; SetUp never calls open, so the first
        // statement run through exec is what logs on.
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->setParams(server->logon(server->password()));
        // The PostgreSQL server runs its DDL through exec on the access layer; the embedded server
        // ignores the callback and writes the file directly.
        server->makeTables([this](const QString &statement) { exec(statement); });
        // Ten rows with k from 0 to 9; the million-row tests cross-join six copies of them for
        // 10^6 rows.
        for (int k = 0; k < 10; ++k)
            exec(QStringLiteral("insert into norva_digit (k) values (:k)"),
                 { { "k", Value::integer(k) } });
    }

    // Drops the Database while server still exists; the fixture's destructor removes server
    // afterwards.
    void TearDown() override { db.reset(); }

    // Each call uses a fresh Query on Data_Base and binds every value by its parameter name before
    // running the statement.
    void exec(const QString &text, const std::vector<std::pair<QString, Value>> &values = {})
    {
        Query q(QStringLiteral("Data_Base"));
        q.setText(text);
        for (const auto &[name, value] : values)
            q.param(name).setValue(value);
        q.execSQL();
    }

    std::unique_ptr<Server> server;
    std::unique_ptr<Database> db;
};

// The fixed seed gives the same bytes on every run, so a failing blob case repeats exactly.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(20261217);
    for (char &b : bytes)
        b = char(generator.bounded(256));
    bytes[0] = '\0'; // a zero byte first: nothing may stop at it
    return bytes;
}

QString longText()
{
    QString text;
    // Appends numbered lines of accented and multi-byte characters until the text reaches 100000
    // UTF-16 units, roughly three thousand lines; two calls return equal strings, which the
    // long-text case relies on.
    for (int i = 0; text.size() < 100000; ++i)
        text += QStringLiteral("Linha %1: ação, preço, Ñandú € — ").arg(i);
    return text;
}

// One row of the binding table: label names the case in the SCOPED_TRACE output, column is spliced
// into the SQL, bound is written and expected is what must be read back.
struct BindCase
{
    const char *label;
    const char *column;
    Value bound;
    Value expected;
};

TEST_P(DriverContract, EachTypeAndNullIsBoundAndReadBackExactly)
{
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);
    const QByteArray logo = randomBytes(300 * 1024);
    const QString accented = QStringLiteral("Ação Ñandú ç € 𝄞");
    // Every case writes one column of its own row; the last four store a null Value() in a number,
    // a text, a date and a blob column and expect null back.
    const BindCase cases[] = {
        { "whole", "n", Value::integer(-1234567890123LL), Value::integer(-1234567890123LL) },
        // 2^53 + 1: a double cannot hold it; the decimal travels as text.
        { "whole_beyond_double", "n", Value::integer(9007199254740993LL),
          Value::integer(9007199254740993LL) },
        { "whole_float_is_whole", "n", Value::real(7.0), Value::integer(7) },
        { "fraction", "n", Value::real(0.125), Value::real(0.125) },
        { "negative_fraction", "n", Value::real(-1234.56), Value::real(-1234.56) },
        { "integer_column", "i", Value::integer(-42), Value::integer(-42) },
        { "text", "t", Value::text(accented), Value::text(accented) },
        { "long_text_in_pieces", "l", Value::text(longText()), Value::text(longText()) },
        { "date_time", "d", Value::dateTime(leapDay), Value::dateTime(leapDay) },
        { "midnight_date", "d", Value::date(QDate(1900, 1, 1)), Value::date(QDate(1900, 1, 1)) },
        { "logo_blob_in_pieces", "b", Value::blob(logo), Value::blob(logo) },
        { "null_number", "n", Value(), Value() },
        { "null_text", "t", Value(), Value() },
        { "null_date", "d", Value(), Value() },
        { "null_blob", "b", Value(), Value() },
    };
    // id counts from 1, so each case gets its own row and no insert collides on the primary key.
    int id = 0;
    for (const BindCase &c : cases) {
        SCOPED_TRACE(c.label);
        ++id;
        const QString column = QLatin1String(c.column);
        exec(QStringLiteral("insert into norva_contract (id, %1) values (:id, :v)").arg(column),
             { { "id", Value::integer(id) }, { "v", c.bound } });
        Query q(QStringLiteral("Data_Base"));
        // The parameter appears twice: one name, one value, bound at each place.
        q.setText(QStringLiteral("select %1 from norva_contract where id = :id and id <= :id")
                          .arg(column));
        q.param(QStringLiteral("id")).setValue(Value::integer(id));
        q.open();
        // ASSERT stops the loop at the first empty result; the next two checks demand exactly one
        // row holding the expected value.
        ASSERT_FALSE(q.isEmpty());
        EXPECT_EQ(q.value(0), c.expected);
        EXPECT_FALSE(q.hasNext());
    }
}

TEST_P(DriverContract, ResultTypesAreTheDeclaredOnesAndDecimalsStayExact)
{
    // Row 1 fills every column, while rows 2 and 3 fill only N; D and B are bound, the other
    // values are literals in the text.
    exec(QStringLiteral("insert into norva_contract (id, n, i, t, l, d, b) "
                        "values (1, 0.1, 1, 'a', 'b', :d, :b)"),
         { { "d", Value::date(QDate(2025, 1, 2)) }, { "b", Value::blob("x") } });
    exec(QStringLiteral("insert into norva_contract (id, n) values (2, 0.2)"));
    // If this value passed through a double it would become 9007199254740992, and n + 1 would then
    // also give 9007199254740992 instead of the expected 9007199254740994.
    exec(QStringLiteral("insert into norva_contract (id, n) values (3, 9007199254740993)"));

    Query q(QStringLiteral("Data_Base"));
    q.setText(QStringLiteral("select n, i, t, l, d, b from norva_contract where id = 1"));
    q.open();
    // Declared types are checked, not stored values: N is Float though it holds whole numbers, and
    // the large-text column L reads as Text just like T.
    const ValueType declared[] = { ValueType::Float, ValueType::Integer,  ValueType::Text,
                                   ValueType::Text,  ValueType::DateTime, ValueType::Blob };
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(q.field(c).declaredType(), declared[c]);
    }

    // 0.1 + 0.2 is 0.3 in decimal arithmetic, not 0.30000000000000004.
    q.setText(QStringLiteral("select sum(n) from norva_contract where id in (1, 2)"));
    q.open();
    EXPECT_EQ(q.value(0), Value::real(0.3));
    q.setText(QStringLiteral("select n + 1 from norva_contract where id = 3"));
    q.open();
    EXPECT_EQ(q.value(0), Value::integer(9007199254740994LL));
}

TEST_P(DriverContract, LookAheadFetchAllAndTheRowSetModelBehaveAlike)
{
    Query q(QStringLiteral("Data_Base"));
    // k < :top with top = 3 keeps k = 0, 1 and 2; name is the text n followed by k.
    q.setText(QStringLiteral(
            "select k, 'n' || k as name from norva_digit where k < :top order by k"));
    q.param(QStringLiteral("top")).setValue(Value::integer(3));
    q.open();
    // Right after open the cursor stands on the first row, k = 0, and peek reads the following row
    // without moving.
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.value(0).asInteger(), 0);
    EXPECT_TRUE(q.hasNext());
    EXPECT_EQ(q.peek(0).asInteger(), 1) << "the look-ahead row";
    // Two steps reach k = 2, the last row, so hasNext turns false; one more step passes it and eof
    // turns true.
    q.next();
    q.next();
    EXPECT_EQ(q.value(QStringLiteral("name")).asText(), QStringLiteral("n2"));
    EXPECT_FALSE(q.hasNext());
    q.next();
    EXPECT_TRUE(q.eof());

    // Reopening starts the result again from its first row; fetchAll then holds all three rows,
    // which the model shows as three rows by two columns with n2 at row 2, column 1.
    q.open();
    const RowSet rows = q.fetchAll();
    RowSetModel model(rows);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(2, 1), RowSetModel::ValueRole).toString(),
              QStringLiteral("n2"));
}

TEST_P(DriverContract, AMillionRowsAreWalkedInFlatMemory)
{
    const QString padding(60, QLatin1Char('x'));
    Query q(QStringLiteral("Data_Base"));
    // n = a.k + 10 * b.k runs from 0 to 99, and each value occurs once for each of the 10^4
    // combinations of c, d, e and f, so the sum is 4950 * 10^4 = 49500000; the 60-character pad
    // makes every row large.
    q.setText(QStringLiteral("select a.k + 10 * b.k n, '%1' pad "
                             "from norva_digit a, norva_digit b, norva_digit c, norva_digit d, "
                             "norva_digit e, norva_digit f")
                      .arg(padding));
    // The baseline is taken before open, so the measured growth includes the first fetch; the heap
    // is sampled only every 4096 rows.
    const std::size_t before = heapInUse();
    std::size_t peak = before;
    q.open();
    long long rows = 0, sum = 0;
    for (; !q.eof(); q.next()) {
        ++rows;
        sum += q.value(0).asInteger();
        if (rows % 4096 == 0)
            peak = std::max(peak, heapInUse());
    }
    q.close();
    EXPECT_EQ(rows, 1000000);
    EXPECT_EQ(sum, 49500000LL) << "every row read, each once";
    // Held whole, the rows would take well over 60 MB here.
    EXPECT_LT(peak - before, std::size_t(16) << 20)
            << "grew by " << (peak - before) / 1024 << " KiB";
}

TEST_P(DriverContract, ErrorsCarryTheServersTextButNeitherStatementNorPassword)
{
    Query q(QStringLiteral("Data_Base"));
    // A marker is in the column, the table and the literal, so a message that echoed any part of
    // the statement is caught.
    const QString statement =
            QStringLiteral("select marca_secreta_7391 from tabela_que_nao_existe_7391 "
                           "where coluna = 'valor secreto 7391'");
    q.setText(statement);
    try {
        q.open();
        ADD_FAILURE() << "the statement ran";
    } catch (const DatabaseError &error) {
        EXPECT_FALSE(error.message().isEmpty());
        EXPECT_FALSE(error.message().contains(QStringLiteral("valor secreto 7391")))
                << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(statement));
        // Only the ODBC path is required to keep a five-character SQLSTATE.
        if (QLatin1String(GetParam()) == QLatin1String("odbc")) {
            EXPECT_EQ(error.sqlState().size(), 5) << "the SQLSTATE is kept";
        }
    }

    // A second Database under its own name takes the same logon lines but a wrong password, and
    // the fixture's connection is left alone.
    Database wrong(QStringLiteral("Wrong_Password"));
    const QString badPassword = QStringLiteral("NaoEhASenha#9924");
    wrong.setParams(server->logon(badPassword));
    try {
        wrong.open();
        ADD_FAILURE() << "logged on with a wrong password";
    } catch (const DatabaseError &error) {
        EXPECT_FALSE(error.message().isEmpty());
        EXPECT_FALSE(error.message().contains(badPassword)) << error.message().toStdString();
    }
    // A failed logon must leave this Database unconnected.
    EXPECT_FALSE(wrong.isConnected());
}

TEST_P(DriverContract, AnAdopterRunsOnTheOwnersConnectionAndHandsItBack)
{
    exec(QStringLiteral("insert into norva_contract (id, t) values (1, 'do dono')"));
    Database module(QStringLiteral("Module_Base"));
    // The fixture's exec calls have already logged db on, so its handle is what is passed here;
    // without a connection the call passes 0.
    module.adopt(db->connection() ? db->handle() : 0);
    Query q(QStringLiteral("Module_Base"));
    q.setText(QStringLiteral("select t from norva_contract where id = 1"));
    q.open();
    EXPECT_EQ(q.value(0).asText(), QStringLiteral("do dono"));
    // The update runs on the shared connection, and the owner's query below must see its result.
    q.setText(QStringLiteral("update norva_contract set t = 'do módulo' where id = 1"));
    q.execSQL();
    // release hands the connection back; the owner's query below shows that it is still open.
    module.release();
    EXPECT_FALSE(module.isConnected());

    Query owner(QStringLiteral("Data_Base"));
    owner.setText(QStringLiteral("select t from norva_contract where id = 1"));
    owner.open();
    EXPECT_EQ(owner.value(0).asText(), QStringLiteral("do módulo"))
            << "the owner's connection is still open and saw the adopter's change";
}

TEST_P(DriverContract, AServerStoppedMidQueryIsACleanErrorAndTheNextStatementReconnects)
{
    int logons = 0;
    // Counts each logon of db; close drops the connection SetUp made, so the next open logs on
    // again and the count must then be 1.
    db->setAfterConnect([&logons](Database &) { ++logons; });
    db->close();
    Query q(QStringLiteral("Data_Base"));
    q.setText(QStringLiteral("select a.k from norva_digit a, norva_digit b, norva_digit c, "
                             "norva_digit d, norva_digit e, norva_digit f"));
    q.open();
    ASSERT_EQ(logons, 1);
    // The skip comes after the logon check, so the embedded run still checks that a close and a
    // reopen log on exactly once.
    if (!server->isProcess())
        GTEST_SKIP() << "no server process to stop: the " << server->name().toStdString()
                     << " database lives in this process";
    ASSERT_TRUE(server->stop());
    try {
        // The loop is bounded by the 10^6 rows the cross join yields, so reaching the end without
        // an exception means rows kept coming after the stop.
        for (int i = 0; i < 1000000 && !q.eof(); ++i)
            q.next();
        ADD_FAILURE() << "the rows went on after the server stopped";
    } catch (const DatabaseError &error) {
        EXPECT_FALSE(error.message().isEmpty());
        // The error must not echo the statement; the table name is the part checked.
        EXPECT_FALSE(error.message().contains(QStringLiteral("norva_digit")));
    }
    q.close();

    // With the server still down, the next statement tries to log on again and must fail with the
    // access layer's own reconnect message.
    Query next(QStringLiteral("Data_Base"));
    next.setText(QStringLiteral("select count(*) from norva_digit"));
    try {
        next.open();
        ADD_FAILURE() << "a statement ran with the server stopped";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("não pôde ser restabelecida")))
                << error.message().toStdString();
    }

    // After start, the same query logs on a second time, runs the after-connect callback again and
    // finds the ten digit rows still there.
    ASSERT_TRUE(server->start());
    next.open();
    EXPECT_EQ(next.value(0).asInteger(), 10);
    EXPECT_EQ(logons, 2) << "logged on again, with the after-connect steps";
}

// The name generator makes each parameter the test's suffix, as in
// BothDrivers/DriverContract.TestName/embedded and .../odbc.
INSTANTIATE_TEST_SUITE_P(BothDrivers, DriverContract, ::testing::Values("embedded", "odbc"),
                         [](const auto &info) { return std::string(info.param); });

TEST(ServerKind, APathChoosesTheEmbeddedDatabaseAndANameOrConnectionStringODBC)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("erp.db"));
    // Creates an empty file so the first case is a path that exists; the next two cases show that
    // a missing path and an empty name also choose the database file.
    QFile(file).open(QIODevice::WriteOnly);
    const struct
    {
        QString server;
        odbc::ServerKind kind;
    } cases[] = {
        { file, odbc::ServerKind::DatabaseFile },
        { dir.filePath(QStringLiteral("missing.db")), odbc::ServerKind::DatabaseFile },
        { QString(), odbc::ServerKind::DatabaseFile },
        { QStringLiteral("ERP"), odbc::ServerKind::OdbcDataSource },
        { QStringLiteral(" DSN=ERP;UID=x "), odbc::ServerKind::OdbcDataSource },
        { QStringLiteral("Driver={Oracle 21 ODBC driver};Dbq=//host/ERP"),
          odbc::ServerKind::OdbcDataSource },
    };
    // A bare name, a DSN string with surrounding blanks and a driver connection string all choose
    // ODBC.
    for (const auto &c : cases)
        EXPECT_EQ(odbc::serverKind(c.server), c.kind) << c.server.toStdString();
}

} // namespace

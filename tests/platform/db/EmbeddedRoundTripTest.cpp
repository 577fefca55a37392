// The access layer over the embedded ERP database: typed values bound and read back, empty
// text as null, a connection shared between an owner and an adopter with its session state,
// the after-connect steps of a self-connection, and server errors as they reach the caller.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include "support/ErpFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace norva::db;

namespace {

// The logon account and the role password every fresh file is made with.
const QString kUser = QStringLiteral("NORVA");
const QString kPassword = QStringLiteral("Senha#Teste1");
const QString kRolePassword = QStringLiteral("ROLEPASSWORDOFTWENTYNINECHARS");

// A fresh database file with the schema, one logon account and the role NORVA_USER.
class EmbeddedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT returns from SetUp if the temporary folder could not be made, and gtest then
        // skips the test body.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("erp.db");
        // Each test gets a file of its own, so the rows one test inserts are never seen by
        // another.
        norva::test::createErpFile(path, kUser, kPassword, kRolePassword);
    }

    // Logon lines for the fresh file; a wrong password can replace the right one, and every set
    // names company 1.
    QStringList logon(const QString &password = kPassword) const
    {
        return { "SERVER NAME=" + path, "USER NAME=" + kUser, "PASSWORD=" + password,
                 "DEFAULT COMPANY=1" };
    }

    QTemporaryDir dir;
    QString path;
};

struct RoundTrip
{
    const char *label;
    Value bound;
    Value expected;
};

TEST_F(EmbeddedTest, TypedValuesRoundTripThroughBindAndSelect)
{
    // The second argument names the driver; this file uses it as embedded, EMBEDDED and ORACLE.
    Database db("Data_Base", "embedded");
    db.setParams(logon());
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);
    // Oracle's NUMBER does not tell whole floats from integers: 7.0 comes back as 7.
    const RoundTrip cases[] = {
        { "null", Value(), Value() },
        { "integer", Value::integer(-1234567890123LL), Value::integer(-1234567890123LL) },
        { "whole_float", Value::real(7.0), Value::integer(7) },
        { "float", Value::real(0.125), Value::real(0.125) },
        { "text_accented", Value::text("Ação Ñandú ç"), Value::text("Ação Ñandú ç") },
        { "empty_text_is_null", Value::text(""), Value() },
        { "date_time", Value::dateTime(when), Value::dateTime(when) },
        { "date", Value::date(QDate(2024, 1, 1)), Value::date(QDate(2024, 1, 1)) },
        { "blob", Value::blob(QByteArray("BM\x00\xff", 4)),
          Value::blob(QByteArray("BM\x00\xff", 4)) },
    };
    // Opened as DATA_BASE, the query still finds the database made as Data_Base.
    Query q("DATA_BASE");
    // :v and :V are one parameter, set once as v; N is never null, since it is either the bound
    // value or the text nulo.
    q.setText("select :v \"V\", nvl(:V, 'nulo') \"N\" from dual");
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.label);
        // One query serves every case: each case sets the parameter again and reopens, replacing
        // the previous result.
        q.param("v").setValue(c.bound);
        q.open();
        ASSERT_FALSE(q.isEmpty());
        EXPECT_EQ(q.value("v"), c.expected);
        EXPECT_EQ(q.fieldByName("n").isNull(), false);
        // N is nulo exactly for the cases whose expected value is null; empty text is one of them,
        // because it is bound as null.
        EXPECT_EQ(q.value("n").asText() == "nulo", c.expected.isNull());
        EXPECT_FALSE(q.hasNext());
    }
}

TEST_F(EmbeddedTest, RowsWrittenAndWalkedWithLookAheadAndGridRows)
{
    Database db("Data_Base", "EMBEDDED");
    db.setParams(logon());
    Query insert("Data_Base");
    insert.setText("insert into NORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA) "
                   "values (:codigo, :razao, :fantasia)");
    // Inserted out of order (3, 1, 2), so the ordered select below shows the sort.
    const std::pair<int, QString> rows[] = { { 3, "Três Ltda" },
                                             { 1, "Um S.A." },
                                             { 2, "Dois ME" } };
    for (const auto &[code, name] : rows) {
        // Set as a float, under the name CODIGO against :codigo; the codes still read back as the
        // integers 1, 2 and 3.
        insert.param("CODIGO").setFloat(code);
        insert.param("razao").setText(name);
        insert.param("fantasia").setText(""); // stored as null
        insert.execSQL();
    }

    Query q("Data_Base");
    q.addLine("select CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA");
    q.addLine("from NORVA_FIS.EMPRESA order by CODIGO_EMPRESA");
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{ "CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA" }));
    EXPECT_EQ(q.fieldByName("razao_social").type(), ValueType::Text);
    QStringList seen;
    // Codes are 1, 2 and 3, so each look-ahead row's code is the current one plus one; on the last
    // row hasNext is false and peek is not called.
    while (!q.eof()) {
        seen << q.value("RAZAO_SOCIAL").asText();
        EXPECT_TRUE(q.fieldByName("nome_fantasia").isNull());
        if (q.hasNext()) {
            EXPECT_EQ(q.peek("codigo_empresa").asInteger(), q.value(0).asInteger() + 1);
        }
        q.next();
    }
    EXPECT_EQ(seen, (QStringList{ "Um S.A.", "Dois ME", "Três Ltda" }));
    // After the walk has passed the last row, value still reads that row, code 3.
    EXPECT_EQ(q.value(0).asInteger(), 3);

    // Reopening restarts the result; fetchAll indexes rows and columns from 0, so row 1, column 1
    // is Dois ME, the second row by code.
    q.open();
    const RowSet grid = q.fetchAll();
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.value(1, 1), Value::text("Dois ME"));
    EXPECT_EQ(grid.column(2).name, "NOME_FANTASIA");
}

TEST_F(EmbeddedTest, AdopterSharesOwnersSessionAndReleaseKeepsItOpen)
{
    Database host("Host", "EMBEDDED");
    host.setParams(logon());
    Query setCompany("Host");
    // This first statement on Host logs it on by itself, which is why its state is SelfConnected.
    setCompany.setText("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;");
    setCompany.param("empresa").setFloat(7);
    setCompany.execSQL();
    ASSERT_EQ(host.state(), Database::State::SelfConnected);

    // The hand-over table is private to a connection: the adopter sees the owner's rows.
    Query handOver("Host");
    handOver.setText("insert into norva.norva_session (name, c_value, n_value) values (:n, :c, 1)");
    handOver.param("n").setText("*BDE*LANGUAGE");
    handOver.param("c").setText("2");
    handOver.execSQL();

    // The adopter is named Data_Base, and the later queries reach it as data_base and Data_Base.
    Database module("Data_Base", "ORACLE");
    module.setParams(QStringList{ "SERVER NAME=nowhere" }); // never used: adopting does not log on
    module.adopt(host.handle());
    Query company("data_base");
    company.setText("select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual");
    company.open();
    // Company 7 was set on Host's session, so reading it through the adopter shows that both use
    // that one session.
    EXPECT_EQ(company.value("EMPRESA").asInteger(), 7);
    Query rows("Data_Base");
    rows.setText("select * from norva.norva_session where name like '*BDE*%' order by n_value");
    rows.open();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.value("C_VALUE").asText(), "2");

    // release closes the adopter's open queries but keeps Host's connection; the company, now set
    // to 8, is then read through Host.
    module.release();
    EXPECT_FALSE(company.isOpen());
    EXPECT_FALSE(rows.isOpen());
    setCompany.param("empresa").setFloat(8);
    setCompany.execSQL();
    company.setDatabaseName("Host");
    company.open();
    EXPECT_EQ(company.value(0).asInteger(), 8) << "the owner's connection survives the release";

    // Adopting again and then closing the adopter also leaves Host's connection and its session
    // state in place.
    module.adopt(host.handle());
    module.close();
    company.open();
    EXPECT_EQ(company.value(0).asInteger(), 8) << "and survives the adopter's close";
}

TEST_F(EmbeddedTest, SelfConnectionRunsAfterConnectStepsWithRoleAndCompany)
{
    Database db("Data_Base", "ORACLE");
    // A second line, DEFAULT COMPANY=5, comes after the one that logon() already gives.
    db.setParams(logon() << "RolePassword=" + kRolePassword << "DEFAULT COMPANY=5");
    // Runs after the first logon, before the query's own statement: the role, then the session
    // settings, then the company taken from the params.
    db.setAfterConnect([](Database &d) {
        Query step(d.name());
        step.setText("SET ROLE NORVA_USER IDENTIFIED BY " + d.params().value("RolePassword"));
        step.execSQL();
        step.setText("BEGIN NORVA.SET_NLS_PARAMETERS; END;");
        step.execSQL();
        step.setText("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;");
        // value returns the first matching line, 1, which the query below checks; the fallback 1
        // applies only when no line names a company.
        step.param("empresa").setFloat(d.params().value("DEFAULT COMPANY", "1").toDouble());
        step.execSQL();
    });
    Query q("Data_Base");
    q.setText("select NORVA.PKG_NORVA.Get_Empresa EMPRESA, user \"USER\" from dual");
    q.open();
    EXPECT_EQ(q.value("empresa").asInteger(), 1) << "the first DEFAULT COMPANY line wins";
    EXPECT_EQ(q.value("user").asText(), kUser);
}

TEST_F(EmbeddedTest, WrongRolePasswordInAfterConnectLeavesConnectionOpenAndHidesPassword)
{
    const QString wrong = QStringLiteral("WRONGROLEPASSWORD000000000000");
    Database db("Data_Base", "ORACLE");
    db.setParams(logon() << "RolePassword=" + wrong);
    db.setAfterConnect([](Database &d) {
        Query step(d.name());
        step.setText("SET ROLE NORVA_USER IDENTIFIED BY " + d.params().value("RolePassword"));
        step.execSQL();
    });
    Query q("Data_Base");
    q.setText("select 1 \"UM\" from dual");
    try {
        // The failing SET ROLE surfaces from open as the server's error, without the password that
        // was spliced into the statement.
        q.open();
        FAIL() << "a wrong role password must fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith("ORA-")) << e.what();
        EXPECT_FALSE(e.message().contains(wrong)) << e.what();
    }
    // The query stays closed, but the logon itself succeeded, so the connection stays open.
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(db.state(), Database::State::SelfConnected);
    // With the step cleared, the same connection runs the query.
    db.setAfterConnect({});
    q.open();
    EXPECT_EQ(q.value("um").asInteger(), 1);
}

TEST_F(EmbeddedTest, LogonAndStatementFailuresCarryServerTextOnly)
{
    Database db("Data_Base", "ORACLE");
    const QString wrong = QStringLiteral("NotThePassword9");
    db.setParams(logon(wrong));
    try {
        // The logon error carries the server's code, ORA-01017 here, and not the password that was
        // sent.
        db.open();
        FAIL() << "a wrong password must fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith("ORA-01017")) << e.what();
        EXPECT_FALSE(e.message().contains(wrong));
    }
    // A failed logon leaves the database Closed rather than half-open.
    EXPECT_EQ(db.state(), Database::State::Closed);

    // With correct params, the query's open logs on by itself, and the missing table then fails.
    db.setParams(logon());
    Query q("Data_Base");
    q.setText("select nada from NORVA.TABELA_QUE_NAO_EXISTE where x = :x");
    q.param("x").setText("valor");
    try {
        q.open();
        FAIL() << "a missing table must fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith("ORA-00942")) << e.what();
        // The message keeps the server's code but not the table name from the statement.
        EXPECT_FALSE(e.message().contains("TABELA_QUE_NAO_EXISTE")) << e.what();
    }
    EXPECT_FALSE(q.isOpen());
    // The failed query is not left counted among the database's open data sets.
    EXPECT_EQ(db.dataSetCount(), 0);
}

} // namespace

// The module's statements that a PostgreSQL server with orafce takes as the module writes them,
// run through the access layer and the ODBC driver on the test suite's private server
// (postgres-server.sh, with the ERP's schemas and sample rows of postgres/erp-schema.sql), and
// the statements it does not take, which fail with the server's own message.
//
// Every statement comes from the module's code: its routines run as they run in the plug-in,
// on the connection "Data_Base" reached through the driver "ORACLE", which chooses ODBC by the
// connection string in "SERVER NAME". None is rewritten for PostgreSQL; the README lists which
// of them the server takes and why the others fail.
#include "module/U_Datamodule_Library.h"
#include "module/U_NORVA.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/odbc/OdbcDriver.h"
#include "report/RelatorioQueries.h"
#include "report/RelatorioServico.h"
#include "report/U_RelOrdensCompraPrevisaoEntrega.h"
#include "support/QtTestSupport.h"
#include "support/RecordingDialogs.h"

#include <QTemporaryDir>

#include "support/PostgresServerFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using norva::db::Database;
using norva::db::DatabaseError;
using norva::db::Query;
using norva::db::Value;

namespace {

const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::test::QtApplicationEnvironment);

// A value as the expectations write it: null as "<null>", anything else as its text.
QString shown(const Value &value)
{
    return value.isNull() ? QStringLiteral("<null>") : value.asText();
}

using Rows = std::vector<QStringList>;

// The rows of an open query, each as the texts of its values.
Rows rowsOf(Query &query)
{
    Rows rows;
    for (; !query.eof(); query.next()) {
        QStringList row;
        for (int c = 0; c < query.fieldCount(); ++c)
            row << shown(query.value(c));
        rows.push_back(row);
    }
    return rows;
}

// The server the test suite started, named by NORVA_TEST_POSTGRES: the parameter lines that log
// on to it and its user name.
struct TestServer
{
    QStringList logon;
    QString user;
};

TestServer testServer()
{
    const norva::test::PostgresServerFolder server =
            norva::test::PostgresServerFolder::ofTestSuite();
    if (const QString problem = server.problem(); !problem.isEmpty()) {
        ADD_FAILURE() << problem.toStdString();
        return {};
    }
    return { server.logonLines(), server.user };
}

void registerDrivers()
{
    if (!norva::db::Session::instance().hasDriver(QStringLiteral("ODBC")))
        norva::db::odbc::registerOdbcDriver();
}

class ModuleStatementsOnPostgres : public ::testing::Test
{
protected:
    // The module's connection "Data_Base", through the driver "ORACLE", logged on to the server.
    static void SetUpTestSuite()
    {
        server = new TestServer(testServer());
        if (server->logon.isEmpty())
            return;
        registerDrivers();
        database = new Database(QString::fromLatin1(norva::module::kDatabaseName),
                                QStringLiteral("ORACLE"));
        database->setParams(server->logon);
        database->open();
    }

    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
        delete server;
        server = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(database && database->isConnected()); }

    static Database *database;
    static TestServer *server;
};

Database *ModuleStatementsOnPostgres::database = nullptr;
TestServer *ModuleStatementsOnPostgres::server = nullptr;

// The report's company list: the companies the user may see (norva.permissao_empresa), and the
// entry for all of them, under the column titles the form reads.
TEST_F(ModuleStatementsOnPostgres, CompanyListOfTheReportForm)
{
    norva::report::RelatorioQueries queries(database->name());
    queries.Q_Empresa.open();
    EXPECT_EQ(queries.Q_Empresa.fieldNames(),
              QStringList({ QStringLiteral("Empresa"), QStringLiteral("Razão Social") }));
    const Rows expected{ { QStringLiteral("0"), QStringLiteral("0 - <Todas>") },
                         { QStringLiteral("1"), QStringLiteral("1 - Indústria Ação Ltda") },
                         { QStringLiteral("2"), QStringLiteral("2 - Comércio Dois S.A.") } };
    EXPECT_EQ(rowsOf(queries.Q_Empresa), expected);
}

// The server routines of U_NORVA that the server takes: the company's name, the user.
TEST_F(ModuleStatementsOnPostgres, CompanyNameAndUserOfTheSession)
{
    struct Case
    {
        double empresa;
        QString nome;
    };
    const Case cases[] = {
        { 1, QStringLiteral("INDÚSTRIA AÇÃO LTDA") },
        { 2, QStringLiteral("COMÉRCIO DOIS S.A.") },
        // Hidden from the report's list, but the name routine does not ask.
        { 3, QStringLiteral("EMPRESA OCULTA") },
        { 9, QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(norva::module::NomeEmpresa(c.empresa), c.nome) << "company " << c.empresa;

    EXPECT_EQ(norva::module::UsuarioAtual(), server->user);
}

// The names of the request's codes in the report's heading (BuscaValor through the report
// service): the key is bound as text and compared with numeric and text columns.
TEST_F(ModuleStatementsOnPostgres, NamesOfTheRequestsCodes)
{
    using norva::report::RelatorioServico;
    struct Case
    {
        const char *what;
        std::function<QString()> name;
        QString expected;
    };
    const Case cases[] = {
        { "supplier 10", [] { return RelatorioServico::nomeFornecedor(10); },
          QStringLiteral("Fornecedor Dez") },
        { "supplier 99", [] { return RelatorioServico::nomeFornecedor(99); }, QString() },
        { "material 2000", [] { return RelatorioServico::nomeMaterial(2000); },
          QStringLiteral("Chapa") },
        { "family 200", [] { return RelatorioServico::nomeFamilia(200); },
          QStringLiteral("Família Duzentos") },
        // The buyer field holds capitals; the statement compares UPPER(username).
        { "buyer COMPRADOR",
          [] { return RelatorioServico::nomeComprador(QStringLiteral("COMPRADOR")); },
          QStringLiteral("Comprador Um") },
        { "buyer comprador",
          [] { return RelatorioServico::nomeComprador(QStringLiteral("comprador")); }, QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.name(), c.expected) << c.what;
}

// The statements of the report form's lookups, as the lookup dialog receives them: titles in
// double quotes keep their case and accents; the material lookup narrowed by a family.
TEST_F(ModuleStatementsOnPostgres, StatementsOfTheReportFormsLookups)
{
    using Form = norva::report::TF_RelOrdensCompraPrevisaoEntrega;
    struct Case
    {
        const char *what;
        QString statement;
        QStringList columns;
        Rows rows; // in ascending order of their texts: the statements have no ORDER BY
    };
    const Case cases[] = {
        { "suppliers",
          Form::sqlFornecedor(),
          { QStringLiteral("Nome"), QStringLiteral("Código"), QStringLiteral("Nome Fantasia"),
            QStringLiteral("CNPJ") },
          { { QStringLiteral("Fornecedor Dez"), QStringLiteral("10"), QStringLiteral("Dez"),
              QStringLiteral("10.000.000/0001-10") },
            { QStringLiteral("Fornecedor Vinte"), QStringLiteral("20"), QStringLiteral("<null>"),
              QStringLiteral("<null>") } } },
        { "families",
          Form::sqlFamilia(),
          { QStringLiteral("Código"), QStringLiteral("Família") },
          { { QStringLiteral("100"), QStringLiteral("Família Cem") },
            { QStringLiteral("200"), QStringLiteral("Família Duzentos") } } },
        { "materials",
          Form::sqlMaterial(0),
          { QStringLiteral("Código"), QStringLiteral("Matérial") },
          { { QStringLiteral("1000"), QStringLiteral("Parafuso") },
            { QStringLiteral("1001"), QStringLiteral("Porca") },
            { QStringLiteral("2000"), QStringLiteral("Chapa") } } },
        { "materials of family 200",
          Form::sqlMaterial(200),
          { QStringLiteral("Código"), QStringLiteral("Matérial") },
          { { QStringLiteral("2000"), QStringLiteral("Chapa") } } },
        { "buyers",
          Form::sqlComprador(),
          { QStringLiteral("Nome"), QStringLiteral("Username") },
          { { QStringLiteral("Comprador Um"), QStringLiteral("comprador") } } },
    };
    for (const Case &c : cases) {
        Query query(database->name());
        query.setText(c.statement);
        query.open();
        EXPECT_EQ(query.fieldNames(), c.columns) << c.what;
        Rows rows = rowsOf(query);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

// Statements the server does not take fail as any failing statement does: a DatabaseError
// with the server's message and SQLSTATE, never the statement's text.
TEST_F(ModuleStatementsOnPostgres, StatementsTheServerDoesNotTakeFailWithItsMessage)
{
    struct Case
    {
        const char *what;
        std::function<void()> run;
        QString serverMessage;
        QString sqlState;
        QString partOfTheStatement;
    };
    const Case cases[] = {
        // SYSDATE without parentheses: orafce's is a function, oracle.sysdate().
        { "DataHoraServidor", [] { norva::module::DataHoraServidor(); },
          QStringLiteral("column \"sysdate\" does not exist"), QStringLiteral("42703"),
          QStringLiteral("FROM DUAL") },
        // A packaged function: PostgreSQL reads NORVA.PKG_NORVA.GET_EMPRESA as a column.
        { "EmpresaAtual", [] { norva::module::EmpresaAtual(); },
          QStringLiteral("missing FROM-clause entry for table \"pkg_norva\""),
          QStringLiteral("42P01"), QStringLiteral("from dual") },
        // PostgreSQL 15 wants an alias for every subquery in FROM.
        { "openSintetico",
          [] {
              norva::report::RelatorioQueries queries(database->name());
              norva::report::RelatorioRequest request;
              request.dataInicial = QDate(2024, 6, 1);
              request.dataFinal = QDate(2024, 6, 30);
              queries.openSintetico(request);
          },
          QStringLiteral("subquery in FROM must have an alias"), QStringLiteral("42601"),
          QStringLiteral("NORVA_MAT.ORDEM_COMPRA") },
    };
    for (const Case &c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << " ran on the server";
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(e.message().contains(c.serverMessage)) << c.what << ": " << e.message();
            EXPECT_EQ(e.sqlState(), c.sqlState) << c.what;
            EXPECT_FALSE(e.message().contains(c.partOfTheStatement, Qt::CaseInsensitive))
                    << c.what << ": " << e.message();
        }
    }
    // The connection stays usable after the failures.
    EXPECT_EQ(norva::module::UsuarioAtual(), server->user);
}

// The hand-over of the host's connection to the data module reads the hand-over rows (the
// server takes the SELECT) but cannot remove them: "delete norva.norva_session where ..." has no
// FROM, which PostgreSQL requires. The hand-over fails with the server's message and the rows
// stay. A suite of its own: the data module's connection takes the name "Data_Base".
TEST(HandOverOnPostgres, FailsOnTheDeleteWithoutFrom)
{
    const TestServer server = testServer();
    ASSERT_FALSE(server.logon.isEmpty());
    registerDrivers();
    QTemporaryDir settingsFolder;
    const norva::test::ScopedEnvironment settings(
            "NORVA_SETTINGS", settingsFolder.filePath(QStringLiteral("norva.conf")));
    const norva::test::ScopedRecordingDialogs dialogs;

    // The host's connection, and a hand-over row written on it as the host writes them.
    Database host(QStringLiteral("Host_Base"));
    host.setParams(server.logon);
    host.open();
    const auto run = [&host](const QString &text) {
        Query statement(host.name());
        statement.setText(text);
        statement.execSQL();
    };
    const auto countRows = [&host] {
        Query count(host.name());
        count.setText(QStringLiteral("select count(*) from norva.norva_session"));
        count.open();
        return count.value(0).asInteger();
    };
    run(QStringLiteral("delete from norva.norva_session"));
    {
        Query insert(host.name());
        insert.setText(QStringLiteral("insert into norva.norva_session (name, c_value, n_value)"
                                      " values (:name, :valor, :posicao)"));
        insert.param(QStringLiteral("name")).setText(QStringLiteral("*BDE*LANGUAGE"));
        insert.param(QStringLiteral("valor")).setText(QStringLiteral("3"));
        insert.param(QStringLiteral("posicao")).setFloat(1);
        insert.execSQL();
    }
    ASSERT_EQ(countRows(), 1);

    {
        norva::module::TDataModule_Library dm(nullptr, settingsFolder.path());
        try {
            dm.RecebeConexao(host.handle());
            ADD_FAILURE() << "the hand-over ran on the server";
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("syntax error at or near \"norva\"")))
                    << e.message();
            EXPECT_EQ(e.sqlState(), QStringLiteral("42601"));
            EXPECT_FALSE(e.message().contains(QStringLiteral("delete"), Qt::CaseInsensitive))
                    << e.message();
        }
    }
    EXPECT_EQ(countRows(), 1);
    run(QStringLiteral("delete from norva.norva_session"));
}

} // namespace

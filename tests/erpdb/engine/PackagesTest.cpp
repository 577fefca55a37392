// The server packages: company permissions, error messages for the user, the accounting
// inconsistency package, and anonymous blocks that run as one unit.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace norva::erpdb::test {
namespace {

using db::Value;

// Each test gets its own database file and a default connection to it, so rows written by one test
// never reach another.
class PackagesTest : public ::testing::Test
{
protected:
    void SetUp() override { connection = database.connect(); }

    TestDatabase database; // a fresh file per test: these tests write
    // The default connection whose results each company case checks against its norva column;
    // other users need their own connection from the same database object.
    std::shared_ptr<db::DriverConnection> connection;
};

TEST_F(PackagesTest, PermissaoEmpresaFollowsTheGrantsOfTheConnectedUser)
{
    // The company number is bound as parameter ?1, so each case can pass a different value type
    // through the same statement.
    const QString sql = QStringLiteral("select norva.permissao_empresa(?1) from dual");
    struct Case
    {
        Value company;
        const char *norva;
        const char *outro;
    };
    // Each case gives a company value and the expected answer for the default user and for OUTRO:
    // the number 1 as a real, the number 2 as an integer and "2" as text all count as granted
    // companies, while company 4 and a null get 0 for both users.
    const Case cases[] = {
        { Value::real(1.0), "1", "0" },  { Value::integer(2), "1", "0" },
        { Value::integer(3), "0", "1" }, { Value::integer(4), "0", "0" },
        { Value(), "0", "0" },           { Value::text(QStringLiteral("2")), "1", "0" },
    };
    // A second user with its own grants: only company 3 answers 1 for it, so the two columns of
    // each case differ.
    auto outro = database.connect(QStringLiteral("OUTRO"), QStringLiteral("outra-senha"));
    for (const Case &c : cases) {
        // The message after << names the company value, so a failing case can be told apart from
        // the others.
        EXPECT_EQ(rows(*connection, sql, { c.company }), QString::fromUtf8(c.norva))
                << render(c.company).toStdString();
        EXPECT_EQ(rows(*outro, sql, { c.company }), QString::fromUtf8(c.outro))
                << render(c.company).toStdString();
    }
    // As the company list of the report uses it.
    EXPECT_EQ(
            rows(*connection,
                 QStringLiteral("select codigo_empresa from norva_fis.empresa where "
                                "norva.permissao_empresa(empresa.codigo_empresa) = 1 order by 1")),
            QStringLiteral("1; 2"));
    // A grant given or taken away between two statements counts in the second: the answers a
    // statement keeps are its own.
    rows(*connection,
         QStringLiteral("insert into norva.permissao_empresa (username, "
                        "codigo_empresa) values ('NORVA', 3)"));
    // This is a delete without FROM, and the change must show in the next statement: after
    // granting 3 and removing 1, the list goes from "1; 2" to "2; 3".
    rows(*connection,
         QStringLiteral("delete norva.permissao_empresa where username = 'NORVA' "
                        "and codigo_empresa = 1"));
    EXPECT_EQ(
            rows(*connection,
                 QStringLiteral("select codigo_empresa from norva_fis.empresa where "
                                "norva.permissao_empresa(empresa.codigo_empresa) = 1 order by 1")),
            QStringLiteral("2; 3"));
}

TEST_F(PackagesTest, MensagemErroTurnsKnownCodesIntoPortugueseMessages)
{
    const QString sql =
            QStringLiteral("select norva.pkg_erro.mensagem_erro(?1) mensagem from dual");
    // The text is wrapped in single quotes because rows renders text values quoted. Every
    // technical text without a recognised code gets this message.
    const QString fallback = QStringLiteral("'Não foi possível concluir a operação. Tente "
                                            "novamente e, se o problema persistir, entre em "
                                            "contato com o suporte técnico.'");
    struct Case
    {
        QString technical;
        QString expected;
    };
    // The second case holds two known codes, and the expected message is the one for ORA-00001,
    // the code that appears first. A null input gives null, not the fallback.
    const Case cases[] = {
        { QStringLiteral("ORA-00942: table or view does not exist"),
          QStringLiteral("'Tabela ou visão inexistente, ou sem permissão de acesso. Entre em "
                         "contato com o "
                         "suporte técnico.'") },
        { QStringLiteral("Falha ao gravar.\nORA-00001: unique constraint (NORVA.PK) violated\n"
                         "ORA-01722: invalid number"),
          QStringLiteral("'Este registro já existe. Verifique os dados informados.'") },
        { QStringLiteral("ORA-01722: invalid number"),
          QStringLiteral("'Número inválido. Verifique os valores informados.'") },
        // A code is recognised only whole.
        { QStringLiteral("ORA-017220: x"), fallback },
        { QStringLiteral("Access violation at address 0040A1B2; senha=Segredo#1"), fallback },
        { QString(), QStringLiteral("null") },
    };
    for (const Case &c : cases) {
        const QString message = rows(*connection, sql, { Value::text(c.technical) });
        EXPECT_EQ(message, c.expected) << c.technical.toStdString();
        // No case may let the password in the technical text reach the user's message.
        EXPECT_FALSE(message.contains(QStringLiteral("Segredo")));
    }
    // A message of the table can be changed by the database's administrator.
    database.exec(QStringLiteral("UPDATE \"NORVA.ERRO_MENSAGEM\" SET MENSAGEM = 'Outra.' "
                                 "WHERE CODIGO_ERRO = 'ORA-01722'"));
    EXPECT_EQ(rows(*connection, sql, { Value::text(QStringLiteral("ORA-01722: invalid number")) }),
              QStringLiteral("'Outra.'"));
}

TEST_F(PackagesTest, InconsistencyPackageCopiesAndClearsTheCollectedRows)
{
    // The two rows are inserted newest first. The list below orders them by date, so the copy must
    // not depend on insert order.
    database.exec(QStringLiteral(
            "INSERT INTO \"NORVA_FIS.CTB_INCONSISTENCIA_COLETADA\" VALUES "
            "(1, '2024-05-02 00:00:00', 501, 'NF ENTRADA', '000123', 'Conta contábil não "
            "informada'),"
            "(1, '2024-05-01 00:00:00', 502, 'NF SAIDA', '000124', 'Centro de custo inativo')"));
    // substr keeps the first 11 characters of each description, for example 'Centro de c'.
    const QString list = QStringLiteral(
            "select codigo_empresa, data, chave, especie, documento, substr(i.descricao_erro, 1, "
            "11) "
            "descricao from NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO i order by data, especie");
    // A block that returns nothing renders as "(no rows)".
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL."
                                  "grava_inconsistencia;END;")),
              QStringLiteral("(no rows)"));
    // Dates render between # signs; the collected rows must come back unchanged in the copy table.
    EXPECT_EQ(rows(*connection, list),
              QStringLiteral(
                      "1 | #2024-05-01 00:00:00# | 502 | 'NF SAIDA' | '000124' | 'Centro de c'; "
                      "1 | #2024-05-02 00:00:00# | 501 | 'NF ENTRADA' | '000123' | 'Conta contá'"));
    // One block clears the collected rows and also deletes the copies.
    EXPECT_EQ(rows(*connection,
                   QStringLiteral(
                           "BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                           "DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;")),
              QStringLiteral("(no rows)"));
    // A select with no rows renders as an empty string, unlike a block.
    EXPECT_EQ(rows(*connection, list), QString());
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("select count(*) from NORVA_FIS.CTB_INCONSISTENCIA_COLETADA")),
              QStringLiteral("0"));
}

TEST_F(PackagesTest, NoCollectedRowsWritesNothing)
{
    // With nothing collected, the copy step still succeeds and must insert no rows.
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL."
                                  "grava_inconsistencia;END;")),
              QStringLiteral("(no rows)"));
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("select count(*) from NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
              QStringLiteral("0"));
}

TEST_F(PackagesTest, AFailingBlockUndoesItsEarlierSteps)
{
    database.exec(QStringLiteral(
            "INSERT INTO \"NORVA_FIS.CTB_INCONSISTENCIA_COLETADA\" (CHAVE) VALUES (7)"));
    // SET_EMPRESA and zera_inconsistencia succeed before the delete of a missing table fails. The
    // block reports only that last error.
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(1); "
                                  "NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; "
                                  "DELETE NORVA_FIS.NAO_EXISTE; END;")),
              QStringLiteral("ORA-00942: table or view does not exist"));
    // The collected row is still there, so the clear done earlier in the failed block was undone
    // along with it.
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("select count(*) from NORVA_FIS.CTB_INCONSISTENCIA_COLETADA")),
              QStringLiteral("1"));
}

TEST_F(PackagesTest, TheOnlineAccountingFailsAndKeepsWhatItCollectedThroughTheBlocksRollback)
{
    // The marker table is created directly, so the test can see whether the block's own insert
    // survives its failure.
    database.exec(QStringLiteral("CREATE TABLE \"NORVA.MARCA\" (N NUMBER)"));
    // The block's own write is undone with its failure; what the accounting collected is not.
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("BEGIN INSERT INTO NORVA.MARCA VALUES (1); "
                                  "NORVA.PKG_NORVA.SET_EMPRESA(2); "
                                  "NORVA_FIS.PKG_CONTABILIZACAO_ONLINE.contabiliza_lote; END;")),
              QStringLiteral("ORA-20100: CTB_ONLINE: lote contábil rejeitado: 3 inconsistências "
                             "encontradas"));
    // The insert made earlier in the failing block is gone.
    EXPECT_EQ(rows(*connection, QStringLiteral("select count(*) from NORVA.MARCA")),
              QStringLiteral("0"));
    // The collected rows outlived the rollback. Each carries company 2, set by SET_EMPRESA earlier
    // in the same block.
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("select codigo_empresa, chave, especie from "
                                  "NORVA_FIS.CTB_INCONSISTENCIA_COLETADA order by chave")),
              QStringLiteral(
                      "2 | 1041 | 'NF ENTRADA'; 2 | 1042 | 'NF ENTRADA'; 2 | 2210 | 'DUPLICATA'"));
    // The review's own blocks then copy them out and clear them, once.
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL."
                                  "grava_inconsistencia;END;")),
              QStringLiteral("(no rows)"));
    // All three rows the failed batch collected are copied.
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("select count(*) from NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO")),
              QStringLiteral("3"));
    EXPECT_EQ(rows(*connection,
                   QStringLiteral(
                           "BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                           "DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;")),
              QStringLiteral("(no rows)"));
    // After the clear nothing is left to copy again.
    EXPECT_EQ(rows(*connection,
                   QStringLiteral("select count(*) from NORVA_FIS.CTB_INCONSISTENCIA_COLETADA")),
              QStringLiteral("0"));
}

TEST_F(PackagesTest, TheServerClockRunsAsFarAheadAsItsOffsetSays)
{
    // Each case: the offset in seconds, and where the server clock must be against the local one.
    for (const qint64 offset : { qint64(0), qint64(3 * 3600), qint64(-10 * 3600) }) {
        // The offset is set again for each case on the same connection, so it is read when each
        // statement runs, not when the connection opens.
        qputenv("NORVA_ERPDB_CLOCK_OFFSET", QByteArray::number(offset));
        // One second of slack on each side covers the time between the two local readings and the
        // server's.
        const QDateTime before = QDateTime::currentDateTime().addSecs(offset - 1);
        const QString text = rows(*connection, QStringLiteral("select sysdate from dual"));
        const QDateTime after = QDateTime::currentDateTime().addSecs(offset + 1);
        // mid(1, 19) skips the leading # of the rendered date and keeps "yyyy-MM-dd HH:mm:ss".
        const QDateTime server =
                QDateTime::fromString(text.mid(1, 19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ASSERT_TRUE(server.isValid()) << text.toStdString();
        // The server text has whole seconds, so the lower bound drops its milliseconds as well.
        // Otherwise a server time of 12:00:05 could fail against a bound of 12:00:05.400.
        EXPECT_GE(server, before.addMSecs(-before.time().msec())) << offset;
        EXPECT_LE(server, after) << offset;
    }
    // The variable is removed so that later tests see no offset.
    qunsetenv("NORVA_ERPDB_CLOCK_OFFSET");
}

TEST_F(PackagesTest, ProceduresCheckTheirArguments)
{
    struct Case
    {
        const char *sql;
        std::vector<Value> values;
        const char *expected;
    };
    // The cases show that procedure names match in any case, that a block may hold an extra null
    // statement, and that the text "4" converts to a company while "quatro" fails with ORA-06502.
    // Calling with too few or too many arguments gives PLS-00306 with the name in upper case and
    // fully qualified.
    const Case cases[] = {
        { "BEGIN NORVA.SET_NLS_PARAMETERS; END;", {}, "(no rows)" },
        { "begin norva.set_nls_parameters; null; end;", {}, "(no rows)" },
        { "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(?1); END;",
          { Value::text(QStringLiteral("4")) },
          "(no rows)" },
        { "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(?1); END;",
          { Value::text(QStringLiteral("quatro")) },
          "ORA-06502: PL/SQL: numeric or value error" },
        { "BEGIN NORVA.PKG_NORVA.SET_EMPRESA; END;",
          {},
          "ORA-06550: PLS-00306: wrong number or types of arguments in call to "
          "'NORVA.PKG_NORVA.SET_EMPRESA'" },
        { "BEGIN NORVA.SET_NLS_PARAMETERS(1); END;",
          {},
          "ORA-06550: PLS-00306: wrong number or types of arguments in call to "
          "'NORVA.SET_NLS_PARAMETERS'" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(*connection, QString::fromUtf8(c.sql), c.values),
                  QString::fromUtf8(c.expected))
                << c.sql;
    // A null company clears the context.
    rows(*connection, QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(?1); END;"), { Value() });
    EXPECT_EQ(rows(*connection, QStringLiteral("select NORVA.PKG_NORVA.GET_EMPRESA from dual")),
              QStringLiteral("null"));
}

} // namespace
} // namespace norva::erpdb::test

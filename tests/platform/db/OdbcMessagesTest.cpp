// The ODBC driver's failure messages, from the diagnostic records drivers really write: the
// server's own text without the driver manager's and driver's "[vendor]" prefixes, an Oracle
// message from its ORA- number on, and never the statement or the password they may echo.
#include "platform/db/odbc/OdbcHandles.h"

#include <gtest/gtest.h>

namespace {

using norva::db::odbc::failureMessage;

// Every case runs with the same statement and password; only the two echo cases contain them, so
// the other six check just the prefix stripping, the joining of records and the fallback text.
TEST(OdbcMessages, TheServersTextWithoutPrefixesStatementOrPassword)
{
    const QString statement = QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY SEGREDO29");
    const QString password = QStringLiteral("Senha#Secreta1");
    // Each case holds a label for the trace, the records in the order a driver reports them, and
    // the exact message expected. In "records_repeated_once", "[A]same" and "[B]same" are the same
    // text once their bracketed prefixes go, so the result keeps it once: "same\nother".
    const struct
    {
        const char *label;
        QStringList records;
        QString expected;
    } cases[] = {
        { "oracle",
          { QStringLiteral("[unixODBC][Oracle][ODBC][Ora]ORA-00942: table or view does not "
                           "exist") },
          QStringLiteral("ORA-00942: table or view does not exist") },
        { "oracle_stack",
          { QStringLiteral("[Oracle][ODBC][Ora]ORA-20001: Empresa inválida\nORA-06512: at line "
                           "1") },
          QStringLiteral("ORA-20001: Empresa inválida\nORA-06512: at line 1") },
        { "postgres",
          { QStringLiteral("ERROR: relation \"x\" does not exist;\nError while executing the "
                           "query") },
          QStringLiteral("ERROR: relation \"x\" does not exist;\nError while executing the "
                         "query") },
        { "driver_manager",
          { QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default "
                           "driver specified") },
          QStringLiteral("Data source name not found and no default driver specified") },
        { "records_repeated_once",
          { QStringLiteral("[A]same"), QStringLiteral("[B]same"), QStringLiteral("other") },
          QStringLiteral("same\nother") },
        { "statement_echoed",
          { QStringLiteral("ERROR: syntax error in \"SET ROLE NORVA_USER IDENTIFIED BY "
                           "SEGREDO29\"") },
          QStringLiteral("ERROR: syntax error in \"(comando)\"") },
        { "password_echoed",
          { QStringLiteral("[x]FATAL: password \"Senha#Secreta1\" refused") },
          QStringLiteral("FATAL: password \"****\" refused") },
        { "nothing_said", {}, QStringLiteral("O servidor recusou o comando sem mensagem.") },
    };
    // SCOPED_TRACE adds the label to any failure report, so a failing case can be found among the
    // eight.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // An echoed statement is expected to come back as "(comando)", an echoed password as
        // "****". An empty record list is expected to give a fixed fallback sentence rather than
        // an empty string.
        EXPECT_EQ(failureMessage(c.records, statement, password), c.expected);
    }
}

} // namespace

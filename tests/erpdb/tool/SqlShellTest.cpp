// "norva-erpdb sql" run as a program against a small embedded database: typed bindings, the
// printed table, statements from standard input, credentials from norva.conf, exit statuses,
// and no password in anything it prints.
#include "support/ErpFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// SetUp passes these credentials to createErpFile. Each test gets a new database in its own
// temporary directory, unlike SessionTest's shared one.
const QString kUser = QStringLiteral("NORVA");
const QString kPassword = QStringLiteral("Shell#Senha7");
const QString kRolePassword = QStringLiteral("SHELLROLEPASSWORD0123456789AB");

struct ShellRun
{
    int status = -1;
    QString out;
    QString err;
};

class SqlShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("erp.db");
        norva::test::createErpFile(path, kUser, kPassword, kRolePassword);
    }

    // run puts "sql" before the arguments, writes input to standard input and then closes it.
    // Closing gives the program end of input, so it does not wait for more statements; with empty
    // input it gets end of input at once.
    ShellRun run(const QStringList &args, const QByteArray &input = {}) const
    {
        QProcess p;
        p.setProgram(QStringLiteral(NORVA_BINARY_DIR "/bin/norva-erpdb"));
        p.setArguments(QStringList{ "sql" } + args);
        p.start();
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        ShellRun r;
        // An abnormal exit maps to -1 so it cannot match any expected status.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // account gives the path plus explicit --user and --password, so no settings file is needed.
    QStringList account() const { return { path, "--user", kUser, "--password", kPassword }; }

    QTemporaryDir dir;
    QString path;
};

TEST_F(SqlShellTest, TypedBindingsAndAlignedTable)
{
    // Each ":name=value" binds a value by its form: 5 as an integer, 2.5 as a float, the date-time
    // text as a DATETIME, '007' in quotes as text with its zeros kept, and an empty value as null.
    // The second header line shows each type, with "?" for the null. Numbers are aligned right,
    // text left.
    const ShellRun r = run(
            account() << ":i=5"
                      << ":f=2.5"
                      << ":d=2024-01-31 10:00:00"
                      << ":t='007'"
                      << ":e="
                      << "select :i \"I\", :f \"F\", :d \"D\", :t \"Texto\", :e \"E\" from dual");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "I       | F     | D                   | Texto | E\n"
              "INTEGER | FLOAT | DATETIME            | TEXT  | ?\n"
              "--------+-------+---------------------+-------+-------\n"
              "      5 |   2.5 | 2024-01-31 10:00:00 | 007   | (null)\n"
              "(1 row)\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(SqlShellTest, StatementsFromStandardInputIncludingABlock)
{
    // A "--" line is skipped. The block up to "END;" runs as one statement and prints OK, and the
    // blank line is ignored. The select runs over two lines up to its ';', and the last statement
    // runs at end of input without a ';'. ":e" from the arguments binds inside the block.
    const QByteArray input = "-- company of the session\n"
                             "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:e); END;\n"
                             "\n"
                             "select NORVA.PKG_NORVA.Get_Empresa \"EMPRESA\"\n"
                             "  from dual;\n"
                             "select 'a' \"X\" from dual union all select 'b' from dual\n";
    const ShellRun r = run(account() << ":e=4", input);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "OK\n"
              "EMPRESA\n"
              "INTEGER\n"
              "-------\n"
              "      4\n"
              "(1 row)\n"
              "X\n"
              "TEXT\n"
              "----\n"
              "a\n"
              "b\n"
              "(2 rows)\n");
}

TEST_F(SqlShellTest, CredentialsAndCompanyFromSettingsFile)
{
    QFile settings(dir.filePath("norva.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The test restricts the file to owner read and write before writing the credentials into it.
    ASSERT_TRUE(settings.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    settings.write(("SERVER NAME=" + path + "\nUSER NAME=" + kUser + "\nPASSWORD=" + kPassword
                    + "\nRolePassword=" + kRolePassword + "\nDEFAULT COMPANY=3\n")
                           .toUtf8());
    settings.close();

    const ShellRun r =
            run({ path, "select NORVA.PKG_NORVA.Get_Empresa \"E\", user \"U\" from dual" });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("      3 | NORVA\n")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(kPassword));
    EXPECT_FALSE(r.out.contains(kRolePassword));
}

TEST_F(SqlShellTest, FailuresGoToStandardErrorWithoutPasswords)
{
    struct Case
    {
        const char *label;
        QStringList args;
        int status;
        const char *errorStart;
    };
    const QString wrong = QStringLiteral("Errada#Senha9");
    // Failures of the database or of the logon exit with 1, and misused arguments with 2. A path
    // with neither a settings file nor --user also fails with 1. Every message starts with
    // "norva-erpdb sql: ".
    const Case cases[] = {
        { "missing_table", QStringList(account()) << "select x from NORVA.NADA", 1,
          "norva-erpdb sql: ORA-00942" },
        { "wrong_password",
          { path, "--user", kUser, "--password", wrong, "select 1 from dual" },
          1,
          "norva-erpdb sql: ORA-01017" },
        { "unknown_binding",
          QStringList(account()) << ":nada=1"
                                 << "select 1 from dual",
          1, "norva-erpdb sql: Parameter 'nada' not found" },
        { "no_settings_file", { path, "select 1 from dual" }, 1, "norva-erpdb sql: " },
        { "user_without_password",
          { path, "--user", kUser, "select 1 from dual" },
          2,
          "norva-erpdb sql: give --user and --password together" },
        { "no_path", {}, 2, "norva-erpdb sql: PATH is missing" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const ShellRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.startsWith(c.errorStart)) << r.err.toStdString();
        EXPECT_EQ(r.out, "");
        // Neither the right password nor the wrong one may appear in either stream, whatever the
        // failure.
        for (const QString &secret : { kPassword, wrong }) {
            EXPECT_FALSE(r.err.contains(secret));
            EXPECT_FALSE(r.out.contains(secret));
        }
    }
}

TEST_F(SqlShellTest, StopsAtTheFirstFailingStatement)
{
    // The first table is printed, the failing second statement ends the run, and the third is
    // never executed.
    const ShellRun r = run(account(),
                           "select 1 \"A\" from dual;\nselect x from NORVA.NADA;\n"
                           "select 2 \"B\" from dual;\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("A\n"));
    EXPECT_FALSE(r.out.contains("B\n"));
    EXPECT_TRUE(r.err.contains("ORA-00942"));
}

} // namespace

// The norva-erpdb command line: usage on wrong arguments, what create prints (never a
// password), logging on with the settings it writes, and its refusal of an existing path.
#include "platform/db/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A status of -1 means the program did not finish within the wait or did not exit normally; out
// and err then stay empty.
struct ToolRun
{
    int status = -1;
    QString out;
    QString err;
};

// NORVA_ERPDB_TOOL must be a string-literal macro, because it is passed to QStringLiteral.
ToolRun runTool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(NORVA_ERPDB_TOOL), args);
    ToolRun run;
    // The wait is 120000 ms. On timeout the run is returned with status -1 and no output.
    if (!process.waitForFinished(120000))
        return run;
    // An abnormal exit maps to -1, so a crash cannot pass as exit code 0.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

TEST(ErpdbTool, WrongArgumentsPrintUsage)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("erp.db"));
    struct Case
    {
        const char *name;
        QStringList args;
        const char *message; // part of standard error
    };
    // Every case must exit with status 2, put its message on standard error and leave standard
    // output empty. The check after the loop confirms that none of them created erp.db, even the
    // ones whose path was valid.
    const Case cases[] = {
        { "no arguments", {}, "usage: norva-erpdb" },
        { "unknown command", { QStringLiteral("drop") }, "usage: norva-erpdb" },
        { "create without path", { QStringLiteral("create") }, "usage: norva-erpdb" },
        { "two paths", { QStringLiteral("create"), path, path }, "usage: norva-erpdb" },
        { "unknown option",
          { QStringLiteral("create"), path, QStringLiteral("--size"), QStringLiteral("3") },
          "unknown option --size" },
        { "option without value",
          { QStringLiteral("create"), path, QStringLiteral("--orders") },
          "--orders needs a value" },
        { "orders not a number",
          { QStringLiteral("create"), path, QStringLiteral("--orders"), QStringLiteral("many") },
          "positive whole number" },
        { "zero items",
          { QStringLiteral("create"), path, QStringLiteral("--items"), QStringLiteral("0") },
          "positive whole number" },
        { "bad date",
          { QStringLiteral("create"), path, QStringLiteral("--date"),
            QStringLiteral("10/03/2026") },
          "YYYY-MM-DD" },
        { "both sizes",
          { QStringLiteral("create"), path, QStringLiteral("--orders"), QStringLiteral("100"),
            QStringLiteral("--items"), QStringLiteral("1000") },
          "not both" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ErpdbTool, CreatePrintsWhatItMadeButNoPassword)
{
    QTemporaryDir dir;
    // The directory "demo" does not exist yet; the successful create shows it is made along the
    // way.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("demo/erp.db"));
    const ToolRun run =
            runTool({ QStringLiteral("create"), path, QStringLiteral("--orders"),
                      QStringLiteral("200"), QStringLiteral("--seed"), QStringLiteral("3"),
                      QStringLiteral("--date"), QStringLiteral("2026-03-10") });
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // The settings file's path is derived from the database path by settingsPathFor.
    const QString settings = norva::db::settingsPathFor(path);
    for (const QString &expected :
         { path, settings, QStringLiteral("200 purchase orders"), QStringLiteral("4 companies"),
           QStringLiteral("2026-03-10"), QStringLiteral("seed 3") })
        EXPECT_TRUE(run.out.contains(expected)) << expected.toStdString() << "\n"
                                                << run.out.toStdString();

    const QStringList lines = norva::db::readSettings(settings);
    // Each password is read back from the settings file and must not be empty, because an empty
    // string is contained in any output and would make the check below fail for no reason.
    for (const char *name : { "PASSWORD", "RolePassword" }) {
        const QString secret = norva::db::settingValue(lines, QString::fromLatin1(name));
        ASSERT_FALSE(secret.isEmpty()) << name;
        EXPECT_FALSE(run.out.contains(secret)) << name;
    }

    // The settings file written by create is what the sql command logs on with.
    const ToolRun user = runTool(
            { QStringLiteral("sql"), path, QStringLiteral("select user \"USER\" from dual") });
    // Given only the path, the sql command logs on with the settings file that create wrote and
    // reports the account NORVA_DEMO.
    EXPECT_EQ(user.status, 0) << user.err.toStdString();
    EXPECT_TRUE(user.out.contains(QStringLiteral("NORVA_DEMO"))) << user.out.toStdString();

    // The same path again: refused with a message, the database left as it was.
    QFile database(path);
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    const QByteArray before = database.readAll();
    database.close();
    const ToolRun again = runTool({ QStringLiteral("create"), path });
    // Exit status 1, not 2, marks a refused operation as opposed to bad arguments. The bytes read
    // before and after are compared to prove the file was not touched.
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("exists already"))) << again.err.toStdString();
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_EQ(database.readAll(), before);
}

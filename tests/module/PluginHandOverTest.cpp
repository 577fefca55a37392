// The hand-over of the host's connection into the loaded plug-in and back, on both drivers: the
// embedded database file and a server over ODBC (the private PostgreSQL server of the test
// suite). The host opens its connection through the driver "ORACLE", which chooses by the server
// name, writes the hand-over rows, and gives the plug-in its process-wide handle in DBSync.
#include "LoadedPlugin.h"
#include "support/ModuleTestSupport.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/odbc/OdbcDriver.h"
#include "support/PostgresServerFolder.h"
#include "support/RecordingDialogs.h"

#include <gtest/gtest.h>

using namespace norva::module::test;
using norva::db::Database;
using norva::db::DatabaseError;
using norva::db::Query;
using norva::db::Session;

namespace {

const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

class PluginHandOver : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        if (!Session::instance().hasDriver(QStringLiteral("ODBC")))
            norva::db::odbc::registerOdbcDriver();
        if (onServer()) {
            const auto server = norva::test::PostgresServerFolder::ofTestSuite();
            ASSERT_TRUE(server.problem().isEmpty()) << server.problem().toStdString();
            host.setParams(server.logonLines());
        } else {
            host.setParams(erp.logonLines());
        }
        host.open();
        run(QStringLiteral("delete from norva.norva_session"));
    }

    bool onServer() const { return QLatin1String(GetParam()) == QLatin1String("odbc"); }

    // Statements of the host on its own connection.
    void run(const QString &text, const std::vector<std::pair<QString, QString>> &values = {})
    {
        Query q(QStringLiteral("Host_Base"));
        q.setText(text);
        for (const auto &[name, value] : values)
            q.param(name).setText(value);
        q.execSQL();
    }

    // The host writes a hand-over row as the ERP's main program does.
    void writeParameter(const QString &name, const QString &value, int position)
    {
        run(QStringLiteral("insert into norva.norva_session (name, c_value, n_value)"
                           " values (:name, :c_value, :n_value)"),
            { { QStringLiteral("name"), QStringLiteral("*BDE*") + name },
              { QStringLiteral("c_value"), value },
              { QStringLiteral("n_value"), QString::number(position) } });
    }

    int sessionRowCount()
    {
        Query q(QStringLiteral("Host_Base"));
        q.setText(QStringLiteral("select count(*) from norva.norva_session"));
        q.open();
        return int(q.value(0).asInteger());
    }

    TestErp erp;
    norva::test::ScopedRecordingDialogs dialogs;
    ScopedEnvironment settingsPath{ "NORVA_SETTINGS",
                                    erp.folder() + QStringLiteral("/norva.conf") };
    Database host{ QStringLiteral("Host_Base") };
};

TEST_P(PluginHandOver, TheHostsConnectionGoesIntoThePluginAndBack)
{
    writeParameter(QStringLiteral("LANGUAGE"), QStringLiteral("2"), 1);
    writeParameter(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"), 2);
    LoadedPlugin plugin;
    QString failure;
    try {
        plugin.dbSync(nullptr, host.handle(), nullptr);
    } catch (const DatabaseError &error) {
        failure = error.message();
    }

    // The plug-in runs on the host's connection, named by its handle, in either case.
    Database *dataBase = Session::instance().findDatabase(QStringLiteral("Data_Base"));
    ASSERT_NE(dataBase, nullptr);
    EXPECT_EQ(dataBase->state(), Database::State::Adopted);
    EXPECT_EQ(dataBase->handle(), host.handle());
    if (onServer()) {
        // The plug-in read the rows through the host's connection; the statement that removes
        // them is Oracle's "delete <table> where", which PostgreSQL does not take as written.
        EXPECT_TRUE(failure.contains(QStringLiteral("syntax error"))) << failure.toStdString();
        EXPECT_FALSE(failure.contains(QStringLiteral("*BDE*"))) << "no statement text";
        EXPECT_EQ(sessionRowCount(), 2);
    } else {
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(dataBase->params().value(QStringLiteral("LANGUAGE")), QStringLiteral("2"));
        EXPECT_EQ(sessionRowCount(), 0) << "the plug-in took its rows";
    }

    plugin.libExit();
    plugin.unload();
    // Back: the host's connection is open and its own after the plug-in has gone.
    EXPECT_TRUE(Session::instance().hasConnection(host.handle()));
    EXPECT_EQ(host.state(), Database::State::SelfConnected);
    writeParameter(QStringLiteral("LANGUAGE"), QStringLiteral("1"), 3);
    EXPECT_EQ(sessionRowCount(), onServer() ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, PluginHandOver, ::testing::Values("embedded", "odbc"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace

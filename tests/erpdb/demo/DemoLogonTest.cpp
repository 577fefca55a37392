// A created demo database as the embedded driver sees it: the settings file logs on, its role
// password enables NORVA_USER, the grants and the logos answer the module's own statements.
#include "erpdb/demo/DemoDatabase.h"
#include "erpdb/engine/EmbeddedDriver.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SettingsFile.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace norva::erpdb;
using norva::db::DatabaseError;
using norva::db::DriverConnection;
using norva::db::Value;

namespace {

// One demo database for the suite: every case reads it through connections of its own, whose
// session state (role, company) ends with them.
class DemoLogon : public ::testing::Test
{
protected:
    // Builds one demo database for the whole suite. The fixed order count and reference date let
    // the cases compare against known values, such as the ORDEM_COMPRA row count checked against
    // m_summary.orders.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        DemoOptions options;
        options.orders = 200;
        options.referenceDate = QDate(2026, 3, 10);
        s_summary = new DemoSummary(createDemoDatabase(
                QDir(s_dir->path()).filePath(QStringLiteral("erp.db")), options));
        s_settings = new QStringList(norva::db::readSettings(s_summary->settingsPath));
    }
    static void TearDownTestSuite()
    {
        // std::exchange deletes each object and leaves its pointer null, in reverse order of
        // creation, so the temporary directory is removed last.
        delete std::exchange(s_settings, nullptr);
        delete std::exchange(s_summary, nullptr);
        delete std::exchange(s_dir, nullptr);
    }

    void SetUp() override
    {
        // If SetUpTestSuite threw, s_summary is still null and every case stops here instead of
        // dereferencing it.
        ASSERT_NE(s_summary, nullptr);
        // Each case gets its own copies of the summary and settings lines, so a case can edit them
        // without affecting the others.
        m_summary = *s_summary;
        m_settings = *s_settings;
    }

    // Every call opens a new connection from a fresh embedded driver, so a role or company set in
    // one case never reaches the next.
    std::shared_ptr<DriverConnection> connect(const QStringList &lines)
    {
        return makeEmbeddedDriver()->connect(lines);
    }

    // The first column of the first row, or null when there is no row.
    static Value first(DriverConnection &connection, const QString &sql,
                       const std::vector<Value> &values = {})
    {
        // A null cursor and a cursor with no row both give a null Value, which callers test with
        // isNull.
        auto cursor = connection.execute(sql, values);
        if (!cursor || !cursor->next())
            return Value();
        return cursor->value(0);
    }

    static QTemporaryDir *s_dir;
    static DemoSummary *s_summary;
    static QStringList *s_settings;
    DemoSummary m_summary;
    QStringList m_settings;
};

QTemporaryDir *DemoLogon::s_dir = nullptr;
DemoSummary *DemoLogon::s_summary = nullptr;
QStringList *DemoLogon::s_settings = nullptr;

} // namespace

TEST_F(DemoLogon, SettingsFileLogsOnAsTheDemoUser)
{
    auto connection = connect(m_settings);
    EXPECT_EQ(first(*connection, QStringLiteral("select user \"USER\" from dual")).asText(),
              QStringLiteral("NORVA_DEMO"));
    EXPECT_EQ(first(*connection, QStringLiteral("select count(*) from NORVA_MAT.ORDEM_COMPRA"))
                      .asInteger(),
              m_summary.orders);

    // Only lines starting with PASSWORD= match the case-sensitive pattern, so RolePassword and
    // every other setting stay as they are and the refusal comes from the password alone.
    QStringList wrong = m_settings;
    wrong.replaceInStrings(QRegularExpression(QStringLiteral("^PASSWORD=.*")),
                           QStringLiteral("PASSWORD=WRONG"));
    EXPECT_THROW(connect(wrong), DatabaseError);
}

TEST_F(DemoLogon, RolePasswordEnablesTheRole)
{
    auto connection = connect(m_settings);
    const QString rolePassword =
            norva::db::settingValue(m_settings, QStringLiteral("RolePassword"));
    EXPECT_NO_THROW(connection->execute(
            QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ") + rolePassword, {}));
    // A role password other than the one in the settings file must be refused with a
    // DatabaseError.
    EXPECT_THROW(connection->execute(QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY X"
                                                    "0000000000000000000000000000"),
                                     {}),
                 DatabaseError);
}

TEST_F(DemoLogon, GrantsAndLogosAnswerTheModuleStatements)
{
    auto connection = connect(m_settings);
    struct Case
    {
        int company;
        bool granted;
        bool logo;
    };
    // Company 3 is granted but has no logo, and company 4 has a logo but no grant. Finding company
    // 4's logo shows that reading a logo after SET_EMPRESA does not depend on the grant.
    const Case cases[] = {
        { 1, true, true }, { 2, true, true }, { 3, true, false }, { 4, false, true }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.company);
        EXPECT_EQ(first(*connection, QStringLiteral("select norva.permissao_empresa(?1) from dual"),
                        { Value::real(c.company) })
                          .asInteger(),
                  c.granted ? 1 : 0);
        // SET_EMPRESA sets the session company that GET_EMPRESA returns in the next query, so this
        // call must come before the logo is read.
        connection->execute(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(?1); END;"),
                            { Value::real(c.company) });
        const Value logo =
                first(*connection,
                      QStringLiteral("SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA\n"
                                     " WHERE CODIGO_EMPRESA = NORVA.PKG_NORVA.GET_EMPRESA"));
        EXPECT_EQ(!logo.isNull(), c.logo);
        if (!logo.isNull()) {
            QByteArray bytes = logo.asBlob();
            // A stored logo is either a plain BMP or carries the 8-byte header, so any blob not
            // starting with "BM" is decoded after skipping that header.
            if (!bytes.startsWith("BM"))
                bytes = bytes.mid(8); // the 8-byte header
            EXPECT_FALSE(QImage::fromData(bytes, "BMP").isNull());
        }
    }
}

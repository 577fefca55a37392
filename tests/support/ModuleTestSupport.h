// Fixtures shared by the tests on the embedded ERP database: a small database made for the
// test, the host's own connection with the hand-over rows it writes, a settings file, an
// environment variable set for one test, and a driver that wraps the embedded one to record
// statements or fail chosen ones. The QApplication that a host program would have is in
// support/QtTestSupport.h. Link norva_test_erp, whose main registers the embedded driver.
#pragma once

#include "support/QtTestSupport.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

struct sqlite3;

namespace norva::erpdb {
class RawDatabase;
}

namespace norva::module::test {

using norva::test::QtApplicationEnvironment;
using norva::test::ScopedEnvironment;

inline const QString kUser = QStringLiteral("TESTE");
inline const QString kPassword = QStringLiteral("senha-de-teste");
// 29 upper-case letters and digits, as the role password must be.
inline const QString kRolePassword = QStringLiteral("ROLEPASSWORD0123456789ABCDEFG");

// An ERP database file in a temporary folder: the schema, the account TESTE, the role
// NORVA_USER, companies 1 "Empresa Um" and 2 "ação ótica ltda" (both visible to TESTE) and 3
// "Empresa Três" (not visible), supplier 10, family 100, material 1000 (family 100), buyer
// COMPRADOR. Each object has a folder of its own, so tests run in parallel never share a file.
class TestErp
{
public:
    TestErp();
    ~TestErp();
    TestErp(const TestErp &) = delete;
    TestErp &operator=(const TestErp &) = delete;

    const QString &path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // Runs SQLite statements on the file directly, beside the access layer.
    void exec(const char *sql);

    // Stores value as the logo of company; a null QByteArray stores NULL.
    void setLogo(int company, const QByteArray &value);

    // The parameter lines that log on to this database as TESTE.
    QStringList logonLines() const;

    // Writes a settings file in the test's folder with the given lines and permissions.
    QString writeSettingsFile(const QStringList &lines,
                              QFile::Permissions permissions = QFile::ReadOwner
                                      | QFile::WriteOwner);

    // The settings of a self-connection to this database with the right role password.
    QStringList settingsLines(const QString &rolePassword = kRolePassword) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<norva::erpdb::RawDatabase> m_raw;
};

// The host's own connection: a Database of its own, logged on as TESTE, that writes hand-over
// rows and reads the session table through the same session the module adopts.
class HostConnection
{
public:
    HostConnection(const QString &name, const TestErp &erp,
                   const QString &driver = QStringLiteral("ORACLE"));

    norva::db::ConnectionHandle handle() const { return m_database.handle(); }
    norva::db::Database &database() { return m_database; }

    // One row of norva.norva_session, with bound values; a null value stores NULL.
    void writeRow(const QString &name, const std::optional<QString> &value, double position);
    // A hand-over row: the marker before name.
    void writeParameter(const QString &name, const std::optional<QString> &value, double position);

    // The names of the session rows, in name order.
    QStringList sessionRows();

    void setCompany(double company);

private:
    norva::db::Database m_database;
};

// A driver over the embedded one that records the statements of its connections and fails
// those whose text contains failOn, with Oracle's message for a missing table. Registered in
// the Session under a name for the life of the object.
class WrappingDriver : public norva::db::Driver
{
public:
    struct State
    {
        QStringList statements;
        QString failOn; // empty: nothing fails
    };

    static std::shared_ptr<State> install(const QString &name);

    std::shared_ptr<norva::db::DriverConnection> connect(const QStringList &lines) override;

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace norva::module::test

// Fixtures shared by the module's tests: a small embedded ERP database made for the test, the
// host's own connection with the hand-over rows it writes, a settings file, an environment
// variable set for one test, a driver that wraps the embedded one to record statements or fail
// chosen ones, and the QApplication that a host program would have.
#pragma once

#include "erpdb/engine/Provisioning.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

// Failed expectations show texts as texts, also when streamed into an assertion's message.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline std::ostream &operator<<(std::ostream &out, const QString &text)
{
    return out << text.toStdString();
}

namespace norva::module::test {

inline const QString kUser = QStringLiteral("TESTE");
inline const QString kPassword = QStringLiteral("senha-de-teste");
// 29 upper-case letters and digits, as the role password must be.
inline const QString kRolePassword = QStringLiteral("ROLEPASSWORD0123456789ABCDEFG");

// The QApplication of the host program, made once for the test program on Qt's offscreen
// platform. Register it with ::testing::AddGlobalTestEnvironment.
class QtApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
        if (!QApplication::instance())
            m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_arg0[12] = "module-test";
    char *m_argv[2] = {m_arg0, nullptr};
    std::unique_ptr<QApplication> m_app;
};

// An ERP database file in a temporary folder: the schema, the account TESTE, the role
// NORVA_USER, companies 1 "Empresa Um" and 2 "ação ótica ltda" (both visible to TESTE) and 3
// "Empresa Três" (not visible), supplier 10, family 100, material 1000 (family 100), buyer
// COMPRADOR.
class TestErp
{
public:
    TestErp()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        m_path = m_dir.filePath(QStringLiteral("erp.db"));
        norva::erpdb::RawDatabase raw = norva::erpdb::RawDatabase::create(m_path);
        m_db = raw.handle();
        // A throw-away file: no need to wait for the disk.
        exec("PRAGMA synchronous = OFF");
        norva::erpdb::installSchema(m_db);
        norva::erpdb::setUserPassword(m_db, kUser, kPassword);
        norva::erpdb::setRolePassword(m_db, QStringLiteral("NORVA_USER"), kRolePassword);
        exec("BEGIN");
        exec("INSERT INTO \"NORVA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES"
             " (1, 'Empresa Um'), (2, 'ação ótica ltda'), (3, 'Empresa Três')");
        exec("INSERT INTO \"NORVA.PERMISSAO_EMPRESA\" VALUES ('TESTE', 1), ('TESTE', 2)");
        exec("INSERT INTO \"NORVA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES"
             " (10, 'Fornecedor Dez')");
        exec("INSERT INTO \"NORVA_MAT.FAMILIA\" VALUES (100, 'Família Cem')");
        exec("INSERT INTO \"NORVA_MAT.MATERIAL\" VALUES (1000, 'Parafuso', 100)");
        exec("INSERT INTO \"NORVA_RH.FUNCIONARIO\" VALUES (1, 'Comprador Um', 'comprador')");
        exec("COMMIT");
        m_raw.emplace(std::move(raw));
    }

    const QString &path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

    // Runs SQLite statements on the file directly, beside the access layer.
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

    // Stores value as the logo of company; a null QByteArray stores NULL.
    void setLogo(int company, const QByteArray &value)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(
                m_db, "UPDATE \"NORVA_FIS.EMPRESA\" SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = ?2",
                -1, &stmt, nullptr);
        if (value.isNull())
            sqlite3_bind_null(stmt, 1);
        else
            sqlite3_bind_blob(stmt, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, company);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error("cannot store the logo");
    }

    // The parameter lines that log on to this database as TESTE.
    QStringList logonLines() const
    {
        return {QStringLiteral("SERVER NAME=") + m_path, QStringLiteral("USER NAME=") + kUser,
                QStringLiteral("PASSWORD=") + kPassword};
    }

    // Writes a settings file in the test's folder with the given lines and permissions.
    QString writeSettingsFile(const QStringList &lines,
                              QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString file = m_dir.filePath(QStringLiteral("norva.conf"));
        QFile::remove(file);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the settings file");
        out.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        out.close();
        out.setPermissions(permissions);
        return file;
    }

    // The settings of a self-connection to this database with the right role password.
    QStringList settingsLines(const QString &rolePassword = kRolePassword) const
    {
        return logonLines() << QStringLiteral("RolePassword=") + rolePassword;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3 *m_db = nullptr;
    std::optional<norva::erpdb::RawDatabase> m_raw;
};

// Sets an environment variable for the life of the guard; the earlier state comes back after.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// The host's own connection: a Database of its own, logged on as TESTE, that writes hand-over
// rows and reads the session table through the same session the module adopts.
class HostConnection
{
public:
    HostConnection(const QString &name, const TestErp &erp,
                   const QString &driver = QStringLiteral("ORACLE"))
        : m_database(name, driver)
    {
        m_database.setParams(erp.logonLines());
        m_database.open();
    }

    norva::db::ConnectionHandle handle() const { return m_database.handle(); }
    norva::db::Database &database() { return m_database; }

    // One row of norva.norva_session, with bound values; a null value stores NULL.
    void writeRow(const QString &name, const std::optional<QString> &value, double position)
    {
        norva::db::Query insert(m_database.name());
        insert.setText(QStringLiteral("insert into norva.norva_session (name, c_value, n_value)"
                                      " values (:name, :valor, :posicao)"));
        insert.param(QStringLiteral("name")).setText(name);
        if (value)
            insert.param(QStringLiteral("valor")).setText(*value);
        insert.param(QStringLiteral("posicao")).setFloat(position);
        insert.execSQL();
    }
    // A hand-over row: the marker before name.
    void writeParameter(const QString &name, const std::optional<QString> &value, double position)
    {
        writeRow(QStringLiteral("*BDE*") + name, value, position);
    }

    // The names of the session rows, in name order.
    QStringList sessionRows()
    {
        norva::db::Query rows(m_database.name());
        rows.setText(QStringLiteral("select name from norva.norva_session order by name"));
        QStringList names;
        for (rows.open(); !rows.eof(); rows.next())
            names.append(rows.value(0).asText());
        return names;
    }

    void setCompany(double company)
    {
        norva::db::Query call(m_database.name());
        call.setText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
        call.param(QStringLiteral("empresa")).setFloat(company);
        call.execSQL();
    }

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

    static std::shared_ptr<State> install(const QString &name)
    {
        auto driver = std::make_shared<WrappingDriver>();
        auto state = driver->m_state;
        norva::db::Session::instance().registerDriver(name, driver);
        return state;
    }

    std::shared_ptr<norva::db::DriverConnection> connect(const QStringList &lines) override
    {
        return std::make_shared<Connection>(
                norva::db::Session::instance().driver(QStringLiteral("EMBEDDED"))->connect(lines),
                m_state);
    }

private:
    class Connection : public norva::db::DriverConnection
    {
    public:
        Connection(std::shared_ptr<norva::db::DriverConnection> inner, std::shared_ptr<State> state)
            : m_inner(std::move(inner))
            , m_state(std::move(state))
        { }
        std::unique_ptr<norva::db::DriverCursor>
        execute(const QString &sql, const std::vector<norva::db::Value> &values) override
        {
            m_state->statements.append(sql);
            if (!m_state->failOn.isEmpty() && sql.contains(m_state->failOn, Qt::CaseInsensitive))
                throw norva::db::DatabaseError(
                        QStringLiteral("ORA-00942: table or view does not exist"));
            return m_inner->execute(sql, values);
        }

    private:
        std::shared_ptr<norva::db::DriverConnection> m_inner;
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace norva::module::test

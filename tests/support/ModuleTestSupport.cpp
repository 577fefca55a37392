/*
 * Builds the fixtures for tests on the embedded ERP database. TestErp creates a temporary
 * database, writes its sample rows in one transaction and keeps the raw file open. It also
 * produces the logon and settings lines that HostConnection and the settings file use.
 * HostConnection opens its own Database through a named Session driver and writes or reads session
 * rows with bound parameters. WrappingDriver registers itself in the Session and gives every
 * connection it makes the one State that install returns to the test.
 */
#include "support/ModuleTestSupport.h"

#include "erpdb/engine/Provisioning.h"
#include "support/ErpFile.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace norva::module::test {

TestErp::TestErp()
{
    // QTemporaryDir does not throw when it cannot make the folder; this check turns that into an
    // exception before any file is made.
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("erp.db"));
    norva::erpdb::RawDatabase raw =
            norva::test::createErpFile(m_path, kUser, kPassword, kRolePassword);
    // exec and setLogo run on this handle, which is taken from raw before raw moves into m_raw at
    // the end.
    m_db = raw.handle();
    // The sample rows go in one transaction; a failing insert throws from exec, so COMMIT never
    // runs.
    exec("BEGIN");
    exec("INSERT INTO \"NORVA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES"
         " (1, 'Empresa Um'), (2, 'ação ótica ltda'), (3, 'Empresa Três')");
    // Only companies 1 and 2 get a permission row for TESTE, which keeps company 3 hidden from
    // that account.
    exec("INSERT INTO \"NORVA.PERMISSAO_EMPRESA\" VALUES ('TESTE', 1), ('TESTE', 2)");
    exec("INSERT INTO \"NORVA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES"
         " (10, 'Fornecedor Dez')");
    exec("INSERT INTO \"NORVA_MAT.FAMILIA\" VALUES (100, 'Família Cem')");
    exec("INSERT INTO \"NORVA_MAT.MATERIAL\" VALUES (1000, 'Parafuso', 100)");
    exec("INSERT INTO \"NORVA_RH.FUNCIONARIO\" VALUES (1, 'Comprador Um', 'comprador')");
    exec("COMMIT");
    m_raw = std::make_unique<norva::erpdb::RawDatabase>(std::move(raw));
}

TestErp::~TestErp() = default;

// Runs sql through sqlite3_exec and turns a failure into std::runtime_error with SQLite's message,
// or "?" when none came; the message buffer is freed before the throw.
void TestErp::exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so value need not outlive the call; a null array
// binds NULL, while an empty non-null one binds a zero-length blob.
void TestErp::setLogo(int company, const QByteArray &value)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db,
                       "UPDATE \"NORVA_FIS.EMPRESA\" SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = ?2",
                       -1, &stmt, nullptr);
    if (value.isNull())
        sqlite3_bind_null(stmt, 1);
    else
        sqlite3_bind_blob(stmt, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, company);
    const int rc = sqlite3_step(stmt);
    // The statement is finalized before the check, so it is released on failure too; a company
    // code that matches no row still gives SQLITE_DONE and no error.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error("cannot store the logo");
}

QStringList TestErp::logonLines() const
{
    return { QStringLiteral("SERVER NAME=") + m_path, QStringLiteral("USER NAME=") + kUser,
             QStringLiteral("PASSWORD=") + kPassword };
}

// The file is always norva.conf in the test's folder; removing it first means a file left
// read-only by an earlier call is replaced instead of failing to open.
QString TestErp::writeSettingsFile(const QStringList &lines, QFile::Permissions permissions)
{
    const QString file = m_dir.filePath(QStringLiteral("norva.conf"));
    QFile::remove(file);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the settings file");
    // Lines are joined in UTF-8 and end with a newline, so the lines a and b give "a\nb\n".
    out.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    out.close();
    // Permissions are applied after the write, so a read-only file still gets its content first.
    out.setPermissions(permissions);
    return file;
}

QStringList TestErp::settingsLines(const QString &rolePassword) const
{
    // The logon lines plus RolePassword as the fourth line; another value lets a test offer a
    // wrong role password.
    return logonLines() << QStringLiteral("RolePassword=") + rolePassword;
}

// The Database opens at once under the driver name given, which may be one installed with
// WrappingDriver::install.
HostConnection::HostConnection(const QString &name, const TestErp &erp, const QString &driver)
    : m_database(name, driver)
{
    m_database.setParams(erp.logonLines());
    m_database.open();
}

void HostConnection::writeRow(const QString &name, const std::optional<QString> &value,
                              double position)
{
    norva::db::Query insert(m_database.name());
    insert.setText(QStringLiteral("insert into norva.norva_session (name, c_value, n_value)"
                                  " values (:name, :valor, :posicao)"));
    insert.param(QStringLiteral("name")).setText(name);
    // When value is empty, valor is left unbound; position always goes to n_value as a float.
    if (value)
        insert.param(QStringLiteral("valor")).setText(*value);
    insert.param(QStringLiteral("posicao")).setFloat(position);
    insert.execSQL();
}

void HostConnection::writeParameter(const QString &name, const std::optional<QString> &value,
                                    double position)
{
    // For example, the name X is stored as *BDE*X.
    writeRow(QStringLiteral("*BDE*") + name, value, position);
}

QStringList HostConnection::sessionRows()
{
    norva::db::Query rows(m_database.name());
    rows.setText(QStringLiteral("select name from norva.norva_session order by name"));
    QStringList names;
    // Reads the first column of each row until eof; an empty table gives an empty list.
    for (rows.open(); !rows.eof(); rows.next())
        names.append(rows.value(0).asText());
    return names;
}

void HostConnection::setCompany(double company)
{
    norva::db::Query call(m_database.name());
    // Calls the package procedure inside an anonymous PL/SQL block, with the company code bound as
    // a float.
    call.setText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
    call.param(QStringLiteral("empresa")).setFloat(company);
    call.execSQL();
}

namespace {

// Records each statement in the shared State before it passes it to the embedded connection.
class WrappingConnection : public norva::db::DriverConnection
{
public:
    WrappingConnection(std::shared_ptr<norva::db::DriverConnection> inner,
                       std::shared_ptr<WrappingDriver::State> state)
        : m_inner(std::move(inner)), m_state(std::move(state))
    { }
    std::unique_ptr<norva::db::DriverCursor>
    execute(const QString &sql, const std::vector<norva::db::Value> &values) override
    {
        m_state->statements.append(sql);
        // The check runs after the statement is recorded, so a failed statement still appears in
        // statements; the match ignores case, so failOn "norva_session" fails a select from
        // NORVA.NORVA_SESSION.
        if (!m_state->failOn.isEmpty() && sql.contains(m_state->failOn, Qt::CaseInsensitive))
            throw norva::db::DatabaseError(
                    QStringLiteral("ORA-00942: table or view does not exist"));
        return m_inner->execute(sql, values);
    }

private:
    std::shared_ptr<norva::db::DriverConnection> m_inner;
    std::shared_ptr<WrappingDriver::State> m_state;
};

} // namespace

// The caller, the driver and every later connection share one State, so setting failOn also
// reaches connections that are already open.
std::shared_ptr<WrappingDriver::State> WrappingDriver::install(const QString &name)
{
    auto driver = std::make_shared<WrappingDriver>();
    auto state = driver->m_state;
    norva::db::Session::instance().registerDriver(name, driver);
    return state;
}

// Each connection comes from the driver registered as EMBEDDED, so that driver must be registered
// first, as the test main does.
std::shared_ptr<norva::db::DriverConnection> WrappingDriver::connect(const QStringList &lines)
{
    return std::make_shared<WrappingConnection>(
            norva::db::Session::instance().driver(QStringLiteral("EMBEDDED"))->connect(lines),
            m_state);
}

} // namespace norva::module::test

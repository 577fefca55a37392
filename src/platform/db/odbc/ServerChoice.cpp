// Choosing the driver of a connection by its "SERVER NAME" parameter.
#include "OdbcDriver.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/ParamList.h"
#include "platform/db/Session.h"

#include <QFileInfo>

namespace norva::db::odbc {

namespace {

// Registered under "ORACLE", this driver sends each connection by its SERVER NAME either to the
// ODBC driver or to the driver that held "ORACLE" before it. Database-file servers go to that
// earlier driver.
class ChoosingDriver final : public Driver
{
public:
    ChoosingDriver(std::shared_ptr<Driver> files, std::shared_ptr<Driver> dataSources)
        : m_files(std::move(files)), m_dataSources(std::move(dataSources))
    { }

    std::shared_ptr<DriverConnection> connect(const QStringList &parameterLines) override
    {
        const QString server = ParamList(parameterLines).value(QStringLiteral("SERVER NAME"));
        // The file-or-data-source decision is made afresh for every connect call, from that call's
        // own parameter lines.
        if (serverKind(server) == ServerKind::OdbcDataSource)
            return m_dataSources->connect(parameterLines);
        // `files` is null when no "ORACLE" driver was registered before registerOdbcDriver ran.
        // Then only data-source names can connect, and a database-file server name throws here.
        if (!m_files)
            throw DatabaseError(QStringLiteral(
                    "Nenhum driver de arquivo de banco de dados está registrado neste programa."));
        return m_files->connect(parameterLines);
    }

    const std::shared_ptr<Driver> &files() const { return m_files; }

private:
    std::shared_ptr<Driver> m_files;
    std::shared_ptr<Driver> m_dataSources;
};

} // namespace

// Worked cases: "DSN=x;UID=y" has '=' and is a data source, even when it also holds a '/'. "",
// "/data/base.db" or the name of an existing file is a database file. A bare "MYDSN" that is no
// file is a data source.
ServerKind serverKind(const QString &serverName)
{
    const QString server = serverName.trimmed();
    if (server.contains(QLatin1Char('=')))
        return ServerKind::OdbcDataSource;
    if (server.isEmpty() || server.contains(QLatin1Char('/')) || QFileInfo(server).isFile())
        return ServerKind::DatabaseFile;
    return ServerKind::OdbcDataSource;
}

void registerOdbcDriver()
{
    Session &session = Session::instance();
    const std::shared_ptr<Driver> odbc = makeOdbcDriver();
    std::shared_ptr<Driver> files;
    if (session.hasDriver(QStringLiteral("ORACLE"))) {
        files = session.driver(QStringLiteral("ORACLE"));
        // A second registration finds the chooser installed by the first and unwraps it. This
        // keeps the real file driver instead of nesting one chooser inside another.
        if (const auto *choosing = dynamic_cast<const ChoosingDriver *>(files.get()))
            files = choosing->files();
    }
    // "ORACLE" must be read before it is replaced below, or the earlier file driver would be lost.
    session.registerDriver(QStringLiteral("ODBC"), odbc);
    session.registerDriver(QStringLiteral("ORACLE"), std::make_shared<ChoosingDriver>(files, odbc));
}

} // namespace norva::db::odbc

// A named connection: adopting a handle, logging on by itself, closing, and the queries that
// run on it.
#include "Database.h"

#include "DatabaseError.h"
#include "Query.h"

#include <algorithm>

namespace norva::db {

namespace {

DatabaseError openDatabaseError(const QString &name)
{
    return DatabaseError(
            QStringLiteral("Cannot perform this operation on an open database: '%1'").arg(name));
}

} // namespace

Database::Database(const QString &name, const QString &driverName)
    : m_name(name), m_driverName(driverName)
{
    if (name.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("A database needs a name"));
    Session::instance().registerDatabase(this);
}

Database::~Database()
{
    close();
    Session::instance().unregisterDatabase(this);
}

void Database::setDriverName(const QString &driverName)
{
    if (isConnected())
        throw openDatabaseError(m_name);
    m_driverName = driverName;
}

void Database::setParams(const ParamList &params)
{
    if (isConnected())
        throw openDatabaseError(m_name);
    m_params = params;
}

void Database::adopt(ConnectionHandle handle)
{
    close();
    // Throws for an unknown handle while the Database is still closed.
    Session::instance().connection(handle);
    m_handle = handle;
    m_state = State::Adopted;
}

void Database::release()
{
    if (m_state != State::Adopted)
        return;
    closeDataSets();
    m_handle = 0;
    m_state = State::Closed;
}

void Database::open()
{
    if (isConnected())
        return;
    const std::shared_ptr<Driver> driver = Session::instance().driver(m_driverName);
    std::shared_ptr<DriverConnection> connection = driver->connect(m_params.lines());
    if (!connection)
        throw DatabaseError(QStringLiteral("The driver '%1' gave no connection").arg(m_driverName));
    m_handle = Session::instance().registerConnection(connection);
    m_own = std::move(connection);
    m_state = State::SelfConnected;
    // The connection stays open whatever the callback does: its failure is the failure of the
    // statement that caused the logon, not of the logon itself.
    if (m_afterConnect)
        m_afterConnect(*this);
}

void Database::close()
{
    if (m_state == State::Closed)
        return;
    closeDataSets();
    if (m_state == State::SelfConnected) {
        Session::instance().unregisterConnection(m_handle);
        m_own.reset();
    }
    m_handle = 0;
    m_state = State::Closed;
}

void Database::closeDataSets()
{
    // Closing a query detaches it, which changes the list under the loop.
    const std::vector<Query *> queries = m_queries;
    for (Query *query : queries)
        query->databaseClosing();
    m_queries.clear();
}

std::shared_ptr<DriverConnection> Database::connection()
{
    if (m_state == State::Closed)
        open();
    Session &session = Session::instance();
    std::shared_ptr<DriverConnection> current =
            m_state == State::SelfConnected ? m_own : session.connection(m_handle);
    if (!current->isLost())
        return current;

    Database *owner = this;
    if (m_state == State::Adopted) {
        owner = nullptr;
        for (const QString &name : session.databaseNames()) {
            Database *candidate = session.findDatabase(name);
            if (candidate && candidate->m_state == State::SelfConnected
                && candidate->m_handle == m_handle)
                owner = candidate;
        }
        if (!owner)
            throw DatabaseError(QStringLiteral(
                    "A conexão com o banco de dados foi perdida e quem a abriu não está mais "
                    "disponível para restabelecê-la."));
    }
    owner->reconnect();
    return session.connection(m_handle);
}

void Database::reconnect()
{
    std::shared_ptr<DriverConnection> fresh;
    try {
        fresh = Session::instance().driver(m_driverName)->connect(m_params.lines());
    } catch (const DatabaseError &failure) {
        throw DatabaseError(QStringLiteral("A conexão com o banco de dados foi perdida e não "
                                           "pôde ser restabelecida: %1")
                                    .arg(failure.message()),
                            failure.sqlState(), failure.nativeCode());
    }
    if (!fresh)
        throw DatabaseError(QStringLiteral("The driver '%1' gave no connection").arg(m_driverName));
    // Queries still open on the lost connection keep it until they are closed; their next
    // fetch fails with the driver's message.
    Session::instance().replaceConnection(m_handle, fresh);
    m_own = std::move(fresh);
    // The server forgot the session's state with the old link: role, company, settings.
    if (m_afterConnect)
        m_afterConnect(*this);
}

void Database::attach(Query *query)
{
    if (std::find(m_queries.begin(), m_queries.end(), query) == m_queries.end())
        m_queries.push_back(query);
}

void Database::detach(Query *query)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), query), m_queries.end());
}

} // namespace norva::db

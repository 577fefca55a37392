// The process-wide registry of drivers, named databases and connection handles.
#include "Session.h"

#include "Database.h"
#include "DatabaseError.h"

#include <QHash>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace norva::db {

namespace {

// Names are keys in their case-folded form, so that "Data_Base" and "data_base" meet.
QString key(const QString &name)
{
    // Every insertion and lookup in the drivers and databases tables goes through this, so a name
    // registered in one letter case is found in any other.
    return name.toCaseFolded();
}

} // namespace

struct Session::Private
{
    // Mutable so that the const lookups can take the lock too.
    mutable std::mutex lock;
    QHash<QString, std::shared_ptr<Driver>> drivers;
    // Non-owning: the Session never deletes these, and an entry stays until unregisterDatabase()
    // removes it.
    QHash<QString, Database *> databases;
    std::unordered_map<ConnectionHandle, std::shared_ptr<DriverConnection>> connections;
    // The handle last given out; the next search starts one past it, so handles rise until the
    // counter wraps.
    ConnectionHandle lastHandle = 0;
    // Atomic and used without the mutex, so setting or reading the observer never waits on the
    // registry lock.
    std::atomic<StatementObserver> statementObserver{ nullptr };
};

Session &Session::instance()
{
    // Constructed on first use, so any static Database built before it is destroyed after it.
    static Session session;
    return session;
}

Session::Session() : d(std::make_unique<Private>()) { }

Session::~Session() = default;

void Session::registerDriver(const QString &name, std::shared_ptr<Driver> driver)
{
    if (!driver)
        throw DatabaseError(QStringLiteral("Cannot register an empty driver as '%1'").arg(name));
    std::lock_guard guard(d->lock);
    // insert() overwrites the entry under the same folded key, so the later registration wins.
    d->drivers.insert(key(name), std::move(driver));
}

void Session::unregisterDriver(const QString &name)
{
    std::lock_guard guard(d->lock);
    // Holders of a shared_ptr obtained from driver() keep that driver alive after this; an unknown
    // name does nothing.
    d->drivers.remove(key(name));
}

std::shared_ptr<Driver> Session::driver(const QString &name) const
{
    std::lock_guard guard(d->lock);
    const auto it = d->drivers.constFind(key(name));
    if (it == d->drivers.constEnd())
        throw DatabaseError(QStringLiteral("Driver not found: %1").arg(name));
    return it.value();
}

bool Session::hasDriver(const QString &name) const
{
    std::lock_guard guard(d->lock);
    return d->drivers.contains(key(name));
}

void Session::registerDatabase(Database *database)
{
    std::lock_guard guard(d->lock);
    const QString k = key(database->name());
    // The duplicate check and the insertion happen under one lock, so two registrations cannot
    // both pass the check.
    if (d->databases.contains(k))
        throw DatabaseError(QStringLiteral("Duplicate database name '%1'").arg(database->name()));
    d->databases.insert(k, database);
}

void Session::unregisterDatabase(Database *database)
{
    std::lock_guard guard(d->lock);
    const QString k = key(database->name());
    const auto it = d->databases.find(k);
    // Erased only when the entry points at this very object, so a Database whose name maps to a
    // different Database leaves that entry alone.
    if (it != d->databases.end() && it.value() == database)
        d->databases.erase(it);
}

Database *Session::findDatabase(const QString &name) const
{
    std::lock_guard guard(d->lock);
    return d->databases.value(key(name), nullptr);
}

Database &Session::database(const QString &name) const
{
    // No lock here: findDatabase() takes it, and std::mutex is not recursive, so locking here as
    // well would deadlock.
    Database *db = findDatabase(name);
    if (!db)
        throw DatabaseError(QStringLiteral("Unknown database: '%1'").arg(name));
    return *db;
}

QStringList Session::databaseNames() const
{
    std::lock_guard guard(d->lock);
    QStringList names;
    for (const Database *db : std::as_const(d->databases))
        names.append(db->name());
    // QHash iteration order is arbitrary; sorting gives callers a stable, case-insensitive order.
    names.sort(Qt::CaseInsensitive);
    return names;
}

ConnectionHandle Session::registerConnection(std::shared_ptr<DriverConnection> connection)
{
    if (!connection)
        throw DatabaseError(QStringLiteral("Cannot register an empty connection"));
    std::lock_guard guard(d->lock);
    // Handles are not reused while live; after a wrap-around, 0 and live ones are skipped.
    ConnectionHandle handle = d->lastHandle;
    // Example: with lastHandle at 4294967295, ++ wraps to 0, which is skipped, then 1 is tried,
    // and 2 if 1 is live, and so on; the loop ends as long as some nonzero handle is free.
    do {
        ++handle;
    } while (handle == 0 || d->connections.count(handle) != 0);
    d->lastHandle = handle;
    d->connections.emplace(handle, std::move(connection));
    return handle;
}

void Session::unregisterConnection(ConnectionHandle handle)
{
    std::shared_ptr<DriverConnection> dropped;
    {
        std::lock_guard guard(d->lock);
        const auto it = d->connections.find(handle);
        if (it == d->connections.end())
            return;
        // Moving the pointer out keeps the connection alive past erase(); its last reference goes
        // only when dropped leaves scope after the guard.
        dropped = std::move(it->second);
        d->connections.erase(it);
    }
    // The connection may close here, outside the lock.
}

std::shared_ptr<DriverConnection> Session::connection(ConnectionHandle handle) const
{
    std::lock_guard guard(d->lock);
    const auto it = d->connections.find(handle);
    if (it == d->connections.end())
        throw DatabaseError(QStringLiteral("Invalid connection handle: %1").arg(handle));
    // A copy of the shared_ptr, so the caller keeps the connection usable even if the handle is
    // unregistered or replaced meanwhile.
    return it->second;
}

void Session::replaceConnection(ConnectionHandle handle,
                                std::shared_ptr<DriverConnection> connection)
{
    if (!connection)
        throw DatabaseError(QStringLiteral("Cannot register an empty connection"));
    std::shared_ptr<DriverConnection> dropped;
    {
        std::lock_guard guard(d->lock);
        const auto it = d->connections.find(handle);
        if (it == d->connections.end())
            throw DatabaseError(QStringLiteral("Invalid connection handle: %1").arg(handle));
        // The handle number stays the same; only the connection behind it changes, and the old one
        // moves into dropped.
        dropped = std::exchange(it->second, std::move(connection));
    }
    // The lost connection may close here, outside the lock.
}

bool Session::hasConnection(ConnectionHandle handle) const
{
    std::lock_guard guard(d->lock);
    return d->connections.count(handle) != 0;
}

int Session::connectionCount() const
{
    std::lock_guard guard(d->lock);
    return int(d->connections.size());
}

Session::StatementObserver Session::setStatementObserver(StatementObserver observer)
{
    // exchange() installs the new observer and returns the old one in one atomic step, which the
    // installer keeps so that it can put it back later.
    return d->statementObserver.exchange(observer);
}

Session::StatementObserver Session::statementObserver() const
{
    return d->statementObserver.load();
}

} // namespace norva::db

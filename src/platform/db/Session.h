// The process-wide registry of the access layer: drivers by name, named Database objects and
// connection handles. libnorvadb.so is loaded once per process and shared by the host and the
// module, so both see the same Session and the host's handle is meaningful to the module.
//
// All names (drivers, databases) are matched without regard to letter case. Everything here is
// meant to be used from one thread (the user-interface thread); the registries are guarded by a
// lock all the same so that a stray call from elsewhere cannot corrupt them.
#pragma once

#include "Driver.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace norva::db {

class Database;

// Names one live driver connection of this process. Never 0; 0 means "no connection".
using ConnectionHandle = std::uint32_t;

class Session
{
public:
    // The one Session of the process. It starts without drivers: the owner of the process
    // registers them (norva::erpdb::registerEmbeddedDriver for the embedded ERP database).
    static Session &instance();

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Drivers. Registering a name again replaces the earlier driver; Databases already
    // connected keep the connection they have.
    void registerDriver(const QString &name, std::shared_ptr<Driver> driver);
    void unregisterDriver(const QString &name);
    // Throws DatabaseError when no driver has that name.
    std::shared_ptr<Driver> driver(const QString &name) const;
    bool hasDriver(const QString &name) const;

    // Databases. A Database registers itself when constructed and unregisters when destroyed;
    // registering a second Database under a name in use throws DatabaseError.
    void registerDatabase(Database *database);
    void unregisterDatabase(Database *database);
    // nullptr when no Database has that name.
    Database *findDatabase(const QString &name) const;
    // Throws DatabaseError when no Database has that name.
    Database &database(const QString &name) const;
    QStringList databaseNames() const;

    // Connection handles. registerConnection() gives a live connection a new handle (never 0,
    // never one in use); unregisterConnection() forgets it (the connection itself closes once
    // the last holder lets go of it). Unknown handles: connection() throws DatabaseError,
    // unregisterConnection() does nothing.
    ConnectionHandle registerConnection(std::shared_ptr<DriverConnection> connection);
    void unregisterConnection(ConnectionHandle handle);
    std::shared_ptr<DriverConnection> connection(ConnectionHandle handle) const;
    // Puts a new connection in the place of a live handle's one (a lost connection logged on
    // again), so that whoever adopted the handle runs on the new connection. Unknown handle:
    // DatabaseError.
    void replaceConnection(ConnectionHandle handle, std::shared_ptr<DriverConnection> connection);
    bool hasConnection(ConnectionHandle handle) const;
    int connectionCount() const;

    // Told when a statement of a Query starts running (true) and when it has its first rows or
    // failed (false), so that a user interface can show that it waits (the module shows the
    // wait cursor). Null: nobody is told. Returns the observer it replaces; whoever installs
    // one puts the previous back before its code goes (a module is unloaded).
    using StatementObserver = void (*)(bool running);
    StatementObserver setStatementObserver(StatementObserver observer);
    StatementObserver statementObserver() const;

private:
    Session();
    ~Session();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace norva::db

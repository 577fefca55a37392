// A named database connection, the counterpart of a connection component: the database name
// by which queries find it (through the Session, without regard to case), the driver name, the
// connection parameters and one of three states:
//   Closed         no connection;
//   Adopted        runs on a connection that someone else opened in this process, named by its
//                  handle; releasing or closing it only forgets the handle, never the
//                  owner's connection;
//   SelfConnected  logged on through its driver from its own parameters; it owns the
//                  connection, which it registers in the Session under a new handle.
// It never asks the user for credentials (the login prompt is always off).
//
// Queries hold no pointer to a Database between runs: they find it by name each time, and a
// Database closes the queries attached to it before it closes or is destroyed, so either may
// go first.
#pragma once

#include "DatabaseError.h"
#include "ParamList.h"
#include "Session.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace norva::db {

class Query;

class Database
{
public:
    enum class State { Closed, Adopted, SelfConnected };
    using AfterConnect = std::function<void(Database &)>;

    // Registers the Database in the Session under name; throws DatabaseError when the name is
    // empty or already in use.
    explicit Database(const QString &name, const QString &driverName = QStringLiteral("ORACLE"));
    // Closes (as close()) and unregisters.
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &name() const { return m_name; }
    const QString &driverName() const { return m_driverName; }
    // Allowed only while closed; else DatabaseError.
    void setDriverName(const QString &driverName);

    const ParamList &params() const { return m_params; }
    // Replaces the whole list. Allowed only while closed; else DatabaseError.
    void setParams(const ParamList &params);
    void setParams(const QStringList &lines) { setParams(ParamList(lines)); }
    void setParamsText(const QString &text) { setParams(ParamList::fromText(text)); }

    // Always false: the layer never asks for credentials; they come from the parameters.
    bool loginPrompt() const { return false; }

    State state() const { return m_state; }
    bool isConnected() const { return m_state != State::Closed; }
    // The handle of the connection in use; 0 while closed.
    ConnectionHandle handle() const { return m_handle; }

    // Runs after every successful self-connection (never after adopt()), with the connection
    // already usable by queries. A failure in it propagates out of open() (and so out of the
    // statement that caused the connection) and leaves the connection open.
    void setAfterConnect(AfterConnect callback) { m_afterConnect = std::move(callback); }

    // Connects to the live connection named by handle, without logging on and without running
    // the after-connect step. Closes the current connection first (as close()). An unknown
    // handle throws DatabaseError and the Database stays closed.
    void adopt(ConnectionHandle handle);
    // Forgets an adopted handle (closing the attached queries first); the owner's connection
    // stays open. Does nothing unless adopted.
    void release();
    // Logs on through the driver with the parameter lines, registers the connection under a
    // new handle, then runs the after-connect callback. Does nothing when already connected.
    // Throws DatabaseError (the Database stays closed when logging on fails).
    void open();
    // Closes the attached queries, then: adopted, forgets the handle; self-connected,
    // unregisters the handle and lets the connection go. Does nothing when closed.
    void close();
    // Closes every open Query that runs on this Database.
    void closeDataSets();
    // Number of open queries that run on this Database.
    int dataSetCount() const { return int(m_queries.size()); }

    // The connection to run a statement on, connecting first (open()) when closed. Throws
    // DatabaseError when an adopted handle is no longer live (its owner closed it).
    // A connection whose link to the server was lost is logged on again first, under the same
    // handle and with the after-connect step, by whichever Database opened it (this one, or
    // the owner of an adopted handle); when that fails, the DatabaseError says so plainly
    // and the next statement tries again.
    std::shared_ptr<DriverConnection> connection();

private:
    void reconnect();

    friend class Query;
    void attach(Query *query);
    void detach(Query *query);

    QString m_name;
    QString m_driverName;
    ParamList m_params;
    State m_state = State::Closed;
    ConnectionHandle m_handle = 0;
    // Held only while self-connected; an adopted connection is looked up by handle each time.
    std::shared_ptr<DriverConnection> m_own;
    AfterConnect m_afterConnect;
    std::vector<Query *> m_queries;
};

} // namespace norva::db

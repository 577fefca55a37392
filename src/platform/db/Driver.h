// The contract between the access layer and a database driver.
//
// The access layer parses the ":NAME" parameters out of the statement text the program wrote
// and hands the driver the same text with every parameter replaced by "?N", where N (from 1)
// numbers the distinct parameter names in order of first appearance; values[N - 1] is the value
// of that name. Everything else in the text reaches the driver untouched, comments included.
//
// A driver connection is shared: the host's Database and the module's Database may both hold
// it (one opened it, the other adopted its handle). Its session state (company context, enabled
// role) therefore belongs to the connection, not to either Database.
#pragma once

#include "Value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace norva::db {

// The rows of one executed statement, read forwards only.
class DriverCursor
{
public:
    virtual ~DriverCursor() = default;
    virtual int columnCount() const = 0;
    // The column's name as the server reports it (unquoted names in capitals, as Oracle does).
    virtual QString columnName(int column) const = 0;
    // The type the column was declared with, when the server knows it; Null when it does not.
    virtual ValueType declaredType(int column) const = 0;
    // Moves to the next row; false when there is none. The first call moves to the first row.
    virtual bool next() = 0;
    // A value of the current row.
    virtual Value value(int column) const = 0;
};

class DriverConnection
{
public:
    virtual ~DriverConnection() = default;
    // Runs one statement. Returns its rows when it is a query, null otherwise. Throws
    // DatabaseError. The cursor must not outlive the connection.
    virtual std::unique_ptr<DriverCursor> execute(const QString &sql,
                                                  const std::vector<Value> &values) = 0;
    // True once the link to the server is known to be gone (the server stopped, the network
    // failed): no statement can run on it any more. The access layer then logs on again
    // before the next statement (see Database::connection()). A connection inside this
    // process never loses its link.
    virtual bool isLost() const { return false; }
};

// Connection parameters as "NAME=value" lines, in order; see ParamList.h.
class Driver
{
public:
    virtual ~Driver() = default;
    // Logs on with the given parameter lines. Throws DatabaseError.
    virtual std::shared_ptr<DriverConnection> connect(const QStringList &parameterLines) = 0;
};

} // namespace norva::db

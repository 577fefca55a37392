// The ODBC driver: statements go to the server exactly as the module wrote them (the server
// speaks its own dialect), ":NAME" parameters bound as typed ODBC parameters, rows read forwards
// through the server's cursor.
//
// "SERVER NAME" holds an ODBC data source name ("ERP") or a whole connection string
// ("DSN=ERP;..." or "Driver=...;..."); "USER NAME" and "PASSWORD" are added as UID and PWD unless
// the connection string already has them. Neither ever appears in a message.
#pragma once

#include "platform/db/Driver.h"

#include <memory>

namespace norva::db::odbc {

std::shared_ptr<Driver> makeOdbcDriver();

// What a "SERVER NAME" value names: a database file of the embedded database (a path: it
// contains '/' or names an existing file, or is empty) or an ODBC data source (a name, or a
// connection string: it contains '=').
enum class ServerKind { DatabaseFile, OdbcDataSource };
ServerKind serverKind(const QString &serverName);

// Registers the ODBC driver under "ODBC" and puts under "ORACLE" a driver that chooses by the
// "SERVER NAME" parameter: database files go to the driver registered under "ORACLE" before
// (the embedded database), data sources to ODBC. Call it after registering the embedded
// driver; calling it again keeps one level of choice.
void registerOdbcDriver();

} // namespace norva::db::odbc

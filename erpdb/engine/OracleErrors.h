// The Oracle error texts of the embedded database, and the one place where SQLite's failures
// are turned into them. No text built here ever holds a statement or a password. The texts of
// failed value conversions are the access layer's (platform/db/ConversionErrors.h).
#pragma once

#include "platform/db/ConversionErrors.h"

#include <QString>

struct sqlite3;

namespace norva::erpdb::oracle {

QString invalidStatement(); // ORA-00900
QString invalidIdentifier(const QString &name); // ORA-00904, name shown as Oracle quotes it
QString invalidCharacter(); // ORA-00911
QString notProperlyEnded(); // ORA-00933
QString missingExpression(); // ORA-00936
QString tableDoesNotExist(); // ORA-00942
QString notAllVariablesBound(); // ORA-01008
QString logonDenied(); // ORA-01017
QString noDataFound(); // ORA-01403
using norva::db::oracle::invalidNumber; // ORA-01722
QString missingDoubleQuote(); // ORA-01740
QString zeroLengthIdentifier(); // ORA-01741
QString commentNotTerminated(); // ORA-01742
QString quotedStringNotTerminated(); // ORA-01756
QString roleDoesNotExist(const QString &role); // ORA-01919
QString invalidRolePassword(const QString &role); // ORA-01979
QString numericOrValueError(); // ORA-06502
QString undeclaredIdentifier(const QString &name); // ORA-06550 with PLS-00201
QString notAProcedure(const QString &name); // ORA-06550 with PLS-00221
QString blockSyntaxError(); // ORA-06550 with PLS-00103
QString cannotResolveService(); // ORA-12154

// Turns the last failure of db (result code rc) into an Oracle text. Messages that already are
// Oracle texts (raised by the dialect's own functions) pass unchanged.
QString fromSqlite(sqlite3 *db, int rc);

// Throws norva::db::DatabaseError with fromSqlite(db, rc).
[[noreturn]] void throwSqlite(sqlite3 *db, int rc);

} // namespace norva::erpdb::oracle

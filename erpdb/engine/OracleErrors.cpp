// Oracle error texts and the translation of SQLite's failures into them.
#include "OracleErrors.h"

#include "platform/db/DatabaseError.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

namespace norva::erpdb::oracle {

QString invalidStatement()
{
    return QStringLiteral("ORA-00900: invalid SQL statement");
}

// Each dotted part is quoted as given, with no change of case: "oc.foo" becomes "oc"."foo". A name
// without a dot gives one quoted part.
QString invalidIdentifier(const QString &name)
{
    // Oracle quotes every part of a dotted name: "OC"."FOO".
    QStringList parts = name.split(u'.');
    for (QString &p : parts)
        p = u'"' + p + u'"';
    return QStringLiteral("ORA-00904: %1: invalid identifier").arg(parts.join(u'.'));
}

// These texts take no argument, so nothing from a statement or a password can reach them.
QString invalidCharacter()
{
    return QStringLiteral("ORA-00911: invalid character");
}
QString notProperlyEnded()
{
    return QStringLiteral("ORA-00933: SQL command not properly ended");
}
QString missingExpression()
{
    return QStringLiteral("ORA-00936: missing expression");
}
QString tableDoesNotExist()
{
    return QStringLiteral("ORA-00942: table or view does not exist");
}
QString notAllVariablesBound()
{
    return QStringLiteral("ORA-01008: not all variables bound");
}
QString logonDenied()
{
    return QStringLiteral("ORA-01017: invalid username/password; logon denied");
}
QString noDataFound()
{
    return QStringLiteral("ORA-01403: no data found");
}
QString missingDoubleQuote()
{
    return QStringLiteral("ORA-01740: missing double quote in identifier");
}
QString zeroLengthIdentifier()
{
    return QStringLiteral("ORA-01741: illegal zero-length identifier");
}
QString commentNotTerminated()
{
    return QStringLiteral("ORA-01742: comment not terminated properly");
}
QString quotedStringNotTerminated()
{
    return QStringLiteral("ORA-01756: quoted string not properly terminated");
}

// The role name is put in as passed, between single quotes.
QString roleDoesNotExist(const QString &role)
{
    return QStringLiteral("ORA-01919: role '%1' does not exist").arg(role);
}

QString invalidRolePassword(const QString &role)
{
    return QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role);
}

QString numericOrValueError()
{
    return QStringLiteral("ORA-06502: PL/SQL: numeric or value error");
}

QString undeclaredIdentifier(const QString &name)
{
    return QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(name);
}

QString notAProcedure(const QString &name)
{
    return QStringLiteral("ORA-06550: PLS-00221: '%1' is not a procedure or is undefined")
            .arg(name);
}

QString blockSyntaxError()
{
    return QStringLiteral("ORA-06550: PLS-00103: Encountered a symbol that the embedded database "
                          "does not support in an anonymous block");
}

QString cannotResolveService()
{
    return QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified");
}

namespace {

// "T.C" or "SCHEMA.T.C" of SQLite's constraint messages as Oracle writes a column.
QString oracleColumnPath(const QString &sqliteName)
{
    // Quotes each dotted part as invalidIdentifier does: "ORDERS.ID" becomes "ORDERS"."ID".
    QStringList parts = sqliteName.split(u'.');
    for (QString &p : parts)
        p = u'"' + p + u'"';
    return parts.join(u'.');
}

} // namespace

QString fromSqlite(sqlite3 *handle, int rc)
{
    // Without a handle there is no last message, so the generic text for rc is matched instead.
    // Texts that already start with ORA- come from the dialect's own functions and must not be
    // translated a second time.
    const QString msg = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                               : QString::fromUtf8(sqlite3_errstr(rc));
    if (msg.startsWith(QLatin1String("ORA-")))
        return msg;

    // Captureless lambdas convert to the plain function pointer in make, so the table can be a
    // static array built once.
    struct Rule
    {
        const char *pattern;
        QString (*make)(const QRegularExpressionMatch &);
    };
    // The rules are tried in order and the first match wins. Patterns without ^ match anywhere in
    // the message. Messages that match no rule fall through to the result code below.
    static const Rule rules[] = {
        { "^no such table: ",
          [](const QRegularExpressionMatch &) {
              return tableDoesNotExist();
          } },
        { "^no such column: (.+)$",
          [](const QRegularExpressionMatch &m) {
              return invalidIdentifier(m.captured(1));
          } },
        { "has no column named (.+)$",
          [](const QRegularExpressionMatch &m) {
              return invalidIdentifier(m.captured(1));
          } },
        { "^no such function: (.+)$",
          [](const QRegularExpressionMatch &m) {
              // SQLite reports the function name as written, so it is upper-cased as Oracle shows
              // it: "no such function: foo" gives ORA-00904: "FOO": invalid identifier.
              return invalidIdentifier(m.captured(1).toUpper());
          } },
        { "^ambiguous column name",
          [](const QRegularExpressionMatch &) {
              return QStringLiteral("ORA-00918: column ambiguously defined");
          } },
        { "^wrong number of arguments",
          [](const QRegularExpressionMatch &) {
              return QStringLiteral("ORA-00909: invalid number of arguments");
          } },
        { "^UNIQUE constraint failed|^PRIMARY KEY must be unique",
          [](const QRegularExpressionMatch &) {
              return QStringLiteral("ORA-00001: unique constraint violated");
          } },
        { "^NOT NULL constraint failed: (.+)$",
          [](const QRegularExpressionMatch &m) {
              // Example: "NOT NULL constraint failed: ORDERS.ID" becomes ORA-01400: cannot insert
              // NULL into ("ORDERS"."ID").
              return QStringLiteral("ORA-01400: cannot insert NULL into (%1)")
                      .arg(oracleColumnPath(m.captured(1)));
          } },
        { "has \\d+ columns but \\d+ values were supplied|\\d+ values for \\d+ columns",
          [](const QRegularExpressionMatch &) {
              return QStringLiteral("ORA-00913: too many values");
          } },
        { "SELECTs to the left and right of .* do not have the same number of result columns",
          [](const QRegularExpressionMatch &) {
              return QStringLiteral(
                      "ORA-01789: query block has incorrect number of result columns");
          } },
        { "^near \"[^\"]*\": syntax error|^incomplete input|syntax error",
          [](const QRegularExpressionMatch &) {
              // The bare "syntax error" alternative turns any remaining message that holds those
              // words into ORA-00933.
              return notProperlyEnded();
          } },
        { "term does not match any column in the result set",
          [](const QRegularExpressionMatch &) {
              return QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list "
                                    "expression");
          } },
        { "^misuse of (aggregate|window) function",
          [](const QRegularExpressionMatch &) {
              return QStringLiteral("ORA-00934: group function is not allowed here");
          } },
    };
    for (const Rule &rule : rules) {
        // Each pattern is compiled again on every call, and the whole message is matched against
        // it.
        const QRegularExpression re(QLatin1String(rule.pattern));
        const QRegularExpressionMatch m = re.match(msg);
        if (m.hasMatch())
            return rule.make(m);
    }
    // The mask keeps the primary result code of an extended one. For example,
    // SQLITE_CONSTRAINT_CHECK (275) & 0xff gives 19, which is SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified or "
                              "timeout expired");
    // A file that cannot be opened or is not a database is reported as an unresolvable service, as
    // a failed connection would be.
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return cannotResolveService();
    case SQLITE_INTERRUPT:
        return QStringLiteral("ORA-01013: user requested cancel of current operation");
    case SQLITE_NOMEM:
        return QStringLiteral("ORA-04030: out of process memory");
    case SQLITE_READONLY:
        return QStringLiteral(
                "ORA-16000: database or pluggable database open for read-only access");
    case SQLITE_FULL:
        return QStringLiteral("ORA-01653: unable to extend table");
    case SQLITE_TOOBIG:
        return QStringLiteral("ORA-01489: result of string concatenation is too long");
    // Unique, primary key and NOT NULL failures were already caught by their message rules. Any
    // other constraint failure reaching here becomes ORA-02290.
    case SQLITE_CONSTRAINT:
        return QStringLiteral("ORA-02290: check constraint violated");
    case SQLITE_AUTH:
        // The accounts are out of every session's reach, as the server's dictionary is.
        return tableDoesNotExist();
    default:
        // SQLite's own text may quote the statement (an unrecognised token is quoted up to a
        // NUL byte), so only its code goes out.
        return QStringLiteral("ORA-00600: internal error code, arguments: [sqlite], [%1]").arg(rc);
    }
}

void throwSqlite(sqlite3 *handle, int rc)
{
    // The header declares this noreturn, and it always throws. Callers may therefore treat a call
    // as the end of their path.
    throw db::DatabaseError(fromSqlite(handle, rc));
}

} // namespace norva::erpdb::oracle

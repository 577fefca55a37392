// The ODBC driver: logon through the driver manager, typed parameters, rows read forwards with
// long values fetched in pieces, and the server's diagnostics as the access layer's errors.
#include "OdbcDriver.h"

#include "OdbcHandles.h"
#include "platform/db/ParamList.h"
#include "platform/db/SqlParameters.h"

#include <QDateTime>
#include <QRegularExpression>

#include <array>
#include <optional>
#include <variant>

namespace norva::db::odbc {

namespace {

// The driver manager's environment, shared by every connection of the process.
class Environment
{
public:
    // Allocates the environment with no parent and sets the ODBC 3 version at once, because the
    // driver manager refuses to allocate connection handles from an environment that has no
    // version set.
    Environment() : m_env(SQL_HANDLE_ENV, SQL_NULL_HANDLE)
    {
        SQLSetEnvAttr(m_env.get(), SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    const Handle &handle() const { return m_env; }

private:
    // Freed by Handle when the last shared owner of this Environment goes; each ConnectionState
    // holds one of those owners.
    Handle m_env;
};

// What a cursor needs of its connection, kept alive by every cursor still open on it.
struct ConnectionState
{
    // Declared before dbc so it is destroyed after it: members go in reverse order, so the
    // connection handle is disconnected and freed while the environment it came from still exists.
    std::shared_ptr<Environment> environment;
    Handle dbc;
    QString password; // only to cut it out of messages
    // Set only by fail and never cleared; once true, execute refuses every further statement with
    // SQLSTATE 08003 and isLost reports it.
    bool lost = false;
};

// A failed call on handle: marks the connection lost when the diagnostics say so, then throws.
[[noreturn]] void fail(ConnectionState &connection, const Handle &handle,
                       const QString &statement = QString())
{
    // Read first, because any later call on the same handle clears its diagnostic records, and for
    // a connection handle the attribute query below would be such a call.
    const Diagnostics diagnostics = readDiagnostics(handle, statement, connection.password);
    if (meansConnectionLost(diagnostics))
        connection.lost = true;
    // The connection-dead attribute covers drivers whose diagnostics carry no recognised code; if
    // the query itself fails, dead stays false and the connection is kept.
    if (!connection.lost) {
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (succeeded(SQLGetConnectAttr(connection.dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0,
                                        nullptr))
            && dead == SQL_CD_TRUE)
            connection.lost = true;
    }
    throw toError(diagnostics);
}

// How a column's values are read, from the type the server describes.
enum class Reading { Integer, Float, Decimal, Text, DateTime, Binary };

// A column can be declared with one type and read as another: a DECIMAL column is declared Float
// before any row is read, yet its values may come out as Integer.
struct Column
{
    QString name;
    Reading reading = Reading::Text;
    ValueType declared = ValueType::Null;
};

// Starts from text, so any SQL type not listed is fetched as wide text; only the listed codes
// change the reading and the declared type, always together. For example, SQL_NUMERIC gives a
// Decimal reading and a declared Float.
Column describe(const QString &name, SQLSMALLINT sqlType)
{
    Column column{ name, Reading::Text, ValueType::Text };
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        column.reading = Reading::Integer;
        column.declared = ValueType::Integer;
        break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        column.reading = Reading::Float;
        column.declared = ValueType::Float;
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Exact numbers come as decimal text: a double would lose digits on the way.
        column.reading = Reading::Decimal;
        // Declared as the embedded database declares NUMBER, whatever its scale: a field of
        // the module does not change type with the server.
        column.declared = ValueType::Float;
        break;
    // Matches both the ODBC 3 codes and the older ODBC 2 codes for dates and timestamps, since a
    // driver may report either.
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
        column.reading = Reading::DateTime;
        column.declared = ValueType::DateTime;
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        column.reading = Reading::Binary;
        column.declared = ValueType::Blob;
        break;
    default:
        break; // text of every kind, and whatever else the server has, read as its text
    }
    return column;
}

// "123.4500", "-0.5", ".5", "1E+20", or with a decimal comma where the server's language
// setting writes numbers so: a whole value that fits 64 bits becomes an integer, any other the
// nearest double, as the embedded database hands numbers over.
Value decimalValue(QString text)
{
    // A single comma with no point is taken as a decimal comma, so "12,5" becomes "12.5". Text
    // with two commas, or with both a comma and a point, is left as it is.
    text = text.trimmed();
    if (!text.contains(QLatin1Char('.')) && text.count(QLatin1Char(',')) == 1)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    const bool hasExponent = text.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    if (!hasExponent) {
        QString whole = text;
        // For example, "123.4500" gives the whole part "123" and a fraction that is not all zeros,
        // so it falls through to the double 123.45. "-7.000" gives "-7" with an all-zero fraction
        // and becomes Integer -7.
        const qsizetype point = whole.indexOf(QLatin1Char('.'));
        bool fractionIsZero = true;
        if (point >= 0) {
            for (qsizetype i = point + 1; i < whole.size(); ++i)
                fractionIsZero = fractionIsZero && whole.at(i) == QLatin1Char('0');
            whole.truncate(point);
        }
        if (fractionIsZero) {
            bool fits = false;
            // An empty whole part or a lone "-" comes from ".0" or "-.0" and means zero;
            // toLongLong would reject both, so they are set to 0 here. A whole part too long for
            // 64 bits leaves fits false and falls through to the double.
            const qlonglong integer =
                    whole.isEmpty() || whole == QLatin1String("-") ? 0 : whole.toLongLong(&fits);
            if (fits || whole.isEmpty() || whole == QLatin1String("-"))
                return Value::integer(integer);
        }
    }
    bool ok = false;
    const double real = text.toDouble(&ok);
    // Text that is not a number in either notation is kept as a text Value, so the caller still
    // sees what the server sent.
    if (!ok)
        return Value::text(text);
    return Value::real(real);
}

// next fetches a row and converts every column into m_row at once, in column order, because
// SQLGetData reads columns forwards and each piece only once. After that, value can be asked for
// any column, any number of times. The shared ConnectionState keeps the connection and environment
// alive for as long as the cursor exists.
class OdbcCursor final : public DriverCursor
{
public:
    // m_row is sized from the member m_columns, which is declared before m_row and so is already
    // filled when this initialiser runs; the moved-from parameter would be empty by then.
    OdbcCursor(std::shared_ptr<ConnectionState> connection, Handle statement,
               std::vector<Column> columns)
        : m_connection(std::move(connection)),
          m_statement(std::move(statement)),
          m_columns(std::move(columns)),
          m_row(m_columns.size())
    { }

    int columnCount() const override { return int(m_columns.size()); }

    QString columnName(int column) const override { return at(column).name; }

    ValueType declaredType(int column) const override { return at(column).declared; }

    bool next() override
    {
        // Cleared first, so after the last row or a failed fetch, value throws ORA-01002 instead
        // of returning the previous row.
        m_onRow = false;
        if (m_done)
            return false;
        const SQLRETURN rc = SQLFetch(m_statement.get());
        if (rc == SQL_NO_DATA) {
            finish();
            return false;
        }
        if (!succeeded(rc)) {
            // Marked done before throwing, so a caller that keeps calling next gets false instead
            // of fetching again on a failed statement.
            m_done = true;
            odbc::fail(*m_connection, m_statement);
        }
        // If reading any column throws, m_onRow stays false, so a partly converted row is never
        // handed out.
        for (std::size_t c = 0; c < m_columns.size(); ++c)
            m_row[c] = read(SQLUSMALLINT(c + 1), m_columns[c].reading);
        m_onRow = true;
        return true;
    }

    Value value(int column) const override
    {
        // Called only for its bounds check, so a bad column index throws ORA-01007 even when no
        // row is current.
        at(column);
        if (!m_onRow)
            throw DatabaseError(QStringLiteral("ORA-01002: fetch out of sequence"));
        return m_row[std::size_t(column)];
    }

private:
    const Column &at(int column) const
    {
        if (column < 0 || column >= int(m_columns.size()))
            throw DatabaseError(QStringLiteral("ORA-01007: variable not in select list"));
        return m_columns[std::size_t(column)];
    }

    // Closes the server's cursor as soon as the rows are done, not when the query is closed.
    void finish()
    {
        m_done = true;
        SQLCloseCursor(m_statement.get());
    }

    Value read(SQLUSMALLINT column, Reading reading)
    {
        switch (reading) {
        case Reading::Integer: {
            SQLBIGINT v = 0;
            SQLLEN indicator = 0;
            check(SQLGetData(m_statement.get(), column, SQL_C_SBIGINT, &v, 0, &indicator));
            return indicator == SQL_NULL_DATA ? Value() : Value::integer(std::int64_t(v));
        }
        case Reading::Float: {
            double v = 0;
            SQLLEN indicator = 0;
            check(SQLGetData(m_statement.get(), column, SQL_C_DOUBLE, &v, 0, &indicator));
            return indicator == SQL_NULL_DATA ? Value() : Value::real(v);
        }
        // fraction is in nanoseconds; dividing keeps milliseconds, so 123456789 becomes 123 ms.
        // The UTC mark is the naive form that Value::dateTime expects, so it passes through
        // unchanged.
        case Reading::DateTime: {
            SQL_TIMESTAMP_STRUCT v{};
            SQLLEN indicator = 0;
            check(SQLGetData(m_statement.get(), column, SQL_C_TYPE_TIMESTAMP, &v, sizeof v,
                             &indicator));
            if (indicator == SQL_NULL_DATA)
                return Value();
            // Wall-clock values: no time zone is applied on either side.
            return Value::dateTime(QDateTime(
                    QDate(v.year, v.month, v.day),
                    QTime(v.hour, v.minute, v.second, int(v.fraction / 1000000)), Qt::UTC));
        }
        case Reading::Decimal: {
            const std::optional<QString> text = readText(column);
            return text ? decimalValue(*text) : Value();
        }
        case Reading::Text: {
            const std::optional<QString> text = readText(column);
            return text ? Value::text(*text) : Value();
        }
        case Reading::Binary: {
            const std::optional<QByteArray> bytes = readBytes(column);
            return bytes ? Value::blob(*bytes) : Value();
        }
        }
        // Reached only by a value outside the enumeration, since every enumerator returns inside
        // the switch.
        return Value();
    }

    // Long text arrives in pieces of the buffer's size: SQLGetData says "truncated" (01004)
    // until the last piece.
    std::optional<QString> readText(SQLUSMALLINT column)
    {
        // The driver ends each piece with a terminator, so a full piece holds 4095 characters, and
        // the indicator gives the bytes still remaining. For 10000 characters with 2-byte
        // SQLWCHAR, the pieces are 4095, 4095 and then 1810, the last returning SQL_SUCCESS.
        QString text;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc =
                    SQLGetData(m_statement.get(), column, SQL_C_WCHAR, m_wideBuffer.data(),
                               SQLLEN(m_wideBuffer.size() * sizeof(SQLWCHAR)), &indicator);
            // SQL_NO_DATA means every piece has already been returned, so the text gathered so far
            // is the whole value.
            if (rc == SQL_NO_DATA)
                break;
            check(rc);
            // A NULL column gives nullopt, so read produces a null Value rather than empty text.
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            const qsizetype room = qsizetype(m_wideBuffer.size()) - 1; // less the terminator
            const qsizetype got = indicator == SQL_NO_TOTAL || indicator / 2 > room
                    ? room
                    : qsizetype(indicator / 2);
            text.append(fromWide(m_wideBuffer.data(), got));
            if (rc == SQL_SUCCESS)
                break;
        }
        return text;
    }

    std::optional<QByteArray> readBytes(SQLUSMALLINT column)
    {
        QByteArray bytes;
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc =
                    SQLGetData(m_statement.get(), column, SQL_C_BINARY, m_byteBuffer.data(),
                               SQLLEN(m_byteBuffer.size()), &indicator);
            if (rc == SQL_NO_DATA)
                break;
            check(rc);
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            // Binary pieces carry no terminator, so the whole buffer of 32768 bytes is usable for
            // each piece.
            const qsizetype room = qsizetype(m_byteBuffer.size());
            const qsizetype got =
                    indicator == SQL_NO_TOTAL || indicator > room ? room : qsizetype(indicator);
            bytes.append(m_byteBuffer.data(), got);
            if (rc == SQL_SUCCESS)
                break;
        }
        return bytes;
    }

    void check(SQLRETURN rc)
    {
        if (!succeeded(rc))
            odbc::fail(*m_connection, m_statement);
    }

    std::shared_ptr<ConnectionState> m_connection;
    Handle m_statement;
    std::vector<Column> m_columns;
    std::vector<Value> m_row;
    bool m_done = false;
    bool m_onRow = false;
    // Kept in the cursor so that every column of every row reuses the same two buffers.
    std::array<SQLWCHAR, 4096> m_wideBuffer{};
    std::array<char, 32768> m_byteBuffer{};
};

// One bound parameter's value, kept in place until the statement has run.
struct BoundValue
{
    // SQLBindParameter keeps only pointers to this data and to the indicator, and reads them when
    // the statement runs. The pointer is taken to the alternative after it has been assigned, so
    // the slot must not move until then.
    std::variant<std::monostate, SQLBIGINT, double, QString, SQL_TIMESTAMP_STRUCT, QByteArray> data;
    // SQL_NULL_DATA for null, the byte length for text and bytes, and the struct size for
    // timestamps. It stays 0 for numbers, whose length comes from their C type.
    SQLLEN indicator = 0;
};

class OdbcConnection final : public DriverConnection
{
public:
    explicit OdbcConnection(std::shared_ptr<ConnectionState> state) : m_state(std::move(state)) { }

    std::unique_ptr<DriverCursor> execute(const QString &sql,
                                          const std::vector<Value> &values) override
    {
        // Fails at once on a connection already marked lost, without allocating a statement.
        if (m_state->lost)
            throw DatabaseError(QStringLiteral("A conexão com o banco de dados foi perdida."),
                                QStringLiteral("08003"));
        const PositionalStatement statement = positionalStatement(sql);
        // If anything below throws, this Handle frees the statement as the stack unwinds.
        Handle stmt(SQL_HANDLE_STMT, m_state->dbc.get());
        // The text goes to the server as written: no escape-clause scanning by the driver.
        SQLSetStmtAttr(stmt.get(), SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQL_NOSCAN_ON), 0);

        // Sized once and never resized, so the addresses handed to the driver stay valid until
        // SQLExecDirectW has read them.
        std::vector<BoundValue> bound(statement.order.size());
        for (std::size_t k = 0; k < statement.order.size(); ++k) {
            // Marker k+1 takes values[order[k]], so one value can be bound at several positions;
            // for example, order {1,0,1} binds values[1], values[0], values[1].
            const int n = statement.order[k];
            // An index outside values throws ORA-01008 before anything runs.
            if (n < 0 || std::size_t(n) >= values.size())
                throw DatabaseError(QStringLiteral("ORA-01008: not all variables bound"));
            bind(stmt, SQLUSMALLINT(k + 1), values[std::size_t(n)], bound[k]);
        }

        const SQLRETURN rc =
                SQLExecDirectW(stmt.get(), const_cast<SQLWCHAR *>(wide(statement.text)),
                               SQLINTEGER(statement.text.size()));
        // SQL_NO_DATA: a change that touched no row.
        if (!succeeded(rc) && rc != SQL_NO_DATA)
            fail(*m_state, stmt, sql);

        SQLSMALLINT columnCount = 0;
        if (!succeeded(SQLNumResultCols(stmt.get(), &columnCount)))
            fail(*m_state, stmt, sql);
        // A statement without a result set reports zero columns; nullptr is returned, and the
        // statement handle is freed as stmt leaves scope.
        if (columnCount <= 0)
            return nullptr;

        std::vector<Column> columns;
        columns.reserve(std::size_t(columnCount));
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columnCount); ++c) {
            std::array<SQLWCHAR, 256> name{};
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (!succeeded(SQLDescribeColW(stmt.get(), c, name.data(), SQLSMALLINT(name.size()),
                                           &nameLength, &sqlType, &size, &digits, &nullable)))
                fail(*m_state, stmt, sql);
            // nameLength reports the full length of the name, so qMin keeps the copy inside the
            // buffer, less its terminator; names longer than 255 characters are cut.
            columns.push_back(describe(
                    fromWide(name.data(), qMin<qsizetype>(nameLength, name.size() - 1)), sqlType));
        }
        // The cursor takes over the statement handle and shares the connection state, so it can
        // outlive this connection object.
        auto cursor = std::make_unique<OdbcCursor>(m_state, std::move(stmt), std::move(columns));
        return cursor;
    }

    bool isLost() const override { return m_state->lost; }

private:
    // Stores the value in the C form named by cType and binds it. size is the column size the
    // server is told: 19 for BIGINT, 15 for DOUBLE, and 23 with 3 fractional digits for
    // timestamps. length matters only for text and bytes. A null keeps the wide-text defaults, a
    // null pointer and SQL_NULL_DATA.
    void bind(const Handle &stmt, SQLUSMALLINT position, const Value &value, BoundValue &slot)
    {
        SQLSMALLINT cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR, digits = 0;
        SQLULEN size = 1;
        SQLPOINTER pointer = nullptr;
        SQLLEN length = 0;
        switch (value.type()) {
        case ValueType::Null:
            slot.indicator = SQL_NULL_DATA;
            break;
        case ValueType::Integer:
            slot.data = SQLBIGINT(value.asInteger());
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            size = 19;
            pointer = &std::get<SQLBIGINT>(slot.data);
            break;
        case ValueType::Float:
            slot.data = value.asFloat();
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            size = 15;
            pointer = &std::get<double>(slot.data);
            break;
        case ValueType::Text: {
            slot.data = value.asText();
            const QString &text = std::get<QString>(slot.data);
            pointer = const_cast<SQLWCHAR *>(wide(text));
            // A byte length with no terminator counted: 10 characters give 10 × sizeof(SQLWCHAR)
            // bytes. The column size below is kept at no less than 1, so empty text is not
            // described as size zero.
            slot.indicator = SQLLEN(text.size()) * SQLLEN(sizeof(SQLWCHAR));
            length = slot.indicator;
            size = SQLULEN(qMax<qsizetype>(1, text.size()));
            // Beyond what a VARCHAR2 holds, the server takes it as a long value (CLOB).
            sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            break;
        }
        case ValueType::DateTime: {
            const QDateTime dt = value.asDateTime();
            SQL_TIMESTAMP_STRUCT ts{};
            ts.year = SQLSMALLINT(dt.date().year());
            ts.month = SQLUSMALLINT(dt.date().month());
            ts.day = SQLUSMALLINT(dt.date().day());
            ts.hour = SQLUSMALLINT(dt.time().hour());
            ts.minute = SQLUSMALLINT(dt.time().minute());
            ts.second = SQLUSMALLINT(dt.time().second());
            // Milliseconds become nanoseconds, so 250 ms becomes 250000000. digits 3 says that
            // only milliseconds carry meaning.
            ts.fraction = SQLUINTEGER(dt.time().msec()) * 1000000u;
            slot.data = ts;
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            size = 23;
            digits = 3;
            pointer = &std::get<SQL_TIMESTAMP_STRUCT>(slot.data);
            slot.indicator = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        }
        case ValueType::Blob: {
            slot.data = value.asBlob();
            QByteArray &bytes = std::get<QByteArray>(slot.data);
            pointer = bytes.data();
            slot.indicator = SQLLEN(bytes.size());
            length = slot.indicator;
            cType = SQL_C_BINARY;
            // Bytes are always sent as long binary, whatever their length.
            sqlType = SQL_LONGVARBINARY;
            size = SQLULEN(qMax<qsizetype>(1, bytes.size()));
            break;
        }
        }
        const SQLRETURN rc = SQLBindParameter(stmt.get(), position, SQL_PARAM_INPUT, cType, sqlType,
                                              size, digits, pointer, length, &slot.indicator);
        if (!succeeded(rc))
            fail(*m_state, stmt);
    }

    std::shared_ptr<ConnectionState> m_state;
};

// A value of a connection string: braced when it holds a character the syntax gives a meaning.
QString connectionValue(const QString &value)
{
    // Values without any listed character pass unchanged. Otherwise the value is braced and any
    // closing brace in it is doubled: "a}b;" becomes "{a}}b;}", and "My DSN" becomes "{My DSN}".
    if (!value.contains(QRegularExpression(QStringLiteral("[;{}=\\[\\]()*,?!@ ]"))))
        return value;
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}"))
            + QLatin1Char('}');
}

// Finds the keyword followed by "=" at the start or right after a semicolon, ignoring case and
// blanks, so "DSN=ERP; uid = a" has UID. The keyword goes into the pattern unescaped.
bool hasKeyword(const QString &connectionString, const char *keyword)
{
    return connectionString.contains(
            QRegularExpression(QStringLiteral("(^|;)\\s*%1\\s*=").arg(QLatin1String(keyword)),
                               QRegularExpression::CaseInsensitiveOption));
}

class OdbcDriver final : public Driver
{
public:
    std::shared_ptr<DriverConnection> connect(const QStringList &parameterLines) override
    {
        const ParamList params(parameterLines);
        const QString server = params.value(QStringLiteral("SERVER NAME")).trimmed();
        const QString user = params.value(QStringLiteral("USER NAME")).trimmed();
        const QString password = params.value(QStringLiteral("PASSWORD"));
        if (server.isEmpty())
            throw DatabaseError(QStringLiteral("ORA-12154: TNS:could not resolve the connect "
                                               "identifier specified"));

        // A value containing "=" is used as the whole connection string; otherwise it is a DSN.
        // "ERP" with user "a b" gives "DSN=ERP;UID={a b}".
        QString connection = server.contains(QLatin1Char('='))
                ? server
                : QStringLiteral("DSN=") + connectionValue(server);
        // The password, unlike the server and user, is not trimmed, so leading or trailing blanks
        // stay part of it.
        if (!user.isEmpty() && !hasKeyword(connection, "UID"))
            connection += QStringLiteral(";UID=") + connectionValue(user);
        if (!password.isEmpty() && !hasKeyword(connection, "PWD"))
            connection += QStringLiteral(";PWD=") + connectionValue(password);

        auto state = std::make_shared<ConnectionState>();
        state->environment = environment();
        state->password = password;
        // The environment is stored in the state before dbc is allocated from it, which the
        // destruction order in ConnectionState relies on.
        state->dbc = Handle(SQL_HANDLE_DBC, state->environment->handle().get());
        // A server that does not answer is told within this time, not after the system's.
        SQLSetConnectAttr(state->dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(SQLULEN(30)), 0);
        // No window handle and SQL_DRIVER_NOPROMPT, so the driver never shows a logon dialog; a
        // string it cannot use simply fails.
        const SQLRETURN rc = SQLDriverConnectW(
                state->dbc.get(), nullptr, const_cast<SQLWCHAR *>(wide(connection)),
                SQLSMALLINT(connection.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // On failure the diagnostics come from the connection handle. The whole connection string
        // is cut out like a statement, and the state is destroyed on the throw, which frees dbc.
        if (!succeeded(rc)) {
            // The connection string holds the password: it is cut out like the secret.
            throw toError(readDiagnostics(state->dbc, connection, password));
        }
        return std::make_shared<OdbcConnection>(std::move(state));
    }

private:
    // Created on the first connect and shared by every later connection made through this driver
    // object.
    std::shared_ptr<Environment> environment()
    {
        if (!m_environment)
            m_environment = std::make_shared<Environment>();
        return m_environment;
    }

    std::shared_ptr<Environment> m_environment;
};

} // namespace

// Each call makes a new driver object, which creates its own environment on its first connect.
std::shared_ptr<Driver> makeOdbcDriver()
{
    return std::make_shared<OdbcDriver>();
}

} // namespace norva::db::odbc

// SQLite statement helpers and the conversions between SQLite's storage classes and Values.
#include "SqliteSupport.h"

#include "OracleErrors.h"
#include "platform/db/DatabaseError.h"

#include <cctype>
#include <cmath>

namespace norva::erpdb {

StatementPtr prepareStatement(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int rc =
            sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &raw, &tail);
    // The statement is wrapped before rc is checked, so a partly prepared statement is finalized
    // when the throw unwinds.
    StatementPtr stmt(raw);
    if (rc != SQLITE_OK)
        oracle::throwSqlite(db, rc);
    // Empty or comment-only SQL prepares with OK but yields no statement.
    if (!stmt)
        throw db::DatabaseError(oracle::invalidStatement());
    // Anything after the first statement other than whitespace is refused. In "SELECT 1; DELETE
    // FROM T" the tail "DELETE FROM T" raises the invalid-character error.
    for (; tail && *tail; ++tail) {
        if (!std::isspace(static_cast<unsigned char>(*tail)))
            throw db::DatabaseError(oracle::invalidCharacter());
    }
    return stmt;
}

bool stepStatement(sqlite3 *db, sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code, such as SQLITE_BUSY or a constraint failure, ends in throwSqlite, which does
    // not return.
    oracle::throwSqlite(db, rc);
}

void execInternal(sqlite3 *db, const QString &sql)
{
    StatementPtr stmt = prepareStatement(db, sql);
    while (stepStatement(db, stmt.get())) { }
}

QString dateTimeText(const QDateTime &dt)
{
    // There are no fractions and no zone; this is the 19-byte form that parseDateTime reads back.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const db::Value &v)
{
    int rc = SQLITE_OK;
    // Empty text, an invalid date-time and an empty blob all bind as null. SQLITE_TRANSIENT makes
    // SQLite copy each buffer, because the local QByteArrays die when the case ends.
    switch (v.type()) {
    case db::ValueType::Null:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case db::ValueType::Integer:
        rc = sqlite3_bind_int64(stmt, index, v.asInteger());
        break;
    case db::ValueType::Float:
        rc = sqlite3_bind_double(stmt, index, v.asFloat());
        break;
    case db::ValueType::Text: {
        const QString text = v.asText();
        if (text.isEmpty()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            const QByteArray utf8 = text.toUtf8();
            rc = sqlite3_bind_text64(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        break;
    }
    case db::ValueType::DateTime: {
        const QDateTime dt = v.asDateTime();
        if (!dt.isValid()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            const QByteArray utf8 = dateTimeText(dt).toUtf8();
            rc = sqlite3_bind_text64(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        break;
    }
    case db::ValueType::Blob: {
        const QByteArray bytes = v.asBlob();
        if (bytes.isEmpty())
            rc = sqlite3_bind_null(stmt, index);
        else
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), bytes.size(),
                                     SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        oracle::throwSqlite(db, rc);
}

namespace {

// Reads the digits of text[from, from + count); -1 when one of them is no digit.
int digits(const char *text, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// 'YYYY-MM-DD HH:MM:SS' (19 bytes) or, for a column declared DATE, 'YYYY-MM-DD' (10 bytes).
// Parsed by hand: a report reads this for every date of every row.
QDateTime parseDateTime(const char *text, int size)
{
    // A non-digit makes digits return -1, and QDate then rejects it, as it does a month of 13.
    if ((size != 19 && size != 10) || text[4] != '-' || text[7] != '-')
        return {};
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    if (!date.isValid())
        return {};
    if (size == 10)
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return {};
    const int h = digits(text, 11, 2);
    const int m = digits(text, 14, 2);
    const int sec = digits(text, 17, 2);
    if (h < 0 || m < 0 || sec < 0 || !QTime::isValid(h, m, sec))
        return {};
    return QDateTime(date, QTime(h, m, sec), Qt::UTC);
}

} // namespace

db::Value readColumn(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return db::Value::integer(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(stmt, column);
        // Within ±9.0e15 a whole double casts to int64 without overflow, so 3.0 reads as Integer
        // 3.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
            return db::Value::integer(static_cast<std::int64_t>(v));
        return db::Value::real(v);
    }
    case SQLITE_TEXT: {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        // Text of 19 bytes is always tried as a date-time. Text of 10 bytes is tried only when the
        // column's declared type contains DATE; expressions have no declared type. Text that does
        // not parse stays text.
        if (size == 19 || (size == 10 && [&] {
                const char *decl = sqlite3_column_decltype(stmt, column);
                return decl && QByteArray(decl).toUpper().contains("DATE");
            }())) {
            const QDateTime dt = parseDateTime(data, size);
            if (dt.isValid())
                return db::Value::dateTime(dt);
        }
        return db::Value::text(QString::fromUtf8(data, size));
    }
    // Only BLOB reaches this case, since the four other storage classes are handled above.
    default: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return db::Value::blob(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    }
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    // Oracle treats empty text as null, so an empty result becomes SQL null.
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text64(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void resultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    // The length is passed in bytes, so SQLite copies exactly the UTF-8 message.
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

} // namespace norva::erpdb

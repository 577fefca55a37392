// SQLite statement helpers and the conversions between SQLite's storage classes and Values.
#include "SqliteSupport.h"

#include "DatabaseError.h"
#include "OracleErrors.h"

#include <cctype>
#include <cmath>

namespace norva::erpdb {

StatementPtr prepareStatement(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &raw, &tail);
    StatementPtr stmt(raw);
    if (rc != SQLITE_OK)
        oracle::throwSqlite(db, rc);
    if (!stmt)
        throw db::DatabaseError(oracle::invalidStatement());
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
    oracle::throwSqlite(db, rc);
}

void execInternal(sqlite3 *db, const QString &sql)
{
    StatementPtr stmt = prepareStatement(db, sql);
    while (stepStatement(db, stmt.get())) { }
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const db::Value &v)
{
    int rc = SQLITE_OK;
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
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        oracle::throwSqlite(db, rc);
}

namespace {

QDateTime parseDateTime(const QString &text, bool declaredDate)
{
    static const QString full = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    if (text.size() == 19 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u' '
        && text.at(13) == u':' && text.at(16) == u':') {
        QDateTime dt = QDateTime::fromString(text, full);
        if (dt.isValid())
            return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    if (declaredDate && text.size() == 10) {
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0), Qt::UTC);
    }
    return {};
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
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
            return db::Value::integer(static_cast<std::int64_t>(v));
        return db::Value::real(v);
    }
    case SQLITE_TEXT: {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const QString text = QString::fromUtf8(data, sqlite3_column_bytes(stmt, column));
        const char *decl = sqlite3_column_decltype(stmt, column);
        const bool declaredDate = decl && QByteArray(decl).toUpper().contains("DATE");
        if (text.size() == 19 || (declaredDate && text.size() == 10)) {
            const QDateTime dt = parseDateTime(text, declaredDate);
            if (dt.isValid())
                return db::Value::dateTime(dt);
        }
        return db::Value::text(text);
    }
    default: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return db::Value::blob(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    }
}

} // namespace norva::erpdb

// Prepared SQLite statements of the demo data generator; SQLite's failures become DemoError.
#include "DemoSql.h"

#include <sqlite3.h>

namespace norva::erpdb {

namespace {

// Reads the connection's latest error text, so it must be called right after the failing SQLite
// call, before another call replaces it.
[[noreturn]] void raise(sqlite3 *db, const char *action)
{
    throw DemoError(std::string("demo data: ") + action + " failed: " + sqlite3_errmsg(db));
}

} // namespace

void execSql(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        raise(db, "statement");
}

SqlStatement::SqlStatement(sqlite3 *db, const QByteArray &sql) : m_db(db)
{
    // The SQL is passed with its length, so no terminating zero is needed; the persistent flag
    // marks a statement reused for many rows. A failed prepare throws from the constructor, so the
    // destructor never runs.
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_statement, nullptr)
        != SQLITE_OK)
        raise(db, "prepare");
}

SqlStatement::~SqlStatement()
{
    // Finalizing a null statement is a no-op in SQLite.
    sqlite3_finalize(m_statement);
}

void SqlStatement::check(int result, const char *action)
{
    if (result != SQLITE_OK)
        raise(m_db, action);
}

SqlStatement &SqlStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_statement, index), "bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(m_statement, index, value), "bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_statement, index, value), "bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, std::string_view utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the view may point into a temporary
    // that dies after this call.
    check(sqlite3_bind_text(m_statement, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT),
          "bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, const QString &text)
{
    // A null QString binds NULL, while an empty but non-null one binds the empty text ''.
    if (text.isNull())
        return bindNull(index);
    const QByteArray utf8 = text.toUtf8();
    return bind(index, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

SqlStatement &SqlStatement::bindBlob(int index, const QByteArray &bytes)
{
    // As with text: a null array binds NULL, an empty non-null one an empty blob.
    if (bytes.isNull())
        return bindNull(index);
    check(sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()),
                            SQLITE_TRANSIENT),
          "bind");
    return *this;
}

SqlStatement &SqlStatement::bindOptional(int index, const std::optional<std::int64_t> &value)
{
    return value ? bind(index, *value) : bindNull(index);
}

void SqlStatement::run()
{
    const int result = sqlite3_step(m_statement);
    // SQLITE_ROW also counts as success, so a statement that happens to return a row does not
    // fail.
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        // The message is copied before the reset, which could replace the connection's error text.
        const std::string message = sqlite3_errmsg(m_db);
        sqlite3_reset(m_statement);
        throw DemoError("demo data: insert failed: " + message);
    }
    sqlite3_reset(m_statement);
    // Clearing sets every parameter back to NULL, so a value bound for one row never carries into
    // the next.
    sqlite3_clear_bindings(m_statement);
}

bool SqlStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        raise(m_db, "query");
    return false;
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqlStatement::columnText(int column) const
{
    // SQL NULL gives a null pointer, hence a null QString; the byte count is read after the text
    // so that it is the UTF-8 length.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
}

} // namespace norva::erpdb

#include "SubqueryCache.h"

#include "OracleErrors.h"
#include "SqliteSupport.h"
#include "platform/db/DatabaseError.h"

#include <QString>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace norva::erpdb {

namespace {

// A copy of one value that keeps its buffer from one row to the next: the keys and counts a
// report asks for every order are copied without an allocation each time.
struct KeptValue
{
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes; // text or blob

    // Throws std::bad_alloc when a text or blob cannot be copied.
    void assign(sqlite3_value *v)
    {
        type = SQLITE_NULL; // until the copy is whole
        const int t = sqlite3_value_type(v);
        switch (t) {
        case SQLITE_INTEGER:
            integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
            if (!text)
                throw std::bad_alloc(); // SQLite had no memory to give the text
            bytes.assign(text, std::size_t(sqlite3_value_bytes(v)));
            break;
        }
        case SQLITE_BLOB: {
            const auto *blob = static_cast<const char *>(sqlite3_value_blob(v));
            bytes.assign(blob ? blob : "", std::size_t(sqlite3_value_bytes(v)));
            break;
        }
        default:
            break;
        }
        type = t;
    }

    bool equals(sqlite3_value *v) const
    {
        if (type != sqlite3_value_type(v))
            return false;
        switch (type) {
        case SQLITE_NULL:
            return true;
        case SQLITE_INTEGER:
            return integer == sqlite3_value_int64(v);
        case SQLITE_FLOAT:
            return real == sqlite3_value_double(v);
        case SQLITE_TEXT: {
            const unsigned char *text = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            return std::size_t(n) == bytes.size()
                    && (n == 0 || std::memcmp(text, bytes.data(), std::size_t(n)) == 0);
        }
        default: {
            const void *blob = sqlite3_value_blob(v);
            const int n = sqlite3_value_bytes(v);
            return std::size_t(n) == bytes.size()
                    && (n == 0 || std::memcmp(blob, bytes.data(), std::size_t(n)) == 0);
        }
        }
    }

    void result(sqlite3_context *ctx) const
    {
        switch (type) {
        case SQLITE_INTEGER:
            sqlite3_result_int64(ctx, integer);
            break;
        case SQLITE_FLOAT:
            sqlite3_result_double(ctx, real);
            break;
        case SQLITE_TEXT:
            sqlite3_result_text64(ctx, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        case SQLITE_BLOB:
            sqlite3_result_blob64(ctx, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_result_null(ctx);
        }
    }
};

// One subquery of one execution of a query: its statement and its last values and result
// row.
struct CachedSubquery
{
    StatementPtr statement;
    std::vector<KeptValue> lastValues;
    std::vector<KeptValue> lastRow;
    bool valid = false;

    bool matches(int count, sqlite3_value **values) const
    {
        if (!valid || int(lastValues.size()) != count)
            return false;
        for (int i = 0; i < count; ++i)
            if (!lastValues[std::size_t(i)].equals(values[i]))
                return false;
        return true;
    }
};

std::unique_ptr<CachedSubquery> prepare(sqlite3 *db, sqlite3_value *textValue)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(textValue));
    const int bytes = sqlite3_value_bytes(textValue);
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int rc =
            sqlite3_prepare_v3(db, text ? text : "", bytes, SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    auto cached = std::make_unique<CachedSubquery>();
    cached->statement.reset(raw);
    if (rc != SQLITE_OK)
        oracle::throwSqlite(db, rc);
    // One query, nothing after it: never a statement that changes data.
    const bool onlyWhitespace =
            tail && QString::fromUtf8(tail, int(text + bytes - tail)).trimmed().isEmpty();
    if (!raw || !onlyWhitespace || !sqlite3_stmt_readonly(raw))
        throw db::DatabaseError(QStringLiteral("ORA-00900: invalid SQL statement"));
    return cached;
}

// Runs the subquery for values into the kept row: its first row's columns, nulls without a
// row. The kept values no longer match until keep() takes the new ones.
void run(sqlite3 *db, CachedSubquery &cached, int count, sqlite3_value **values)
{
    cached.valid = false;
    sqlite3_stmt *statement = cached.statement.get();
    // Reset after every run, also one that fails, so that it can be bound again.
    struct ResetAtEnd
    {
        sqlite3_stmt *statement;
        ~ResetAtEnd() { sqlite3_reset(statement); }
    } resetAtEnd{ statement };
    for (int i = 0; i < count; ++i) {
        const int rc = sqlite3_bind_value(statement, i + 1, values[i]);
        if (rc != SQLITE_OK)
            oracle::throwSqlite(db, rc);
    }
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        oracle::throwSqlite(db, rc);
    cached.lastRow.resize(std::size_t(sqlite3_column_count(statement)));
    for (std::size_t c = 0; c < cached.lastRow.size(); ++c) {
        if (rc == SQLITE_ROW)
            cached.lastRow[c].assign(sqlite3_column_value(statement, int(c)));
        else
            cached.lastRow[c].type = SQLITE_NULL;
    }
}

// Takes values as those of the kept row; without memory for their copies, the row still
// answers this call but is not taken for them next time.
void keep(CachedSubquery &cached, int count, sqlite3_value **values)
{
    try {
        cached.lastValues.resize(std::size_t(count));
        for (int i = 0; i < count; ++i)
            cached.lastValues[std::size_t(i)].assign(values[i]);
        cached.valid = true;
    } catch (const std::bad_alloc &) {
        cached.valid = false;
    }
}

// One execution of a statement: one entry per subquery text, shared by every place of the
// statement where the text occurs (the same count is often asked in the select list and again
// in the WHERE clause, and SQLite copies a derived table's columns into the outer query).
struct ExecutionCache
{
    std::unordered_map<std::string, std::unique_ptr<CachedSubquery>> byText;
};

// The executions of the connection's statements that are under way, by the number the driver
// binds to each (NORVA_EXECUTION). The places of a statement hold their execution's cache;
// it goes when the last of them goes, which SQLite does when the statement is reset.
struct Registry
{
    std::unordered_map<sqlite3_int64, std::weak_ptr<ExecutionCache>> executions;

    std::shared_ptr<ExecutionCache> forExecution(sqlite3_int64 id)
    {
        const auto found = executions.find(id);
        if (found != executions.end())
            if (std::shared_ptr<ExecutionCache> cache = found->second.lock())
                return cache;
        std::erase_if(executions, [](const auto &e) { return e.second.expired(); });
        auto cache = std::make_shared<ExecutionCache>();
        executions[id] = cache;
        return cache;
    }
};

// What one place of a statement keeps (SQLite's auxiliary data of its constant text).
struct Place
{
    std::shared_ptr<ExecutionCache> execution;
    CachedSubquery *subquery = nullptr;
};

void deletePlace(void *p)
{
    delete static_cast<Place *>(p);
}

std::unique_ptr<Place> findPlace(sqlite3 *db, Registry &registry, sqlite3_int64 execution,
                                 sqlite3_value *textValue)
{
    auto place = std::make_unique<Place>();
    place->execution = registry.forExecution(execution);
    const std::string text(reinterpret_cast<const char *>(sqlite3_value_text(textValue)),
                           std::size_t(sqlite3_value_bytes(textValue)));
    std::unique_ptr<CachedSubquery> &entry = place->execution->byText[text];
    if (!entry)
        entry = prepare(db, textValue);
    place->subquery = entry.get();
    return place;
}

// The kept result row of the subquery at argv[0] for the outer values at argv[first...], run
// again when they changed; an error is set on ctx and nothing returned when it fails.
// `columns` is the number of columns the statement must have (0: any).
const std::vector<KeptValue> *resultRow(sqlite3_context *ctx, int argc, sqlite3_value **argv,
                                        int executionArgument, int columns)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    // The statement is the rewriter's literal, never a value bound from outside; the execution
    // is the number the driver binds.
    if (argc <= executionArgument || sqlite3_value_type(argv[0]) != SQLITE_TEXT
        || sqlite3_value_frombind(argv[0])
        || sqlite3_value_type(argv[executionArgument]) != SQLITE_INTEGER) {
        resultError(ctx, QStringLiteral("ORA-00900: invalid SQL statement"));
        return nullptr;
    }
    auto &registry = *static_cast<Registry *>(sqlite3_user_data(ctx));
    const sqlite3_int64 executionNumber = sqlite3_value_int64(argv[executionArgument]);
    try {
        auto *place = static_cast<Place *>(sqlite3_get_auxdata(ctx, 0));
        std::unique_ptr<Place> local;
        if (!place) {
            local = findPlace(db, registry, executionNumber, argv[0]);
            sqlite3_set_auxdata(ctx, 0, local.release(), deletePlace);
            // SQLite may refuse to keep it (and has freed it then): use it without keeping.
            place = static_cast<Place *>(sqlite3_get_auxdata(ctx, 0));
            if (!place) {
                local = findPlace(db, registry, executionNumber, argv[0]);
                place = local.get();
            }
        }
        CachedSubquery &cached = *place->subquery;
        if (columns > 0 && sqlite3_column_count(cached.statement.get()) != columns)
            throw db::DatabaseError(QStringLiteral("ORA-00913: too many values"));
        const int count = argc - executionArgument - 1;
        sqlite3_value **values = argv + executionArgument + 1;
        if (!cached.matches(count, values)) {
            run(db, cached, count, values);
            keep(cached, count, values);
        }
        return &cached.lastRow;
    } catch (const db::DatabaseError &e) {
        resultError(ctx, e.message());
        return nullptr;
    } catch (const std::bad_alloc &) {
        resultError(ctx, QStringLiteral("ORA-04030: out of process memory"));
        return nullptr;
    }
}

// NORVA_SUBQUERY(text, execution, values...)
void subquery(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (const std::vector<KeptValue> *row = resultRow(ctx, argc, argv, 1, 1))
        row->front().result(ctx);
}

// NORVA_SUBQUERY_COLUMN(text, column, execution, values...): column (from 1) of the row.
void subqueryColumn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3 || sqlite3_value_type(argv[1]) != SQLITE_INTEGER
        || sqlite3_value_frombind(argv[1])) {
        resultError(ctx, QStringLiteral("ORA-00900: invalid SQL statement"));
        return;
    }
    if (const std::vector<KeptValue> *row = resultRow(ctx, argc, argv, 2, 0)) {
        const sqlite3_int64 column = sqlite3_value_int64(argv[1]);
        if (column < 1 || column > sqlite3_int64(row->size()))
            resultError(ctx, QStringLiteral("ORA-00904: invalid identifier"));
        else
            (*row)[std::size_t(column - 1)].result(ctx);
    }
}

void deleteRegistry(void *p)
{
    delete static_cast<Registry *>(p);
}

} // namespace

void registerSubqueryCache(sqlite3 *db)
{
    // Both functions share one registry: a count and its merged siblings belong to one
    // execution. The first function owns it.
    auto *registry = new Registry;
    int rc = sqlite3_create_function_v2(db, "NORVA_SUBQUERY", -1, SQLITE_UTF8, registry, subquery,
                                        nullptr, nullptr, deleteRegistry);
    if (rc != SQLITE_OK)
        oracle::throwSqlite(db, rc);
    rc = sqlite3_create_function_v2(db, "NORVA_SUBQUERY_COLUMN", -1, SQLITE_UTF8, registry,
                                    subqueryColumn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        oracle::throwSqlite(db, rc);
}

} // namespace norva::erpdb

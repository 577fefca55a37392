#include "SubqueryCache.h"

#include "OracleErrors.h"
#include "SqliteSupport.h"
#include "platform/db/DatabaseError.h"

#include <QString>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace norva::erpdb {

namespace {

struct ValueDeleter
{
    void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
};
using ValuePtr = std::unique_ptr<sqlite3_value, ValueDeleter>;

bool sameValue(sqlite3_value *a, sqlite3_value *b)
{
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return false;
    switch (type) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT:
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    case SQLITE_TEXT: {
        const unsigned char *ta = sqlite3_value_text(a);
        const unsigned char *tb = sqlite3_value_text(b);
        const int na = sqlite3_value_bytes(a);
        return na == sqlite3_value_bytes(b) && std::memcmp(ta, tb, std::size_t(na)) == 0;
    }
    default: {
        const void *ba = sqlite3_value_blob(a);
        const void *bb = sqlite3_value_blob(b);
        const int na = sqlite3_value_bytes(a);
        return na == sqlite3_value_bytes(b)
                && (na == 0 || std::memcmp(ba, bb, std::size_t(na)) == 0);
    }
    }
}

// One subquery of one execution of a query: its statement and its last values and result
// row (a null pointer for a null column).
struct CachedSubquery
{
    StatementPtr statement;
    std::vector<ValuePtr> lastValues;
    std::vector<ValuePtr> lastRow;
    bool valid = false;

    bool matches(int count, sqlite3_value **values) const
    {
        if (!valid || int(lastValues.size()) != count)
            return false;
        for (int i = 0; i < count; ++i)
            if (!sameValue(lastValues[std::size_t(i)].get(), values[i]))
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
    // One query of one column, nothing after it: never a statement that changes data.
    const bool onlyWhitespace =
            tail && QString::fromUtf8(tail, int(text + bytes - tail)).trimmed().isEmpty();
    if (!raw || !onlyWhitespace || !sqlite3_stmt_readonly(raw))
        throw db::DatabaseError(QStringLiteral("ORA-00900: invalid SQL statement"));
    return cached;
}

// Runs the subquery for values: its first row's columns, nulls (null pointers) without a row.
std::vector<ValuePtr> run(sqlite3 *db, CachedSubquery &cached, int count, sqlite3_value **values)
{
    sqlite3_stmt *statement = cached.statement.get();
    sqlite3_reset(statement);
    for (int i = 0; i < count; ++i) {
        const int rc = sqlite3_bind_value(statement, i + 1, values[i]);
        if (rc != SQLITE_OK)
            oracle::throwSqlite(db, rc);
    }
    const int rc = sqlite3_step(statement);
    std::vector<ValuePtr> result(std::size_t(sqlite3_column_count(statement)));
    if (rc == SQLITE_ROW) {
        for (int c = 0; c < int(result.size()); ++c) {
            result[std::size_t(c)].reset(sqlite3_value_dup(sqlite3_column_value(statement, c)));
            if (!result[std::size_t(c)] && sqlite3_column_type(statement, c) != SQLITE_NULL)
                throw db::DatabaseError(QStringLiteral("ORA-04030: out of process memory"));
        }
    } else if (rc != SQLITE_DONE) {
        oracle::throwSqlite(db, rc);
    }
    sqlite3_reset(statement);
    return result;
}

// Keeps result as the one for values; without memory for the copies of the values, the row
// still answers this call but is not taken for theirs next time.
void keep(CachedSubquery &cached, int count, sqlite3_value **values, std::vector<ValuePtr> result)
{
    cached.lastRow = std::move(result);
    cached.valid = false;
    cached.lastValues.clear();
    for (int i = 0; i < count; ++i) {
        cached.lastValues.emplace_back(sqlite3_value_dup(values[i]));
        if (!cached.lastValues.back())
            return;
    }
    cached.valid = true;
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
const std::vector<ValuePtr> *resultRow(sqlite3_context *ctx, int argc, sqlite3_value **argv,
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
        if (!cached.matches(count, values))
            keep(cached, count, values, run(db, cached, count, values));
        return &cached.lastRow;
    } catch (const db::DatabaseError &e) {
        resultError(ctx, e.message());
        return nullptr;
    }
}

void resultColumn(sqlite3_context *ctx, const std::vector<ValuePtr> &row, std::size_t column)
{
    if (row[column])
        sqlite3_result_value(ctx, row[column].get());
    else
        sqlite3_result_null(ctx);
}

// NORVA_SUBQUERY(text, execution, values...)
void subquery(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (const std::vector<ValuePtr> *row = resultRow(ctx, argc, argv, 1, 1))
        resultColumn(ctx, *row, 0);
}

// NORVA_SUBQUERY_COLUMN(text, column, execution, values...): column (from 1) of the row.
void subqueryColumn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3 || sqlite3_value_type(argv[1]) != SQLITE_INTEGER
        || sqlite3_value_frombind(argv[1])) {
        resultError(ctx, QStringLiteral("ORA-00900: invalid SQL statement"));
        return;
    }
    if (const std::vector<ValuePtr> *row = resultRow(ctx, argc, argv, 2, 0)) {
        const sqlite3_int64 column = sqlite3_value_int64(argv[1]);
        if (column < 1 || column > sqlite3_int64(row->size()))
            resultError(ctx, QStringLiteral("ORA-00904: invalid identifier"));
        else
            resultColumn(ctx, *row, std::size_t(column - 1));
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

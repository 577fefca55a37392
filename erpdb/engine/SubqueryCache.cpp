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

// One subquery of one execution of a query: its statement and its last values and result.
struct CachedSubquery
{
    StatementPtr statement;
    std::vector<ValuePtr> lastValues;
    ValuePtr lastResult;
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
    if (sqlite3_column_count(raw) != 1)
        throw db::DatabaseError(QStringLiteral("ORA-00913: too many values"));
    return cached;
}

// Runs the subquery for values: its first row's column, null (a null pointer) without a row.
ValuePtr run(sqlite3 *db, CachedSubquery &cached, int count, sqlite3_value **values)
{
    sqlite3_stmt *statement = cached.statement.get();
    sqlite3_reset(statement);
    for (int i = 0; i < count; ++i) {
        const int rc = sqlite3_bind_value(statement, i + 1, values[i]);
        if (rc != SQLITE_OK)
            oracle::throwSqlite(db, rc);
    }
    const int rc = sqlite3_step(statement);
    ValuePtr result;
    if (rc == SQLITE_ROW) {
        result.reset(sqlite3_value_dup(sqlite3_column_value(statement, 0)));
        if (!result && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            throw db::DatabaseError(QStringLiteral("ORA-04030: out of process memory"));
    } else if (rc != SQLITE_DONE) {
        oracle::throwSqlite(db, rc);
    }
    sqlite3_reset(statement);
    return result;
}

// Keeps result as the one for values; without memory for the copies, keeps nothing.
void keep(CachedSubquery &cached, int count, sqlite3_value **values, ValuePtr result)
{
    cached.valid = false;
    cached.lastValues.clear();
    for (int i = 0; i < count; ++i) {
        cached.lastValues.emplace_back(sqlite3_value_dup(values[i]));
        if (!cached.lastValues.back())
            return;
    }
    cached.lastResult = std::move(result);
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

// NORVA_SUBQUERY(text, execution, values...)
void subquery(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    // The statement is the rewriter's literal, never a value bound from outside; the execution
    // is the number the driver binds.
    if (argc < 2 || sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_frombind(argv[0])
        || sqlite3_value_type(argv[1]) != SQLITE_INTEGER) {
        resultError(ctx, QStringLiteral("ORA-00900: invalid SQL statement"));
        return;
    }
    auto &registry = *static_cast<Registry *>(sqlite3_user_data(ctx));
    try {
        auto *place = static_cast<Place *>(sqlite3_get_auxdata(ctx, 0));
        std::unique_ptr<Place> local;
        if (!place) {
            local = findPlace(db, registry, sqlite3_value_int64(argv[1]), argv[0]);
            sqlite3_set_auxdata(ctx, 0, local.release(), deletePlace);
            // SQLite may refuse to keep it (and has freed it then): use it without keeping.
            place = static_cast<Place *>(sqlite3_get_auxdata(ctx, 0));
            if (!place) {
                local = findPlace(db, registry, sqlite3_value_int64(argv[1]), argv[0]);
                place = local.get();
            }
        }
        CachedSubquery &cached = *place->subquery;
        const int count = argc - 2;
        sqlite3_value **values = argv + 2;
        if (!cached.matches(count, values)) {
            ValuePtr result = run(db, cached, count, values);
            if (result)
                sqlite3_result_value(ctx, result.get());
            else
                sqlite3_result_null(ctx);
            keep(cached, count, values, std::move(result));
            return;
        }
        if (cached.lastResult)
            sqlite3_result_value(ctx, cached.lastResult.get());
        else
            sqlite3_result_null(ctx);
    } catch (const db::DatabaseError &e) {
        resultError(ctx, e.message());
    }
}

void deleteRegistry(void *p)
{
    delete static_cast<Registry *>(p);
}

} // namespace

void registerSubqueryCache(sqlite3 *db)
{
    const int rc = sqlite3_create_function_v2(db, "NORVA_SUBQUERY", -1, SQLITE_UTF8, new Registry,
                                              subquery, nullptr, nullptr, deleteRegistry);
    if (rc != SQLITE_OK)
        oracle::throwSqlite(db, rc);
}

} // namespace norva::erpdb

// The embedded driver: logon against the accounts table, one SQLite connection per logon with
// its session state, statements translated by the dialect and rows read forwards.
#include "EmbeddedDriver.h"

#include "Dialect.h"
#include "OracleArithmetic.h"
#include "OracleErrors.h"
#include "OracleFunctions.h"
#include "PasswordHash.h"
#include "ServerPackages.h"
#include "SqliteSupport.h"
#include "SubqueryCache.h"
#include "platform/db/DatabaseError.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace norva::erpdb {

namespace {

// Page cache sizes (PRAGMA cache_size: negative in KiB) for a statement that reads its table in
// file order and for one that goes through an index; see useCacheFor.
constexpr int FileOrderCacheSize = -2048;
constexpr int IndexReadCacheSize = -16384;

using db::DatabaseError;
using db::Value;

// A prepared statement for sql: the idle one kept from an earlier run of the same text, or a
// new one. Preparing the report's statements took as long as running a date's subtotal.
StatementPtr takeStatement(SessionState &session, const QString &sql)
{
    if (const auto idle = session.idleStatements.find(sql); idle != session.idleStatements.end()) {
        StatementPtr stmt = std::move(idle->second);
        session.idleStatements.erase(idle);
        return stmt;
    }
    return prepareStatement(session.db, sql);
}

// Keeps a statement whose run is over for the next run of its text (at most one per text).
void giveBackStatement(SessionState &session, const QString &sql, StatementPtr stmt)
{
    if (!stmt)
        return;
    sqlite3_reset(stmt.get());
    sqlite3_clear_bindings(stmt.get());
    if (session.idleStatements.size() < 64)
        session.idleStatements.try_emplace(sql, std::move(stmt));
}

class EmbeddedCursor final : public db::DriverCursor
{
public:
    // stmt has been stepped once; hasRow tells whether that step produced a row.
    EmbeddedCursor(std::shared_ptr<SessionState> session, QString sql, StatementPtr stmt,
                   bool hasRow)
        : m_session(std::move(session)),
          m_sql(std::move(sql)),
          m_stmt(std::move(stmt)),
          m_pending(hasRow),
          m_done(!hasRow)
    { }
    ~EmbeddedCursor() override { giveBackStatement(*m_session, m_sql, std::move(m_stmt)); }
    EmbeddedCursor(const EmbeddedCursor &) = delete;
    EmbeddedCursor &operator=(const EmbeddedCursor &) = delete;

    int columnCount() const override { return sqlite3_column_count(m_stmt.get()); }

    QString columnName(int column) const override
    {
        checkColumn(column);
        return QString::fromUtf8(sqlite3_column_name(m_stmt.get(), column));
    }

    db::ValueType declaredType(int column) const override
    {
        checkColumn(column);
        const char *decl = sqlite3_column_decltype(m_stmt.get(), column);
        if (!decl)
            return db::ValueType::Null;
        const QByteArray t = QByteArray(decl).toUpper();
        if (t.contains("DATE") || t.contains("TIMESTAMP"))
            return db::ValueType::DateTime;
        if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"))
            return db::ValueType::Text;
        if (t.contains("BLOB") || t.contains("RAW"))
            return db::ValueType::Blob;
        if (t == "INTEGER" || t == "INT")
            return db::ValueType::Integer;
        if (t.startsWith("NUMBER") || t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB")
            || t.contains("NUMERIC") || t.contains("DEC"))
            return db::ValueType::Float;
        return db::ValueType::Null;
    }

    bool next() override
    {
        if (m_pending) {
            m_pending = false;
            m_onRow = true;
            return true;
        }
        m_onRow = false;
        if (m_done)
            return false;
        if (stepStatement(m_session->db, m_stmt.get())) {
            m_onRow = true;
            return true;
        }
        m_done = true;
        return false;
    }

    Value value(int column) const override
    {
        checkColumn(column);
        if (!m_onRow)
            throw DatabaseError(QStringLiteral("ORA-01002: fetch out of sequence"));
        return readColumn(m_stmt.get(), column);
    }

private:
    void checkColumn(int column) const
    {
        if (column < 0 || column >= columnCount())
            throw DatabaseError(QStringLiteral("ORA-01007: variable not in select list"));
    }

    std::shared_ptr<SessionState> m_session; // keeps the connection open while rows are read
    QString m_sql; // the SQLite text, the key of the statement once it is idle
    StatementPtr m_stmt;
    bool m_pending; // the first row was fetched by execute() and not yet handed out
    bool m_done;
    bool m_onRow = false;
};

class EmbeddedConnection final : public db::DriverConnection
{
public:
    explicit EmbeddedConnection(std::shared_ptr<SessionState> session)
        : m_session(std::move(session))
    { }

    std::unique_ptr<db::DriverCursor> execute(const QString &sql,
                                              const std::vector<Value> &values) override
    {
        ++m_session->statementsRun;
        const auto nonNumericText = [&values](int n) {
            if (n < 1 || static_cast<size_t>(n) > values.size()
                || values[n - 1].type() != db::ValueType::Text)
                return false;
            const QString text = values[n - 1].asText();
            double ignored = 0;
            return !text.isEmpty() && !parseOracleNumber(text, &ignored);
        };
        // A copy: a statement run inside this one may replace what the cache holds.
        const Plan plan = planFor(sql, values, nonNumericText);
        switch (plan.kind) {
        case Plan::Kind::NoOp:
            return nullptr;
        case Plan::Kind::SetRole:
            setRole(*m_session, plan.role, plan.rolePassword);
            return nullptr;
        case Plan::Kind::Block:
            runBlock(plan, values);
            return nullptr;
        case Plan::Kind::Sql:
            break;
        }
        sqlite3 *db = m_session->db;
        const QString &sqlText =
                !plan.sqlInTableOrder.isEmpty() && rangeCoversMostValues(plan, values)
                ? plan.sqlInTableOrder
                : plan.sql;
        useCacheFor(&sqlText == &plan.sqlInTableOrder);
        StatementPtr stmt = takeStatement(*m_session, sqlText);
        try {
            bindAll(stmt.get(), values, plan.executionParameter);
            if (sqlite3_column_count(stmt.get()) == 0) {
                while (stepStatement(db, stmt.get())) { }
                giveBackStatement(*m_session, sqlText, std::move(stmt));
                return nullptr;
            }
            // The first row is fetched here so that a failing query fails when it is opened.
            const bool hasRow = stepStatement(db, stmt.get());
            return std::make_unique<EmbeddedCursor>(m_session, sqlText, std::move(stmt), hasRow);
        } catch (...) {
            giveBackStatement(*m_session, sqlText, std::move(stmt));
            throw;
        }
    }

private:
    // The page cache for the statement about to run. One that reads its table in file order
    // leaves each page for good: a small cache, which also keeps SQLite's sorters small (each
    // holds up to the cache's size before it spills to a temporary file), so that memory does
    // not grow with the database (the synthetic report to PDF peaks at about 38-44 MB from
    // 11,000 to 1.1 million orders; 113 MB at 1.1 million with a 16 MiB cache and a 32 MiB map,
    // and slower). One that goes through an index comes back to the same pages (the analytic
    // report's date subtotals: 2.8 s with the larger cache, 4.6 to 6.6 s with the small one).
    // The setting stays until a statement wants the other; sorters keep the size they started
    // with.
    void useCacheFor(bool fileOrder)
    {
        const int wanted = fileOrder ? FileOrderCacheSize : IndexReadCacheSize;
        if (m_cacheSize == wanted)
            return;
        execInternal(m_session->db, QStringLiteral("PRAGMA cache_size = %1").arg(wanted));
        m_cacheSize = wanted;
    }

    // The translation of a statement, kept for the next run of the same text: a report runs its
    // date subtotal once per date, and translating the whole statement again each time cost
    // about as much as running it. The translation depends on the text and on which values are
    // text holding no number, so both make the key. SET ROLE is never kept: its text holds a
    // password.
    template<typename NonNumericText>
    Plan planFor(const QString &sql, const std::vector<Value> &values,
                 const NonNumericText &nonNumericText)
    {
        QString key = sql;
        key += QChar(0);
        for (size_t n = 1; n <= values.size(); ++n)
            key += nonNumericText(int(n)) ? QLatin1Char('t') : QLatin1Char('v');
        if (const auto found = m_plans.find(key); found != m_plans.end())
            return found->second;
        Plan plan = translate(sql, nonNumericText);
        if (plan.kind == Plan::Kind::SetRole)
            return plan;
        // A bound on what the connection keeps; the module runs a few dozen statement texts.
        if (m_plans.size() >= 256)
            m_plans.clear();
        return m_plans.emplace(std::move(key), std::move(plan)).first->second;
    }

    // Whether the bound range of a plan's range read covers at least half of the span between
    // the column's smallest and largest values: then reading the table in its own order beats
    // visiting its rows in index order, which jumps all over the file (at 1.1 million orders
    // the report's statement took less than half the time). Anything not comparable keeps the
    // index.
    bool rangeCoversMostValues(const Plan &plan, const std::vector<Value> &values)
    {
        if (plan.rangeLow < 1 || plan.rangeHigh < 1 || size_t(plan.rangeLow) > values.size()
            || size_t(plan.rangeHigh) > values.size())
            return false;
        const auto position = [](const Value &v) -> std::optional<double> {
            switch (v.type()) {
            case db::ValueType::DateTime:
                return double(v.asDateTime().toMSecsSinceEpoch());
            case db::ValueType::Integer:
            case db::ValueType::Float:
                return v.asFloat();
            default:
                return std::nullopt;
            }
        };
        const std::optional<double> low = position(values[plan.rangeLow - 1]);
        const std::optional<double> high = position(values[plan.rangeHigh - 1]);
        if (!low || !high || *high < *low)
            return false;
        // Without an index on the column there is nothing to choose, and MIN and MAX would
        // read the whole table.
        if (!hasLeadingIndex(plan.rangeTable, plan.rangeColumn))
            return false;
        // Each in a query of its own: SQLite reads a lone MIN or MAX from one end of the index,
        // but both in one query from the whole index.
        const QString probe =
                QStringLiteral("SELECT (SELECT MIN(%1) FROM %2), (SELECT MAX(%1) FROM %2)")
                        .arg(quotedName(plan.rangeColumn), quotedName(plan.rangeTable));
        StatementPtr stmt = takeStatement(*m_session, probe);
        std::optional<double> smallest, largest;
        if (stepStatement(m_session->db, stmt.get())) {
            smallest = position(readColumn(stmt.get(), 0));
            largest = position(readColumn(stmt.get(), 1));
        }
        giveBackStatement(*m_session, probe, std::move(stmt));
        if (!smallest || !largest || *largest <= *smallest)
            return false;
        const double covered = std::min(*high, *largest) - std::max(*low, *smallest);
        return covered >= 0.5 * (*largest - *smallest);
    }

    static QString quotedName(const QString &name)
    {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))
                + QLatin1Char('"');
    }

    // Whether an index of table starts with column; asked once per connection.
    bool hasLeadingIndex(const QString &table, const QString &column)
    {
        const QString key = table + QChar(0) + column.toUpper();
        if (const auto known = m_leadingIndex.find(key); known != m_leadingIndex.end())
            return known->second;
        StatementPtr stmt = prepareStatement(
                m_session->db,
                QStringLiteral("SELECT 1 FROM pragma_index_list(?1) l, pragma_index_info(l.name) i "
                               "WHERE i.seqno = 0 AND i.name = ?2 COLLATE NOCASE"));
        bindValue(m_session->db, stmt.get(), 1, Value::text(table));
        bindValue(m_session->db, stmt.get(), 2, Value::text(column));
        const bool indexed = stepStatement(m_session->db, stmt.get());
        m_leadingIndex.emplace(key, indexed);
        return indexed;
    }

    // executionParameter: the "?N" of the execution's number (Plan::executionParameter), or 0.
    void bindAll(sqlite3_stmt *stmt, const std::vector<Value> &values, int executionParameter = 0)
    {
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= count; ++i) {
            const char *name = sqlite3_bind_parameter_name(stmt, i);
            if (!name)
                continue; // a number skipped by "?N": nothing to bind there
            if (i == executionParameter) {
                // Each statement run is an execution of its own (see SubqueryCache.h).
                const int rc = sqlite3_bind_int64(stmt, i, sqlite3_int64(++m_session->executions));
                if (rc != SQLITE_OK)
                    oracle::throwSqlite(m_session->db, rc);
                continue;
            }
            const int n = QByteArray(name + 1).toInt();
            if (n < 1 || static_cast<size_t>(n) > values.size())
                throw DatabaseError(oracle::notAllVariablesBound());
            bindValue(m_session->db, stmt, i, values[n - 1]);
        }
    }

    // An anonymous block runs as one unit: when a step fails, the block's earlier changes are
    // undone, as Oracle does for an unhandled exception.
    void runBlock(const Plan &plan, const std::vector<Value> &values)
    {
        sqlite3 *db = m_session->db;
        execInternal(db, QStringLiteral("SAVEPOINT NORVA_BLOCK"));
        try {
            for (const BlockStep &step : plan.steps) {
                if (!step.sql.isEmpty()) {
                    StatementPtr stmt = prepareStatement(db, step.sql);
                    bindAll(stmt.get(), values);
                    while (stepStatement(db, stmt.get())) { }
                    continue;
                }
                std::vector<Value> args;
                if (!step.call.argumentsSql.isEmpty()) {
                    StatementPtr stmt = prepareStatement(db, step.call.argumentsSql);
                    bindAll(stmt.get(), values);
                    if (!stepStatement(db, stmt.get()))
                        throw DatabaseError(oracle::noDataFound());
                    for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c)
                        args.push_back(readColumn(stmt.get(), c));
                }
                callProcedure(*m_session, step.call.procedure, args);
            }
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK TO NORVA_BLOCK; RELEASE NORVA_BLOCK", nullptr, nullptr,
                         nullptr);
            // What the server collected outside the block's transaction survives its failure;
            // the block's own failure is the one the caller gets.
            try {
                writeCollectedInconsistencies(*m_session);
            } catch (...) { }
            throw;
        }
        execInternal(db, QStringLiteral("RELEASE NORVA_BLOCK"));
        writeCollectedInconsistencies(*m_session);
    }

    std::shared_ptr<SessionState> m_session;
    std::unordered_map<QString, Plan> m_plans;
    std::unordered_map<QString, bool> m_leadingIndex; // by table and column
    int m_cacheSize = IndexReadCacheSize; // as configure() set it
};

std::optional<QString> parameter(const QStringList &lines, const char *name)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return std::nullopt;
}

void configure(SessionState &session)
{
    sqlite3 *db = session.db;
    sqlite3_extended_result_codes(db, 1);
    // A double-quoted name is always an identifier, as in Oracle: never a string literal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Another connection of this process or another process may be writing: wait, in ms.
    sqlite3_busy_timeout(db, 5000);
    registerOracleFunctions(db);
    registerOracleArithmetic(db);
    registerServerFunctions(session);
    registerSubqueryCache(db);
    protectCredentials(session);
    // No memory map, and a page cache sized by how each statement reads (useCacheFor): the map's
    // pages count in the process's memory as the cache's do, and the file is in the operating
    // system's cache anyway.
    execInternal(db, QStringLiteral("PRAGMA mmap_size = 0"));
    execInternal(db, QStringLiteral("PRAGMA cache_size = %1").arg(IndexReadCacheSize));
    // One helper thread for the sorters: while the statement reads on, a spilled sorter's runs
    // are sorted and merged beside it (the report's statement at 1.1 million orders: 15.7 s
    // against 26.3 s, 4 MB more memory; a second helper gained nothing on two cores).
    execInternal(db, QStringLiteral("PRAGMA threads = 1"));
    // As in Oracle, a session that reads never blocks one that writes: write-ahead logging
    // (kept by the file once set). When another session holds the file busy the mode stays as
    // it was, which only costs concurrency.
    try {
        execInternal(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    } catch (const DatabaseError &) { }
}

void logOn(SessionState &session, const QString &user, const QString &password)
{
    const CredentialsAccess access(session);
    std::optional<StatementPtr> q;
    try {
        q = prepareStatement(session.db,
                             QStringLiteral("SELECT SALT, PASSWORD_HASH FROM "
                                            "\"NORVA.DB_USUARIO\" WHERE USERNAME = ?1"));
    } catch (const DatabaseError &) {
        throw DatabaseError(oracle::cannotResolveService()); // not an ERP database
    }
    bindValue(session.db, q->get(), 1, Value::text(user));
    if (user.isEmpty() || password.isEmpty() || !stepStatement(session.db, q->get()))
        throw DatabaseError(oracle::logonDenied());
    const QString salt = readColumn(q->get(), 0).asText();
    const QString hash = readColumn(q->get(), 1).asText();
    if (!verifyPassword(password, salt, hash))
        throw DatabaseError(oracle::logonDenied());
    session.user = user;
}

class EmbeddedDriver final : public db::Driver
{
public:
    std::shared_ptr<db::DriverConnection> connect(const QStringList &parameterLines) override
    {
        const QString path = parameter(parameterLines, "SERVER NAME").value_or(QString()).trimmed();
        // A missing file is an unknown service: connecting never creates a database.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            throw DatabaseError(oracle::cannotResolveService());
        sqlite3 *raw = nullptr;
        const int rc =
                sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        auto session = std::make_shared<SessionState>(raw);
        if (rc != SQLITE_OK)
            throw DatabaseError(oracle::cannotResolveService());
        configure(*session);
        logOn(*session,
              parameter(parameterLines, "USER NAME").value_or(QString()).trimmed().toUpper(),
              parameter(parameterLines, "PASSWORD").value_or(QString()));
        // Oracle's global temporary hand-over table: each session sees only its own rows.
        execInternal(session->db,
                     QStringLiteral("CREATE TEMP TABLE \"NORVA.NORVA_SESSION\" "
                                    "(NAME VARCHAR2(200), C_VALUE VARCHAR2(4000), "
                                    "N_VALUE NUMBER)"));
        return std::make_shared<EmbeddedConnection>(std::move(session));
    }
};

} // namespace

std::shared_ptr<db::Driver> makeEmbeddedDriver()
{
    // SQLite keeps a count of its memory under a process-wide mutex at every allocation and
    // release, for sqlite3_memory_used() and the soft heap limit, which nothing here uses: about
    // a tenth of the report statement's instructions. The setting can only be made before SQLite
    // starts; where the process started it already (another user of SQLite in the host) the call
    // fails and changes nothing.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return std::make_shared<EmbeddedDriver>();
}

} // namespace norva::erpdb

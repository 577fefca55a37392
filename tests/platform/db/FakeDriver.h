// A scripted driver for the access layer's tests: it answers statements from a table of
// results given by the test, records what it was asked, and counts its live connections and
// cursors so that a test can see that nothing is left behind.
#pragma once

#include "platform/db/DatabaseError.h"
#include "platform/db/Driver.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace norva::db::testing {

// The rows a statement answers with: column names and types, and either fixed rows or a row
// generator (row index from 0 to rowCount - 1) for results too large to hold.
struct FakeResult
{
    QStringList columns;
    std::vector<ValueType> types; // empty: every type unknown
    std::vector<std::vector<Value>> rows;
    std::function<std::vector<Value>(long long)> generate;
    long long rowCount = 0;
    // next() throws this message when asked for row number failAtRow (from 0); -1 never.
    long long failAtRow = -1;
    QString failMessage;
};

struct FakeState
{
    int liveConnections = 0;
    int liveCursors = 0;
    int connects = 0;
    QStringList lastLogonLines;
    // Statements as the driver received them, with their values.
    std::vector<std::pair<QString, std::vector<Value>>> executed;
    // Answers by exact driver text; a text not listed is a statement without rows.
    QHash<QString, FakeResult> results;
    // A text listed here fails with the given server message.
    QHash<QString, QString> failures;
    // A non-empty value makes logon fail unless PASSWORD equals it.
    QString requiredPassword;
    // Connections made by the first lostUpTo logons have lost their link to the server (set it
    // to connects to lose every connection made so far).
    int lostUpTo = 0;
    // Logging on fails with this message while it is set.
    QString logonFailure;
};

class FakeCursor : public DriverCursor
{
public:
    FakeCursor(std::shared_ptr<FakeState> state, FakeResult result)
        : m_state(std::move(state)), m_result(std::move(result))
    {
        ++m_state->liveCursors;
    }
    ~FakeCursor() override { --m_state->liveCursors; }

    int columnCount() const override { return int(m_result.columns.size()); }
    QString columnName(int column) const override { return m_result.columns.at(column); }
    ValueType declaredType(int column) const override
    {
        return m_result.types.empty() ? ValueType::Null : m_result.types.at(std::size_t(column));
    }
    bool next() override
    {
        ++m_row;
        if (m_row == m_result.failAtRow)
            throw DatabaseError(m_result.failMessage);
        const long long count =
                m_result.generate ? m_result.rowCount : (long long)m_result.rows.size();
        return m_row < count;
    }
    Value value(int column) const override
    {
        if (m_result.generate)
            return m_result.generate(m_row).at(std::size_t(column));
        return m_result.rows.at(std::size_t(m_row)).at(std::size_t(column));
    }

private:
    std::shared_ptr<FakeState> m_state;
    FakeResult m_result;
    long long m_row = -1;
};

class FakeConnection : public DriverConnection
{
public:
    explicit FakeConnection(std::shared_ptr<FakeState> state)
        : m_state(std::move(state)), m_generation(m_state->connects)
    {
        ++m_state->liveConnections;
    }
    ~FakeConnection() override { --m_state->liveConnections; }

    std::unique_ptr<DriverCursor> execute(const QString &sql,
                                          const std::vector<Value> &values) override
    {
        m_state->executed.emplace_back(sql, values);
        if (m_state->failures.contains(sql))
            throw DatabaseError(m_state->failures.value(sql));
        if (!m_state->results.contains(sql))
            return nullptr;
        return std::make_unique<FakeCursor>(m_state, m_state->results.value(sql));
    }

    bool isLost() const override { return m_generation <= m_state->lostUpTo; }

private:
    std::shared_ptr<FakeState> m_state;
    // Which logon made this connection (1 for the first).
    int m_generation;
};

class FakeDriver : public Driver
{
public:
    FakeDriver() : m_state(std::make_shared<FakeState>()) { }

    std::shared_ptr<DriverConnection> connect(const QStringList &lines) override
    {
        m_state->lastLogonLines = lines;
        if (!m_state->requiredPassword.isEmpty()
            && !lines.contains(QStringLiteral("PASSWORD=") + m_state->requiredPassword))
            throw DatabaseError(
                    QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        if (!m_state->logonFailure.isEmpty())
            throw DatabaseError(m_state->logonFailure);
        ++m_state->connects;
        return std::make_shared<FakeConnection>(m_state);
    }

    FakeState &state() { return *m_state; }
    std::shared_ptr<FakeState> sharedState() { return m_state; }

private:
    std::shared_ptr<FakeState> m_state;
};

} // namespace norva::db::testing

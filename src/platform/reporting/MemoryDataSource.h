// A DataSource over rows held in memory: for tests, samples and small computed lists. Like a
// Query, it keeps the last row current when next() reaches the end.
#pragma once

#include "DataSource.h"

#include <vector>

namespace norva::reporting {

class MemoryDataSource : public DataSource
{
public:
    using Row = std::vector<db::Value>;

    MemoryDataSource(QStringList columns, std::vector<Row> rows);

    QStringList columnNames() const override { return m_columns; }
    void restart() override
    {
        m_index = 0;
        m_atEnd = m_rows.empty();
        ++m_restarts;
    }
    bool isEmpty() const override { return m_rows.empty(); }
    bool atEnd() const override { return m_atEnd; }
    void next() override;
    bool hasNext() const override { return m_index + 1 < m_rows.size(); }
    db::Value value(int column) const override;
    db::Value peek(int column) const override;
    using DataSource::value;

    void setRows(std::vector<Row> rows);
    // How far the cursor went: the 0-based index of the current row, and how many times it
    // was restarted. Tests use them to see that generation reads only what it needs.
    std::size_t position() const { return m_index; }
    int restarts() const { return m_restarts; }

private:
    QStringList m_columns;
    std::vector<Row> m_rows;
    std::size_t m_index = 0;
    bool m_atEnd = true;
    int m_restarts = 0;
};

} // namespace norva::reporting

// DataSource helpers and the in-memory source.
#include "DataSource.h"
#include "MemoryDataSource.h"
#include "ReportError.h"

namespace norva::reporting {

DataSource::~DataSource() = default;

int DataSource::columnIndex(const QString &name) const
{
    // Linear scan; among names that differ only in case, the first one wins.
    const QStringList names = columnNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

db::Value DataSource::value(const QString &column) const
{
    const int index = columnIndex(column);
    return index < 0 ? db::Value() : value(index);
}

MemoryDataSource::MemoryDataSource(QStringList columns, std::vector<Row> rows)
    : m_columns(std::move(columns))
{
    setRows(std::move(rows));
}

// Every row is checked before any is kept, so a bad row throws and leaves the previous rows in
// place. On success the cursor returns to the first row.
void MemoryDataSource::setRows(std::vector<Row> rows)
{
    for (const Row &row : rows)
        if (row.size() != static_cast<std::size_t>(m_columns.size()))
            throw ReportError(QStringLiteral("A row has %1 values for %2 columns")
                                      .arg(row.size())
                                      .arg(m_columns.size()));
    m_rows = std::move(rows);
    m_index = 0;
    m_atEnd = m_rows.empty();
}

void MemoryDataSource::next()
{
    // On the last row the index stays put and only atEnd changes.
    if (hasNext())
        ++m_index;
    else
        m_atEnd = true;
}

db::Value MemoryDataSource::value(int column) const
{
    // An empty source gives null values; otherwise m_index always names a real row.
    if (m_rows.empty() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows[m_index][static_cast<std::size_t>(column)];
}

db::Value MemoryDataSource::peek(int column) const
{
    // Null when there is no following row, instead of reading past the end.
    if (!hasNext() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows[m_index + 1][static_cast<std::size_t>(column)];
}

} // namespace norva::reporting

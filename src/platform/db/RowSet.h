// Rows materialised from a query result for a grid: column names and types and every row's
// values. Built by Query::fetchAll(); RowSetModel.h shows one in a Qt item view.
#pragma once

#include "Value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace norva::db {

struct RowSetColumn
{
    QString name;
    // The declared type; when the driver does not know it, the type of the first non-null value
    // of the column, Null when every value is null.
    ValueType type = ValueType::Null;
};

class RowSet
{
public:
    RowSet() = default;
    RowSet(std::vector<RowSetColumn> columns, std::vector<std::vector<Value>> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    { }

    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const RowSetColumn &column(int index) const { return m_columns.at(std::size_t(index)); }
    const std::vector<RowSetColumn> &columns() const { return m_columns; }
    QStringList columnNames() const;
    // Position of the column (without regard to case), -1 when none.
    int columnIndex(const QString &name) const;

    // Out-of-range positions throw std::out_of_range.
    const Value &value(int row, int column) const
    {
        return m_rows.at(std::size_t(row)).at(std::size_t(column));
    }
    const std::vector<Value> &row(int row) const { return m_rows.at(std::size_t(row)); }

private:
    std::vector<RowSetColumn> m_columns;
    std::vector<std::vector<Value>> m_rows;
};

} // namespace norva::db

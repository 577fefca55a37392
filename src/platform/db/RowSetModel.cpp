// A read-only Qt table model over materialised rows.
#include "RowSetModel.h"

namespace norva::db {

RowSetModel::RowSetModel(RowSet rows, QObject *parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows))
{ }

void RowSetModel::setRowSet(RowSet rows)
{
    // The reset brackets the swap: attached views drop their indexes before the rows change, and
    // they ask again for counts and data after endResetModel().
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RowSetModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root index has rows, and a valid parent has none, as Qt's
    // table views expect.
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int RowSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QVariant RowSetModel::toVariant(const Value &value)
{
    switch (value.type()) {
    case ValueType::Null:
        return {};
    case ValueType::Integer:
        return QVariant(qlonglong(value.asInteger()));
    case ValueType::Float:
        return QVariant(value.asFloat());
    case ValueType::Text:
        return QVariant(value.asText());
    case ValueType::DateTime:
        return QVariant(value.asDateTime());
    case ValueType::Blob:
        return QVariant(value.asBlob());
    }
    // Reached only when type() holds a value that none of the cases match; it then gives the same
    // invalid QVariant as null.
    return {};
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const
{
    // The bounds check keeps RowSet::value(), which throws std::out_of_range, from being reached
    // with an index left over from a larger row set.
    if (!index.isValid() || index.row() >= m_rows.rowCount()
        || index.column() >= m_rows.columnCount())
        return {};
    const Value &v = m_rows.value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return v.asText();
    case Qt::EditRole:
    case ValueRole:
        return toVariant(v);
    default:
        return {};
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_rows.columnCount())
        return {};
    return m_rows.column(section).name;
}

} // namespace norva::db

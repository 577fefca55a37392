// A read-only table model over a RowSet, for grids: one column per result column with the
// column name as horizontal header, the row number (from 1) as vertical header.
//   Qt::DisplayRole  the value as text (Value::asText; null shows as empty text);
//   Qt::EditRole     the value as a QVariant of its own type (null: an invalid QVariant);
//   ValueRole        the same, for callers that want to be explicit.
#pragma once

#include "RowSet.h"

#include <QAbstractTableModel>

namespace norva::db {

class RowSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit RowSetModel(QObject *parent = nullptr) : QAbstractTableModel(parent) { }
    explicit RowSetModel(RowSet rows, QObject *parent = nullptr);

    const RowSet &rowSet() const { return m_rows; }
    // Replaces the rows (a model reset).
    void setRowSet(RowSet rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A value as a QVariant of its own type (qlonglong, double, QString, QDateTime,
    // QByteArray); an invalid QVariant for null.
    static QVariant toVariant(const Value &value);

private:
    RowSet m_rows;
};

} // namespace norva::db

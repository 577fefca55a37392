// The rows a report walks: an abstract forward cursor with one row of look-ahead.
//
// The cursor follows the access layer's Query: after restart() the first row is current (an
// empty source has none); next() moves on, and from the last row sets atEnd() while that row
// stays current. While a row is current, hasNext() and peek() tell what the following row holds
// without moving, which is how the report knows that a group ends while it still prints that
// group's last row.
#pragma once

#include "platform/db/Value.h"

#include <QString>
#include <QStringList>

namespace norva::reporting {

class DataSource
{
public:
    virtual ~DataSource();

    virtual QStringList columnNames() const = 0;
    // Makes the first row current again (running the source again when it cannot rewind).
    // The report calls it at the start of every generation.
    virtual void restart() = 0;
    virtual bool isEmpty() const = 0;
    // True once next() went past the last row, and for an empty source.
    virtual bool atEnd() const = 0;
    virtual void next() = 0;
    virtual bool hasNext() const = 0;
    // Value of the current row; of the following row for peek() (precondition: hasNext()).
    virtual db::Value value(int column) const = 0;
    virtual db::Value peek(int column) const = 0;

    // Position of the column, without regard to case; -1 when there is none.
    int columnIndex(const QString &name) const;
    // Value of the current row by column name; null when there is no such column.
    db::Value value(const QString &column) const;
};

} // namespace norva::reporting

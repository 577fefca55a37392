// A column of an open Query, seen through its current row: name, type, null test and the
// conversions of Value (asInteger, asText, ...). A Field is a light view that reads the Query
// each time it is asked, so one obtained before next() shows the new row after it. It must not
// outlive the Query, and reading a value of a closed Query throws DatabaseError.
//
// The display format (for example ",0.000000") is text for the formatting layer to interpret;
// the Query keeps it per column name across reopenings of the same statement and forgets it
// when the statement text changes.
#pragma once

#include "Value.h"

#include <QString>

namespace norva::db {

class Query;

class Field
{
public:
    Field(Query *query, int index) : m_query(query), m_index(index) { }

    int index() const { return m_index; }
    QString name() const;
    // The type the column was declared with; when the driver does not know it, the type of the
    // current value (Null when that is null).
    ValueType type() const;
    // The type the driver reported, Null when unknown.
    ValueType declaredType() const;

    // The value of the current row; the reference is valid until the Query moves or closes.
    const Value &value() const;
    bool isNull() const { return value().isNull(); }
    std::int64_t asInteger() const { return value().asInteger(); }
    double asFloat() const { return value().asFloat(); }
    QString asText() const { return value().asText(); }
    QDateTime asDateTime() const { return value().asDateTime(); }
    QByteArray asBlob() const { return value().asBlob(); }
    bool asBoolean() const { return value().asBoolean(); }

    QString displayFormat() const;
    // Sets the format of this column of the Query (the view itself holds no state).
    void setDisplayFormat(const QString &format) const;

private:
    Query *m_query;
    int m_index;
};

} // namespace norva::db

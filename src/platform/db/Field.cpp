// A column of a Query seen through its current row.
#include "Field.h"

#include "Query.h"

namespace norva::db {

QString Field::name() const
{
    return m_query->columnName(m_index);
}

ValueType Field::declaredType() const
{
    return m_query->declaredType(m_index);
}

ValueType Field::type() const
{
    const ValueType declared = declaredType();
    // A column the driver could not type takes its type from the current row, so the answer can
    // change as the Query moves.
    return declared != ValueType::Null ? declared : value().type();
}

const Value &Field::value() const
{
    // Goes through currentValue, which checks that the Query is open and the index in range, and
    // hands out a reference without copying.
    return m_query->currentValue(m_index);
}

QString Field::displayFormat() const
{
    return m_query->displayFormat(m_index);
}

void Field::setDisplayFormat(const QString &format) const
{
    m_query->setDisplayFormat(m_index, format);
}

} // namespace norva::db

// The Query adapter of the report engine's data.
#include "QueryDataSource.h"

#include "platform/db/Query.h"

namespace norva::reporting {

QStringList QueryDataSource::columnNames() const
{
    return m_query.fieldNames();
}

void QueryDataSource::restart()
{
    // The query is already at its start when it is open and either has no rows or sits on row 1
    // before its end; only otherwise is it opened again, so a just-opened query is not opened
    // twice.
    const bool atStart =
            m_query.isOpen() && (m_query.isEmpty() || (!m_query.eof() && m_query.rowNumber() == 1));
    if (!atStart)
        m_query.open();
}

bool QueryDataSource::isEmpty() const
{
    return m_query.isEmpty();
}

bool QueryDataSource::atEnd() const
{
    return m_query.eof();
}

void QueryDataSource::next()
{
    m_query.next();
}

bool QueryDataSource::hasNext() const
{
    // A query that is not open has no next row.
    return m_query.isOpen() && m_query.hasNext();
}

db::Value QueryDataSource::value(int column) const
{
    return m_query.value(column);
}

db::Value QueryDataSource::peek(int column) const
{
    return m_query.peek(column);
}

} // namespace norva::reporting

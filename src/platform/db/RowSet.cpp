// Materialised rows of a query result.
#include "RowSet.h"

namespace norva::db {

QStringList RowSet::columnNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_columns.size()));
    for (const RowSetColumn &c : m_columns)
        names.append(c.name);
    return names;
}

int RowSet::columnIndex(const QString &name) const
{
    // Linear scan in column order, so when two columns share a name apart from letter case, the
    // first one's position is returned.
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
}

} // namespace norva::db

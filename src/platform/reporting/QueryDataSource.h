// A DataSource over a statement object of the access layer, so that a report walks a Query's
// result with the Query's own one-row look-ahead and flat memory.
#pragma once

#include "DataSource.h"

namespace norva::db {
class Query;
}

namespace norva::reporting {

class QueryDataSource : public DataSource
{
public:
    // The query is not owned and must outlive this source.
    explicit QueryDataSource(db::Query &query) : m_query(query) { }

    db::Query &query() const { return m_query; }

    QStringList columnNames() const override;
    // An open query still on its first row is walked as it stands, so that the statement the
    // caller opened runs once; a closed one, or one walked before (the report is generated
    // again to print it), runs again with its parameters as they are. Failures are the access
    // layer's DatabaseError.
    void restart() override;
    bool isEmpty() const override;
    bool atEnd() const override;
    void next() override;
    bool hasNext() const override;
    db::Value value(int column) const override;
    db::Value peek(int column) const override;
    using DataSource::value;

private:
    db::Query &m_query;
};

} // namespace norva::reporting

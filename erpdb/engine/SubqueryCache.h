// NORVA_SUBQUERY(text, execution, values...): a correlated scalar subquery, as the rewriter
// turns it out of a query (Dialect.cpp, pass 6). `text` is the subquery's own statement with
// ?1..?N where it referred to the outer query's columns and parameters; the values are those,
// row by row. `execution` is a parameter (Plan::executionParameter) to which the driver binds
// a number of its own for each statement it runs.
//
// The statement is prepared once per execution of the query that holds it and shared by every
// place of that query where the same text occurs (it lives with SQLite's auxiliary data of the
// constant text, which SQLite drops when the query is reset), and the result for the last
// values is kept: a join that reaches the same order once per item asks for the same count
// again and again, in its select list and its WHERE clause, and gets it without running the
// subquery. Memory stays flat, one row of values per subquery text. Two executions never share
// a result, so a change made between them is always seen. The result is that of the subquery
// as SQLite runs it: its first row's only column, null when it has no row. Only a read-only
// statement is run, and only from the literal the rewriter wrote (never a bound value).
//
// NORVA_SUBQUERY_COLUMN(text, column, execution, values...): the same for a statement of
// several columns, answering its column `column` (from 1). The rewriter turns counts of the
// same rows under different conditions into the columns of one such statement, so that the
// places asking any of them share one run per outer values.
#pragma once

#include <sqlite3.h>

namespace norva::erpdb {

// Registers NORVA_SUBQUERY and NORVA_SUBQUERY_COLUMN on the connection.
void registerSubqueryCache(sqlite3 *db);

} // namespace norva::erpdb

// The Oracle dialect of the embedded database: turns one Oracle statement, as the module sends
// it, into what SQLite must run. The rewriter knows a bounded set of constructs and refuses
// anything else with an Oracle-style error instead of guessing.
//
// What it does to a query or DML statement:
//  - SCHEMA.TABLE (schemas NORVA, NORVA_MAT, NORVA_FIS, NORVA_RH, any letter case) becomes the
//    quoted table "SCHEMA.TABLE"; in a FROM clause without an alias the table also gets its bare
//    name as alias, so that TABLE.COLUMN and SCHEMA.TABLE.COLUMN resolve as in Oracle;
//  - server functions (NORVA.PKG_NORVA.GET_EMPRESA, norva.permissao_empresa(x), ...), with or
//    without parentheses, SYSDATE and USER become calls of the native functions;
//  - '' becomes NULL, DELETE gets its FROM, MINUS becomes EXCEPT, UNIQUE becomes DISTINCT;
//  - expressions are parsed with Oracle's precedence (signs, then * and /, then +, - and ||);
//    a || b || c becomes NORVA_CONCAT(a, b, c) (null counts as empty text);
//  - an arithmetic expression (operators, ROUND, TRUNC, MOD) becomes one NORVA_CALC call that
//    computes it in exact decimal, dates moving by days (OracleArithmetic.h); SUM and AVG become
//    the exact NORVA_SUM and NORVA_AVG;
//  - a number compared with a text literal or a parameter gets TO_NUMBER around the text;
//  - parentheses nested more than 200 deep are refused;
//  - ORDER BY items, also inside OVER(...), get NULLS LAST (ascending) or NULLS FIRST
//    (descending), Oracle's default;
//  - unquoted names are written in capitals, and a select-list expression without alias gets
//    Oracle's column name (its text in capitals without blanks) as alias;
//  - a column compared with a "?N" parameter whose value is text that is no number gets the
//    check NORVA_CHECK_NUMBER, which fails with ORA-01722 when the column holds numbers.
//  - in a query, a correlated scalar subquery over plain tables whose every column is
//    qualified becomes NORVA_SUBQUERY('its text', ?E, outer values...), which answers from
//    its last result for the same outer values (SubqueryCache.h); ?E is
//    Plan::executionParameter;
//  - below a query that groups by every column it selects (or SELECT DISTINCT), through UNION
//    [ALL] branches and queries that only filter, a join of plain tables moves the tables it
//    selects nothing from, with the conditions that name them, into one EXISTS: the same set
//    of rows, without the repetitions;
//  - below such a query, UNION [ALL] branches that join the same tables become one query over
//    them joined with a table of branch numbers (NORVA_BRANCHES): each row is read once, and
//    its branches' rows come together;
//  - SELECT ..., AGG(x) OVER () ... FROM (query) [ORDER BY ...] reads its rows from
//    WITH NORVA_ROWS AS MATERIALIZED (query) and the total from (SELECT AGG(x) FROM NORVA_ROWS).
#pragma once

#include "Tokenizer.h"

#include <QString>

#include <functional>
#include <vector>

namespace norva::erpdb {

// A procedure call of an anonymous block. The arguments are evaluated by running
// argumentsSql (a SELECT of one row, one column per argument) when it is not empty.
struct ProcedureCall
{
    QString procedure; // canonical name in capitals, for example "NORVA.PKG_NORVA.SET_EMPRESA"
    QString argumentsSql;
};

struct BlockStep
{
    QString sql; // a DML statement for SQLite, or empty for a call
    ProcedureCall call; // the call when sql is empty
};

struct Plan
{
    enum class Kind { Sql, Block, SetRole, NoOp };
    Kind kind = Kind::NoOp;
    QString sql; // Kind::Sql: the SQLite statement
    // Kind::Sql: the "?N" that takes a number of the statement's execution, one no other
    // statement of the connection takes (NORVA_SUBQUERY, SubqueryCache.h); 0 when none.
    int executionParameter = 0;
    // Kind::Sql, a query whose FROM reads a table through a range of one column bound by two
    // parameters ("A.COL BETWEEN ?low AND ?high", the column tested nowhere else): the same
    // statement reading that table in its own order instead of through an index
    // (sqlInTableOrder, "NOT INDEXED"), for a range that covers most of the column's values,
    // where visiting the rows in index order jumps all over the file. Empty otherwise; the
    // driver chooses by the bound range against the column's smallest and largest values.
    QString sqlInTableOrder;
    QString rangeTable; // the table's name, without quotes
    QString rangeColumn;
    int rangeLow = 0; // the "?N" of each end of the range
    int rangeHigh = 0;
    std::vector<BlockStep> steps; // Kind::Block: run in order
    QString role; // Kind::SetRole: role name in capitals
    QString rolePassword; // Kind::SetRole: as written; empty when none was given
};

// Answers whether the value of parameter "?n" is a text that holds no number.
using NonNumericTextParameter = std::function<bool(int n)>;

// Translates one Oracle statement. Throws norva::db::DatabaseError. The error texts never hold
// the statement, so a role password in it cannot leak.
Plan translate(const QString &oracleSql, const NonNumericTextParameter &nonNumericText);

// The procedures that anonymous blocks may call, by canonical name.
bool isKnownProcedure(const QString &canonicalName);

} // namespace norva::erpdb

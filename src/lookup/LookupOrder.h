// OrdenaColuna: re-orders the query behind a lookup grid by a clicked column, toggling between
// ascending and descending order, on the statement text of any query (the caller's own ORDER BY
// replaced, its condition and parameter values kept).
#pragma once

#include <QString>

namespace norva::lookup {

class LookupGrid;

// The ascending and descending directions, each with a comment that marks it so that the next
// click can tell which order is in force.
inline constexpr char kOrderAsc[] = " ASC /* ORDER ASC */";
inline constexpr char kOrderDesc[] = " DESC /* ORDER DESC */";

// The statement that orders text by columnName. text is the statement with every line ended by
// CR LF (the statement read as one text). The text is split, in its lower-cased form, at the
// first "where" and the first "order by": the head before them, the condition after "where" and
// one separating character (a statement without "where" takes the condition from its sixth
// character on, which the server then rejects), the caller's order part after "order by". The
// result is the head, " where " and the trimmed condition when there is one, then " order by ",
// the quoted column name and the direction: descending when text already orders ascending by
// that column, else ascending (also when the caller's order part is exactly the quoted name
// without a direction).
QString orderedStatement(const QString &text, const QString &columnName);

// The click on a column title: when grid shows a query, replaces its statement with the
// ordered one as a single line (parameter values kept) and opens it again. When the server
// rejects the new statement, shows "Erro no filtro!", puts the previous statement back, opens
// it again and ends without a further message. The busy cursor shows meanwhile.
void OrdenaColuna(LookupGrid &grid, const QString &columnName);

} // namespace norva::lookup

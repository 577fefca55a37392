// The search and sort steps shared by the lookup dialogs: the statement that wraps a caller's
// query as an inline view between marker lines, the case choice of a search, the predicate of
// an operator with its bound value, and the rewriting of the segments after the markers.
//
// Column names are placed into statement text only as double-quoted identifiers taken from the
// open query's own result; the text the user types reaches the server only as the value of the
// bound parameter kSearchParam.
#pragma once

#include <QString>
#include <QStringList>

namespace norva::db {
class Query;
}

namespace norva::lookup {

// The marker lines: a search replaces what lies between them, a sort what follows the second.
inline constexpr char kWhereMarker[] = "/* Clausula WHERE */";
inline constexpr char kOrderMarker[] = "/* Clausula ORDER BY */";
// The bound parameter that carries the search value.
inline constexpr char kSearchParam[] = "PALAVRA_PESQUISA";

// How the typed text and the searched column are compared (the radio buttons "&Maiúsculas",
// "Mi&núsculas", "&Idêntico").
enum class CaseChoice { Upper, Lower, Identical };

// name as a double-quoted identifier, a double quote inside it doubled.
QString quotedIdentifier(const QString &name);

// text without the leading and trailing spaces and control characters (every character up to
// and including the space).
QString trimmedValue(const QString &text);

// text with the letters a to z in upper case and every other character unchanged.
QString asciiUpper(const QString &text);

// A search predicate: the text that follows the column expression, which refers to the bound
// parameter kSearchParam, and the text to bind to that parameter.
struct Predicate
{
    QString text;
    QString boundText;
};

// The predicate for an operator text and a value: "Contendo", "Iniciado" and "Finalizado" give
// LIKE with the trimmed value between percent signs, after one, or before one (a percent sign
// or an underscore typed by the user keeps its wildcard meaning); any other operator text is
// used as the comparison operator with the trimmed value.
Predicate Predicado(const QString &operador, const QString &valor);

// The column expression of a search: UPPER or LOWER of the quoted column name, or the quoted
// name alone.
QString columnExpression(const QString &columnName, CaseChoice choice);
// The typed text as the search compares it: in upper or lower case by the server's rules for
// every letter, accented ones included (the server's UPPER and LOWER use the same Unicode
// mappings), or unchanged.
QString comparisonValue(const QString &typed, CaseChoice choice);

// The statement lines of a lookup: head, the caller's query as one line, tail, the WHERE
// marker, the ORDER BY marker.
QStringList wrappedStatement(const QString &head, const QString &sql, const QString &tail);

// Index of the last line that contains marker; -1 when none does.
int lastLineContaining(const QStringList &lines, const char *marker);

// The search: replaces the lines from the last WHERE marker up to the last ORDER BY marker
// with the WHERE marker and "WHERE <column expression> <predicate>", keeping the lines from the
// ORDER BY marker on, and binds the search value. Throws std::logic_error when the statement
// lacks either marker.
void applySearch(norva::db::Query &query, const QString &columnName, const QString &operador,
                 const QString &typed, CaseChoice choice);

// The sort: replaces the last ORDER BY marker and every line after it with the marker and
// "ORDER BY <quoted column name>". The search condition and its bound value stay.
void applySort(norva::db::Query &query, const QString &columnName);

} // namespace norva::lookup

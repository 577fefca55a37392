// Statement wrapping, predicates, case handling and the segment rewriting of the lookup
// dialogs.
#include "lookup/LookupSearch.h"

#include "platform/db/Query.h"

#include <stdexcept>

namespace norva::lookup {

// Builds and rewrites a lookup statement held as a list of lines. wrappedStatement ends the
// caller's query with a WHERE marker line and an ORDER BY marker line; applySearch and applySort
// later find the last of each marker and replace the segment after it. Column names enter the text
// only through quotedIdentifier. The typed value is case-converted, trimmed and wrapped by
// Predicado, then bound to kSearchParam. columnExpression and comparisonValue take the same
// CaseChoice, so the column and the value are converted alike.
QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    // For example, a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString trimmedValue(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Every code unit up to the space counts as blank, control characters included: "  abc\t"
    // gives "abc".
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

QString asciiUpper(const QString &text)
{
    QString upper = text;
    // Only a to z change, so "ação" becomes "AçãO".
    for (QChar &c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - u'a' + u'A');
    return upper;
}

Predicate Predicado(const QString &operador, const QString &valor)
{
    // Trimming happens here: Contendo with " abc " binds "%abc%".
    const QString value = trimmedValue(valor);
    const QString parameter = QLatin1Char(':') + QLatin1String(kSearchParam);
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return { QStringLiteral("LIKE ") + parameter, percent + value + percent };
    if (operador == QLatin1String("Iniciado"))
        return { QStringLiteral("LIKE ") + parameter, value + percent };
    if (operador == QLatin1String("Finalizado"))
        return { QStringLiteral("LIKE ") + parameter, percent + value };
    // Another operator such as "=" gives "= :PALAVRA_PESQUISA", bound to the trimmed value with no
    // percent signs.
    return { operador + QLatin1Char(' ') + parameter, value };
}

QString columnExpression(const QString &columnName, CaseChoice choice)
{
    const QString quoted = quotedIdentifier(columnName);
    switch (choice) {
    case CaseChoice::Upper:
        return QStringLiteral("UPPER(") + quoted + QLatin1Char(')');
    case CaseChoice::Lower:
        return QStringLiteral("LOWER(") + quoted + QLatin1Char(')');
    case CaseChoice::Identical:
        break;
    }
    return quoted;
}

QString comparisonValue(const QString &typed, CaseChoice choice)
{
    switch (choice) {
    case CaseChoice::Upper:
        return typed.toUpper();
    case CaseChoice::Lower:
        return typed.toLower();
    case CaseChoice::Identical:
        break;
    }
    return typed;
}

QStringList wrappedStatement(const QString &head, const QString &sql, const QString &tail)
{
    return { head, sql, tail, QLatin1String(kWhereMarker), QLatin1String(kOrderMarker) };
}

int lastLineContaining(const QStringList &lines, const char *marker)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(QLatin1String(marker)))
            return int(i);
    return -1;
}

void applySearch(norva::db::Query &query, const QString &columnName, const QString &operador,
                 const QString &typed, CaseChoice choice)
{
    QStringList lines = query.lines();
    const int where = lastLineContaining(lines, kWhereMarker);
    const int order = lastLineContaining(lines, kOrderMarker);
    // Also refuses an ORDER BY marker that stands before the last WHERE marker.
    if (where < 0 || order < where)
        throw std::logic_error("lookup statement without its marker lines");
    const Predicate predicate = Predicado(operador, comparisonValue(typed, choice));
    // The erase removes the old WHERE marker and condition and keeps the ORDER BY marker onward.
    // For [head, sql, tail, W, O], it removes index 3; the inserts then give [head, sql, tail, W,
    // WHERE …, O].
    lines.erase(lines.begin() + where, lines.begin() + order);
    lines.insert(where, QLatin1String(kWhereMarker));
    lines.insert(where + 1,
                 QStringLiteral("WHERE ") + columnExpression(columnName, choice) + QLatin1Char(' ')
                         + predicate.text);
    query.setLines(lines);
    // Typed "ab" with Upper and Contendo binds "%AB%" against UPPER("col").
    query.param(QLatin1String(kSearchParam)).setText(predicate.boundText);
}

void applySort(norva::db::Query &query, const QString &columnName)
{
    QStringList lines = query.lines();
    const int order = lastLineContaining(lines, kOrderMarker);
    if (order < 0)
        throw std::logic_error("lookup statement without its ORDER BY marker");
    // Dropping everything from the last marker to the end keeps repeated sorts from piling up
    // ORDER BY lines.
    lines.erase(lines.begin() + order, lines.end());
    lines.append(QLatin1String(kOrderMarker));
    lines.append(QStringLiteral("ORDER BY ") + quotedIdentifier(columnName));
    query.setLines(lines);
}

} // namespace norva::lookup

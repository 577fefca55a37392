// Scanning statement text for ":NAME" parameters, skipping literals, quoted identifiers and
// comments, and building the "?N" text for the driver.
#include "SqlParameters.h"

#include <QHash>

namespace norva::db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
            || c == QLatin1Char('#');
}

// Index just past the first occurrence of close at or after from (the end of a literal, quoted
// identifier or comment); the end of the text when close never occurs.
qsizetype skipTo(const QString &text, qsizetype from, QStringView close)
{
    const qsizetype end = text.indexOf(close, from);
    return end < 0 ? text.size() : end + close.size();
}

// When a string literal, quoted identifier or comment starts at i: the index just past its end.
// Otherwise -1.
qsizetype endOfTextOrComment(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
    // A doubled quote inside a literal ends one region and starts the next, which comes to the
    // same thing as skipping it.
    if (c == QLatin1Char('\''))
        return skipTo(text, i + 1, u"'");
    if (c == QLatin1Char('"'))
        return skipTo(text, i + 1, u"\"");
    if (c == QLatin1Char('-') && next == QLatin1Char('-'))
        return skipTo(text, i + 2, u"\n");
    if (c == QLatin1Char('/') && next == QLatin1Char('*'))
        return skipTo(text, i + 2, u"*/");
    return -1;
}

} // namespace

ParsedStatement parseStatement(const QString &text)
{
    ParsedStatement out;
    out.driverText.reserve(text.size());
    QHash<QString, qsizetype> indexOfName; // by case-folded name: linear time in the parameters

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        qsizetype end = endOfTextOrComment(text, i);
        if (end < 0 && c == QLatin1Char(':') && !next.isNull() && isNameChar(next)) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(text.at(j)))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            const QString key = name.toCaseFolded();
            qsizetype index = indexOfName.value(key, -1);
            if (index < 0) {
                index = out.names.size();
                indexOfName.insert(key, index);
                out.names.append(name);
            }
            out.driverText += QLatin1Char('?');
            out.driverText += QString::number(index + 1);
            i = j;
            continue;
        }
        if (end < 0)
            end = i + 1;
        out.driverText += QStringView(text).mid(i, end - i);
        i = end;
    }
    return out;
}

PositionalStatement positionalStatement(const QString &driverText)
{
    PositionalStatement out;
    out.text.reserve(driverText.size());
    const qsizetype n = driverText.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype end = endOfTextOrComment(driverText, i);
        if (end < 0 && driverText.at(i) == QLatin1Char('?') && i + 1 < n
            && driverText.at(i + 1).isDigit()) {
            qsizetype j = i + 1;
            while (j < n && driverText.at(j).isDigit())
                ++j;
            out.order.push_back(QStringView(driverText).mid(i + 1, j - i - 1).toInt() - 1);
            out.text += QLatin1Char('?');
            i = j;
            continue;
        }
        if (end < 0)
            end = i + 1;
        out.text += QStringView(driverText).mid(i, end - i);
        i = end;
    }
    return out;
}

} // namespace norva::db

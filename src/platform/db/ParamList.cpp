// Connection parameter lines: parsing from text and lookup by name.
#include "ParamList.h"

namespace norva::db {

namespace {

QStringView lineName(const QString &line)
{
    // For example, "USER=a=b" has the name "USER"; a line with no '=' is all name.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QStringView(line) : QStringView(line).left(eq);
}

} // namespace

ParamList ParamList::fromText(const QString &text)
{
    ParamList list;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Each line is copied so that the '\r' of a "\r\n" break can be chopped. A line is dropped
    // only when it is blank after trimming, but it is kept untrimmed, so leading spaces remain
    // part of its name.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            list.m_lines.append(line);
    }
    return list;
}

QString ParamList::text() const
{
    QString out;
    for (const QString &line : m_lines) {
        out += line;
        out += QLatin1Char('\n');
    }
    return out;
}

std::optional<QString> ParamList::find(const QString &name) const
{
    for (const QString &line : m_lines) {
        const QStringView n = lineName(line);
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n.size() == line.size() ? QString() : line.mid(n.size() + 1);
    }
    return std::nullopt;
}

QString ParamList::value(const QString &name, const QString &fallback) const
{
    return find(name).value_or(fallback);
}

void ParamList::setValue(const QString &name, const QString &value)
{
    for (QString &line : m_lines) {
        const QStringView n = lineName(line);
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            // The line keeps its own spelling of the name and only the value changes; later lines
            // with the same name are left as they were.
            line = n.toString() + QLatin1Char('=') + value;
            return;
        }
    }
    m_lines.append(name + QLatin1Char('=') + value);
}

} // namespace norva::db

// The connection parameters of a Database: an ordered list of "NAME=value" lines, handed to
// the driver as they stand. A name is the text before the first '=' of its line; it is looked
// up without regard to letter case and the first line with that name wins, so a list may hold
// the same name twice and only the earlier line counts.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace norva::db {

class ParamList
{
public:
    ParamList() = default;
    explicit ParamList(const QStringList &lines) : m_lines(lines) { }

    // Builds a list from text, one line per line break ("\n" or "\r\n"); a trailing line break
    // adds no empty line, and blank lines are dropped.
    static ParamList fromText(const QString &text);

    const QStringList &lines() const { return m_lines; }
    // The lines, each ended by "\n".
    QString text() const;
    bool isEmpty() const { return m_lines.isEmpty(); }
    int size() const { return int(m_lines.size()); }

    // The value of the first line whose name equals name without regard to case; nullopt when
    // no line has that name. A line "NAME=" gives an empty value, a line without '=' is a name
    // with an empty value.
    std::optional<QString> find(const QString &name) const;
    // As find(), with fallback when the name is missing.
    QString value(const QString &name, const QString &fallback = {}) const;
    bool contains(const QString &name) const { return find(name).has_value(); }

    // Replaces the value of the first line with that name, or appends "NAME=value".
    void setValue(const QString &name, const QString &value);
    void append(const QString &line) { m_lines.append(line); }

    bool operator==(const ParamList &other) const = default;

private:
    QStringList m_lines;
};

} // namespace norva::db

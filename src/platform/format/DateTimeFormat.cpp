// FormatDateTime-style date and time patterns.
#include "DateTimeFormat.h"

#include <algorithm>

namespace norva::format {

namespace {

// Either quote character opens a literal, and only the same character closes it.
bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool startsWithAt(const QString &s, qsizetype i, QLatin1StringView word)
{
    // mid() stops at the end of the string, so a word cut short at the end of the pattern does not
    // match.
    return s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Whether the pattern holds an am/pm specifier outside quotes, which makes hours 12-based.
bool hasAmPm(const QString &p)
{
    // Quoted text is skipped, so a literal "'am/pm'" does not switch hours to 12-based. An
    // unclosed quote skips to the end.
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (isQuote(p[i])) {
            const QChar q = p[i];
            for (++i; i < p.size() && p[i] != q; ++i) { }
            continue;
        }
        if (startsWithAt(p, i, QLatin1StringView("am/pm"))
            || startsWithAt(p, i, QLatin1StringView("a/p")))
            return true;
    }
    return false;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Holds one output string that every nested run() call appends to. The settings are held by
// reference and must outlive the Formatter.
class Formatter
{
public:
    Formatter(const QDateTime &dt, const FormatSettings &s)
        : m_date(dt.date()), m_time(dt.time()), m_s(s)
    { }

    void run(const QString &p, int depth)
    {
        // Nested formats ("ddddd", "t", "c") may not nest further: a settings pattern that
        // names itself must not recurse for ever.
        if (depth > 2)
            return;
        // Each pattern decides this for itself, so a nested settings pattern gets 12-hour hours
        // only if it holds its own am/pm.
        const bool twelveHour = hasAmPm(p);
        QChar lastToken;
        for (qsizetype i = 0; i < p.size();) {
            const QChar ch = p[i];
            if (isQuote(ch)) {
                qsizetype j = i + 1;
                while (j < p.size() && p[j] != ch)
                    ++j;
                m_out += p.mid(i + 1, j - i - 1);
                // With an unclosed quote, the rest of the pattern is printed as literal text and
                // the loop ends.
                i = j < p.size() ? j + 1 : j;
                continue;
            }
            QChar token = ch.toUpper();
            if (token.isLetter()) {
                // For example, in "hh:mm" the last letter before "m" is H, so "mm" prints minutes.
                // In "hh dd mm" the "d" resets this, and "mm" prints the month.
                if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                    token = QLatin1Char('N');
                lastToken = token;
            }
            qsizetype run = 1;
            // The run is counted without regard to case, so "dDd" counts as three d's.
            while (i + run < p.size() && p[i + run].toUpper() == ch.toUpper())
                ++run;
            if (token == QLatin1Char('A')) {
                if (startsWithAt(p, i, QLatin1StringView("am/pm"))) {
                    // Prints "am" or "pm" in the case written, e.g. "AM/PM" at 14:00 gives "PM".
                    // `run` is ignored because the whole five-character word is used.
                    m_out += p.mid(m_time.hour() < 12 ? i : i + 3, 2);
                    i += 5;
                    continue;
                }
                if (startsWithAt(p, i, QLatin1StringView("a/p"))) {
                    m_out += p.mid(m_time.hour() < 12 ? i : i + 2, 1);
                    i += 3;
                    continue;
                }
            }
            // consume() may use fewer characters than the run holds. For example, "hhh" prints
            // "hh" here, and the third "h" starts a new run.
            i += consume(token, run, twelveHour, p, i, depth);
        }
    }

    QString result() const { return m_out; }

private:
    // Prints the specifier `token` written `count` times; returns how many characters it used.
    qsizetype consume(QChar token, qsizetype count, bool twelveHour, const QString &p, qsizetype at,
                      int depth)
    {
        const qsizetype upToTwo = std::min<qsizetype>(count, 2);
        switch (token.unicode()) {
        case 'D':
            // Any run of five or more d's, e.g. "ddddddd", is used whole for the short date.
            if (count >= 5)
                run(m_s.shortDateFormat, depth + 1);
            else if (count == 4)
                m_out += m_s.locale.dayName(m_date.dayOfWeek(), QLocale::LongFormat);
            else if (count == 3)
                m_out += m_s.locale.dayName(m_date.dayOfWeek(), QLocale::ShortFormat);
            else
                m_out += number(m_date.day(), count);
            return count;
        case 'M':
            if (count >= 4)
                m_out += m_s.locale.monthName(m_date.month(), QLocale::LongFormat);
            else if (count == 3)
                m_out += m_s.locale.monthName(m_date.month(), QLocale::ShortFormat);
            else
                m_out += number(m_date.month(), count);
            return count;
        case 'Y':
            // A run of one or two y's gives the year mod 100, zero-padded: 2024 → "24", 2005 →
            // "05". Three or more give at least four digits.
            if (count <= 2)
                m_out += twoDigits(m_date.year() % 100);
            else
                m_out += QStringLiteral("%1").arg(m_date.year(), 4, 10, QLatin1Char('0'));
            return count;
        case 'H': {
            int h = m_time.hour();
            if (twelveHour) {
                // 0 → 12, 13 → 1, 12 → 12.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            m_out += number(h, upToTwo);
            return upToTwo;
        }
        case 'N':
            m_out += number(m_time.minute(), upToTwo);
            return upToTwo;
        case 'S':
            m_out += number(m_time.second(), upToTwo);
            return upToTwo;
        case 'Z':
            // Runs longer than three are used three at a time, so the characters left over start a
            // new specifier.
            if (count >= 3) {
                m_out += QStringLiteral("%1").arg(m_time.msec(), 3, 10, QLatin1Char('0'));
                return 3;
            }
            m_out += QString::number(m_time.msec());
            return 1;
        case 'T':
            run(count >= 2 ? m_s.longTimeFormat : m_s.shortTimeFormat, depth + 1);
            // "t" or "tt" is used here. A third "t" starts a new specifier.
            return upToTwo;
        case 'C':
            run(m_s.shortDateFormat, depth + 1);
            // At exactly midnight only the date is printed.
            if (m_time != QTime(0, 0)) {
                m_out += QLatin1Char(' ');
                run(m_s.longTimeFormat, depth + 1);
            }
            return 1;
        case '/':
            m_out += m_s.dateSeparator;
            return 1;
        case ':':
            m_out += m_s.timeSeparator;
            return 1;
        default:
            // The pattern's own character is printed, not the uppercased token.
            m_out += p[at];
            return 1;
        }
    }

    static QString number(int v, qsizetype width)
    {
        // Width 1 prints the number as it is: 5 → "5". Width 2 pads it: 5 → "05".
        return width >= 2 ? twoDigits(v) : QString::number(v);
    }

    QDate m_date;
    QTime m_time;
    const FormatSettings &m_s;
    QString m_out;
};

} // namespace

QString formatDateTime(const QString &pattern, const QDateTime &value,
                       const FormatSettings &settings)
{
    if (!value.isValid())
        return {};
    Formatter f(value, settings);
    f.run(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
    return f.result();
}

} // namespace norva::format

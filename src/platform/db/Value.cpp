// Conversions of a database value between its types.
#include "Value.h"

#include "ConversionErrors.h"
#include "DatabaseError.h"

#include <cmath>
#include <limits>

namespace norva::db {

namespace {

// "yyyy-MM-dd HH:mm:ss", written digit by digit for the years 1 to 9999 (a report reads
// thousands of dates; QDateTime::toString parses its format each time), by Qt otherwise.
QString dateTimeText(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (!d.isValid() || !t.isValid() || d.year() < 1 || d.year() > 9999)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString text(19, Qt::Uninitialized);
    QChar *c = text.data();
    const auto put = [&c](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            c[i] = QChar(u'0' + value % 10);
        c += digits;
    };
    put(d.year(), 4);
    *c++ = u'-';
    put(d.month(), 2);
    *c++ = u'-';
    put(d.day(), 2);
    *c++ = u' ';
    put(t.hour(), 2);
    *c++ = u':';
    put(t.minute(), 2);
    *c++ = u':';
    put(t.second(), 2);
    return text;
}

// Number to text the way Oracle prints it: whole values without a decimal part, others with
// as many digits as they need and a point as the decimal separator.
QString numberText(double v)
{
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<std::int64_t>(v));
    return QString::number(v, 'g', 15);
}

double parseNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw DatabaseError(oracle::invalidNumber());
    return v;
}

// Reads "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" by hand: QDateTime::fromString consults the
// local time zone (a stat of /etc/localtime) on every call, which dominates a walk over dates.
// Invalid for any other text or an impossible date or time.
QDateTime parseDateTimeText(const QString &t)
{
    if (t.size() != 10 && t.size() != 19)
        return {};
    int fields[6] = { 0, 0, 0, 0, 0, 0 };
    // Position, length and the separator that follows, for each field.
    static constexpr struct
    {
        int at, len;
        char sep;
    } layout[6] = { { 0, 4, '-' },  { 5, 2, '-' },  { 8, 2, ' ' },
                    { 11, 2, ':' }, { 14, 2, ':' }, { 17, 2, 0 } };
    const int count = t.size() == 10 ? 3 : 6;
    for (int f = 0; f < count; ++f) {
        int v = 0;
        for (int i = 0; i < layout[f].len; ++i) {
            const QChar c = t.at(layout[f].at + i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
            v = v * 10 + (c.unicode() - '0');
        }
        fields[f] = v;
        const int sepAt = layout[f].at + layout[f].len;
        if (f + 1 < count && t.at(sepAt) != QLatin1Char(layout[f].sep))
            return {};
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

Value Value::dateTime(const QDateTime &v)
{
    return Value(Storage(std::in_place_index<4>, naive(v)));
}

QDateTime Value::naive(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    if (dt.timeSpec() == Qt::UTC)
        return dt;
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

std::int64_t Value::asInteger() const
{
    switch (type()) {
    case ValueType::Null:
        return 0;
    case ValueType::Integer:
        return std::get<1>(m_value);
    case ValueType::Float: {
        const double v = std::get<2>(m_value);
        // Out-of-range or NaN values must not reach a float-to-integer conversion (undefined).
        if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18)
            throw DatabaseError(oracle::numericOverflow());
        return static_cast<std::int64_t>(std::llround(v));
    }
    case ValueType::Text: {
        const double v = parseNumber(std::get<3>(m_value));
        return Value::real(v).asInteger();
    }
    case ValueType::DateTime:
    case ValueType::Blob:
        break;
    }
    throw DatabaseError(oracle::expectedNumber());
}

double Value::asFloat() const
{
    switch (type()) {
    case ValueType::Null:
        return 0.0;
    case ValueType::Integer:
        return static_cast<double>(std::get<1>(m_value));
    case ValueType::Float:
        return std::get<2>(m_value);
    case ValueType::Text:
        return parseNumber(std::get<3>(m_value));
    case ValueType::DateTime:
    case ValueType::Blob:
        break;
    }
    throw DatabaseError(oracle::expectedNumber());
}

QString Value::asText() const
{
    switch (type()) {
    case ValueType::Null:
        return {};
    case ValueType::Integer:
        return QString::number(std::get<1>(m_value));
    case ValueType::Float:
        return numberText(std::get<2>(m_value));
    case ValueType::Text:
        return std::get<3>(m_value);
    case ValueType::DateTime:
        return dateTimeText(std::get<4>(m_value));
    case ValueType::Blob:
        return QString::fromUtf8(std::get<5>(m_value));
    }
    return {};
}

QDateTime Value::asDateTime() const
{
    switch (type()) {
    case ValueType::Null:
        return {};
    case ValueType::DateTime:
        return std::get<4>(m_value);
    case ValueType::Text: {
        const QDateTime dt = parseDateTimeText(std::get<3>(m_value));
        if (dt.isValid())
            return dt;
        break;
    }
    case ValueType::Integer:
    case ValueType::Float:
    case ValueType::Blob:
        break;
    }
    throw DatabaseError(oracle::nonNumericCharacter());
}

QByteArray Value::asBlob() const
{
    switch (type()) {
    case ValueType::Null:
        return {};
    case ValueType::Blob:
        return std::get<5>(m_value);
    default:
        return asText().toUtf8();
    }
}

namespace oracle {

QString invalidNumber()
{
    return QStringLiteral("ORA-01722: invalid number");
}

QString numericOverflow()
{
    return QStringLiteral("ORA-01426: numeric overflow");
}

QString expectedNumber()
{
    return QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER");
}

QString nonNumericCharacter()
{
    return QStringLiteral(
            "ORA-01858: a non-numeric character was found where a numeric was expected");
}

} // namespace oracle

} // namespace norva::db

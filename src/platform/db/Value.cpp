// Conversions of a database value between its types.
#include "Value.h"

#include "DatabaseError.h"


#include <cmath>
#include <limits>

namespace norva::db {

namespace {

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
        throw DatabaseError(QStringLiteral("ORA-01722: invalid number"));
    return v;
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
            throw DatabaseError(QStringLiteral("ORA-01426: numeric overflow"));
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
    throw DatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER"));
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
    throw DatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER"));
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
        return std::get<4>(m_value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
        const QString &t = std::get<3>(m_value);
        for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
            QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
            if (dt.isValid())
                return naive(dt);
        }
        break;
    }
    case ValueType::Integer:
    case ValueType::Float:
    case ValueType::Blob:
        break;
    }
    throw DatabaseError(QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected"));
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

} // namespace norva::db

// A typed value as it travels between the program and a database: null, whole number,
// floating-point number, text, date-time or byte string.
//
// Date-times are naive wall-clock values, as Oracle's DATE holds them: no time zone and no
// daylight-saving rules. They are kept in a QDateTime marked as UTC only so that no
// local-time rule can shift or reject them (midnight on a daylight-saving day always exists).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <variant>

namespace norva::db {

enum class ValueType { Null, Integer, Float, Text, DateTime, Blob };

class Value
{
public:
    Value() = default; // null
    static Value integer(std::int64_t v) { return Value(Storage(std::in_place_index<1>, v)); }
    static Value real(double v) { return Value(Storage(std::in_place_index<2>, v)); }
    static Value text(const QString &v) { return Value(Storage(std::in_place_index<3>, v)); }
    static Value dateTime(const QDateTime &v);
    static Value date(const QDate &d) { return dateTime(QDateTime(d, QTime(0, 0), Qt::UTC)); }
    static Value blob(const QByteArray &v) { return Value(Storage(std::in_place_index<5>, v)); }

    ValueType type() const { return static_cast<ValueType>(m_value.index()); }
    bool isNull() const { return m_value.index() == 0; }

    // Conversions follow what the query component of the original platform did: numbers
    // convert between themselves, text converts to a number when it holds one (else a
    // DatabaseError), null converts to 0, empty text, an invalid date-time or empty bytes.
    std::int64_t asInteger() const;
    double asFloat() const;
    QString asText() const;
    QDateTime asDateTime() const;
    QByteArray asBlob() const;
    bool asBoolean() const { return asInteger() != 0; }

    bool operator==(const Value &other) const = default;

    // Turns any wall-clock QDateTime (local or otherwise) into the naive form used here.
    static QDateTime naive(const QDateTime &dt);

private:
    using Storage =
            std::variant<std::monostate, std::int64_t, double, QString, QDateTime, QByteArray>;
    explicit Value(Storage s) : m_value(std::move(s)) { }
    Storage m_value;
};

} // namespace norva::db

// The named parameters of a statement: one Param per distinct name found in the text (see
// SqlParameters.h), holding one typed value that binds every occurrence of the name.
//
// A Param starts null. Text is kept as given, but an empty text reaches the driver as null, as
// Oracle stores it.
#pragma once

#include "Value.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace norva::db {

class Param
{
public:
    explicit Param(const QString &name) : m_name(name) { }

    const QString &name() const { return m_name; }
    const Value &value() const { return m_value; }
    ValueType type() const { return m_value.type(); }
    bool isNull() const { return m_value.isNull(); }

    void setValue(const Value &value) { m_value = value; }
    void clear() { m_value = Value(); }
    void setInteger(std::int64_t v) { m_value = Value::integer(v); }
    void setFloat(double v) { m_value = Value::real(v); }
    void setText(const QString &v) { m_value = Value::text(v); }
    // A naive wall-clock date-time (see Value.h); an invalid QDateTime sets null.
    void setDateTime(const QDateTime &v);
    // The date at midnight; an invalid QDate sets null.
    void setDate(const QDate &v);
    void setBlob(const QByteArray &v) { m_value = Value::blob(v); }

    // The value as handed to the driver: empty text becomes null.
    Value boundValue() const;

private:
    QString m_name;
    Value m_value;
};

class Params
{
public:
    int count() const { return int(m_params.size()); }
    bool isEmpty() const { return m_params.empty(); }
    Param &at(int index) { return m_params.at(std::size_t(index)); }
    const Param &at(int index) const { return m_params.at(std::size_t(index)); }

    // nullptr when no parameter has that name (compared without regard to case).
    Param *find(const QString &name);
    const Param *find(const QString &name) const;
    // Throws DatabaseError "Parameter 'NAME' not found" for an unknown name.
    Param &byName(const QString &name);
    const Param &byName(const QString &name) const;

    // Replaces the parameters by one per name, in order; a name that was there before keeps
    // its value, so that rewriting a statement does not lose values already set.
    void rebuild(const QStringList &names);
    // The bound values in order, as the driver expects them (values[N - 1] for "?N").
    std::vector<Value> boundValues() const;
    void clearValues();

private:
    std::vector<Param> m_params;
};

} // namespace norva::db

// Named statement parameters and their bound values.
#include "Param.h"

#include "DatabaseError.h"

#include <QHash>

namespace norva::db {

void Param::setDateTime(const QDateTime &v)
{
    // An invalid QDateTime, including a default-constructed one, sets null rather than storing an
    // invalid date-time.
    m_value = v.isValid() ? Value::dateTime(v) : Value();
}

void Param::setDate(const QDate &v)
{
    m_value = v.isValid() ? Value::date(v) : Value();
}

Value Param::boundValue() const
{
    // Only exactly empty text becomes null; text made of spaces is bound as it stands.
    if (m_value.type() == ValueType::Text && m_value.asText().isEmpty())
        return Value();
    return m_value;
}

Param *Params::find(const QString &name)
{
    // Linear and case-insensitive; the first Param whose name matches is returned.
    for (Param &p : m_params) {
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const Param *Params::find(const QString &name) const
{
    // Shares the search with the non-const overload and returns its result as const.
    return const_cast<Params *>(this)->find(name);
}

Param &Params::byName(const QString &name)
{
    if (Param *p = find(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

const Param &Params::byName(const QString &name) const
{
    return const_cast<Params *>(this)->byName(name);
}

void Params::rebuild(const QStringList &names)
{
    // Values kept by name; a hash, so that a statement of many parameters costs linear time.
    QHash<QString, const Param *> previous;
    // Keys are case-folded on both sides. For example, old A=1 and B=2 with names "b" and "C" give
    // b=2 and C null, and A is dropped. The pointers point into m_params and stay valid until the
    // move at the end.
    previous.reserve(qsizetype(m_params.size()));
    for (const Param &p : m_params)
        previous.insert(p.name().toCaseFolded(), &p);
    std::vector<Param> rebuilt;
    rebuilt.reserve(std::size_t(names.size()));
    for (const QString &name : names) {
        rebuilt.emplace_back(name);
        if (const Param *old = previous.value(name.toCaseFolded()))
            rebuilt.back().setValue(old->value());
    }
    m_params = std::move(rebuilt);
}

std::vector<Value> Params::boundValues() const
{
    std::vector<Value> values;
    values.reserve(m_params.size());
    // The order follows the names, which is the ?N numbering the driver reads.
    for (const Param &p : m_params)
        values.push_back(p.boundValue());
    return values;
}

void Params::clearValues()
{
    // The names stay; only the values become null.
    for (Param &p : m_params)
        p.clear();
}

} // namespace norva::db

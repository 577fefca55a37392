// The one failure type of the access layer. Its text is the server's message, for example
// "ORA-00942: table or view does not exist"; it never holds a password nor the text of a
// statement that may hold one.
#pragma once

#include <QString>

#include <stdexcept>

namespace norva::db {

class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    { }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace norva::db

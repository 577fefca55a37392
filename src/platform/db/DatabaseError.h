// The one failure type of the access layer. Its text is the server's message, for example
// "ORA-00942: table or view does not exist"; it never holds a password nor the text of a
// statement that may hold one. A driver that reaches a server through a standard interface
// also keeps the five-character SQLSTATE and the server's own error number (Oracle's ORA
// number); both are empty / 0 where the driver has none.
#pragma once

#include <QString>

#include <stdexcept>

namespace norva::db {

class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, const QString &sqlState = QString(),
                           long nativeCode = 0)
        : std::runtime_error(message.toStdString()),
          m_message(message),
          m_sqlState(sqlState),
          m_nativeCode(nativeCode)
    { }
    const QString &message() const { return m_message; }
    const QString &sqlState() const { return m_sqlState; }
    long nativeCode() const { return m_nativeCode; }

private:
    QString m_message;
    QString m_sqlState;
    long m_nativeCode;
};

} // namespace norva::db

// ODBC handles owned by objects, and the server's diagnostics turned into a DatabaseError.
#pragma once

#include "platform/db/DatabaseError.h"

#include <QString>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace norva::db::odbc {

// One ODBC handle (environment, connection or statement), freed with its owner.
class Handle
{
public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE parent);
    ~Handle() { reset(); }
    Handle(Handle &&other) noexcept
        : m_type(other.m_type), m_handle(std::exchange(other.m_handle, nullptr))
    { }
    Handle &operator=(Handle &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_type = other.m_type;
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }
    void reset();

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_handle = nullptr;
};

// The diagnostics of a failed call, as the module shows them: the server's text (from "ORA-"
// on where the server gives an Oracle message, without the driver manager's and driver's
// "[vendor]" prefixes), with the SQLSTATE and the server's error number of the first record.
// Any occurrence of the statement text or of a secret is cut out: servers and drivers
// sometimes echo them.
struct Diagnostics
{
    QString message;
    QString sqlState;
    long nativeCode = 0;
};

// One diagnostic record's text as the server wrote it: "[unixODBC][Oracle][ODBC][Ora]ORA-00942:
// ..." becomes "ORA-00942: ...", "[unixODBC]ERROR: ..." becomes "ERROR: ...".
QString serverText(QString text);

// The message of a failure from its records' texts, with the statement's text and the secret cut
// out wherever a server or driver echoed them.
QString failureMessage(const QStringList &texts, const QString &statement, const QString &secret);

Diagnostics readDiagnostics(const Handle &handle, const QString &statement = QString(),
                            const QString &secret = QString());
DatabaseError toError(const Diagnostics &diagnostics);

// Whether the diagnostics say that the link to the server is gone: SQLSTATE class 08
// (connection exception) or Oracle's end-of-channel and not-connected errors.
bool meansConnectionLost(const Diagnostics &diagnostics);

inline bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// QString <-> the driver manager's 16-bit characters (unixODBC: UTF-16).
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC built with 16-bit SQLWCHAR");
inline const SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}
inline QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString(reinterpret_cast<const QChar *>(text), length);
}

} // namespace norva::db::odbc

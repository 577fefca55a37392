// ODBC handles and diagnostics.
#include "OdbcHandles.h"

#include <QStringList>

#include <array>

namespace norva::db::odbc {

// A failed allocation throws, so a Handle that has finished constructing always starts with a live
// handle.
Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type)
{
    if (!succeeded(SQLAllocHandle(type, parent, &m_handle))) {
        m_handle = nullptr;
        throw DatabaseError(QStringLiteral("Não foi possível reservar um descritor ODBC."));
    }
}

// A second call returns at once because m_handle is null. A connection handle is disconnected
// first, since freeing a connected connection handle fails.
void Handle::reset()
{
    if (!m_handle)
        return;
    if (m_type == SQL_HANDLE_DBC)
        SQLDisconnect(m_handle);
    SQLFreeHandle(m_type, m_handle);
    m_handle = nullptr;
}

namespace {

// Matching ignores case; an empty part, or one shorter than four characters after trimming, is
// never replaced.
void cutOut(QString &text, const QString &part, const QString &replacement)
{
    const QString trimmed = part.trimmed();
    // Short fragments are no secret worth the damage of cutting every occurrence.
    if (trimmed.size() >= 4)
        text.replace(trimmed, replacement, Qt::CaseInsensitive);
}

} // namespace

// Everything from the first "ORA-" on is kept, dropping any driver prefixes. Otherwise, leading
// bracketed tags are stripped one by one: "[A][B] Login failed" gives "Login failed".
QString serverText(QString text)
{
    const qsizetype ora = text.indexOf(QLatin1String("ORA-"));
    if (ora >= 0)
        return text.mid(ora).trimmed();
    while (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            break;
        text.remove(0, close + 1);
    }
    return text.trimmed();
}

// Duplicate lines are dropped, keeping the first occurrence in order. The statement and the secret
// are cut out after joining, so they are removed from every line.
QString failureMessage(const QStringList &texts, const QString &statement, const QString &secret)
{
    QStringList lines;
    for (const QString &text : texts) {
        const QString line = serverText(text);
        if (!line.isEmpty() && !lines.contains(line))
            lines.append(line);
    }
    QString message = lines.join(QLatin1Char('\n'));
    cutOut(message, statement, QStringLiteral("(comando)"));
    cutOut(message, secret, QStringLiteral("****"));
    if (message.isEmpty())
        message = QStringLiteral("O servidor recusou o comando sem mensagem.");
    return message;
}

Diagnostics readDiagnostics(const Handle &handle, const QString &statement, const QString &secret)
{
    Diagnostics out;
    QStringList texts;
    // Reads at most 20 records and stops at the first failing call, which includes SQL_NO_DATA
    // after the last record. SQLSTATE and native code come from the first record only.
    for (SQLSMALLINT record = 1; record <= 20; ++record) {
        std::array<SQLWCHAR, 6> state{};
        SQLINTEGER native = 0;
        std::array<SQLWCHAR, 2048> text{};
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
                SQLGetDiagRecW(handle.type(), handle.get(), record, state.data(), &native,
                               text.data(), SQLSMALLINT(text.size()), &length);
        if (!succeeded(rc))
            break;
        if (record == 1) {
            out.sqlState = fromWide(state.data(), 5);
            out.nativeCode = long(native);
        }
        // A message longer than the buffer is cut to 2047 characters.
        texts.append(fromWide(text.data(), qMin<qsizetype>(length, text.size() - 1)));
    }
    out.message = failureMessage(texts, statement, secret);
    return out;
}

DatabaseError toError(const Diagnostics &diagnostics)
{
    QString text = diagnostics.message;
    // An Oracle message carries its own number; for any other server the SQLSTATE is what a
    // support person looks up.
    if (!text.startsWith(QLatin1String("ORA-")) && !diagnostics.sqlState.isEmpty())
        text += QStringLiteral(" (SQLSTATE %1)").arg(diagnostics.sqlState);
    return DatabaseError(text, diagnostics.sqlState, diagnostics.nativeCode);
}

// SQLSTATE class 08 is the standard connection-exception class. The native codes count only when
// the message starts with "ORA-", so another server's error with the same number is not taken as a
// lost connection.
bool meansConnectionLost(const Diagnostics &diagnostics)
{
    if (diagnostics.sqlState.startsWith(QLatin1String("08")))
        return true;
    // ORA-00028 session killed, ORA-01012 not logged on, ORA-03113 end-of-file on
    // communication channel, ORA-03114 not connected, ORA-03135 connection lost contact,
    // ORA-12537 / ORA-12570 / ORA-12571 network errors.
    switch (diagnostics.nativeCode) {
    case 28:
    case 1012:
    case 3113:
    case 3114:
    case 3135:
    case 12537:
    case 12570:
    case 12571:
        return diagnostics.message.startsWith(QLatin1String("ORA-"));
    default:
        return false;
    }
}

} // namespace norva::db::odbc

// The host's own database session: its connection "Host_Base" to the embedded ERP database,
// the company context it sets, and the hand-over rows it writes for the module before DBSync.
#pragma once

#include "HostOptions.h"

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace norva::host {

class HostSession
{
public:
    // Logs on as logon says and makes company (by default the first company the user may
    // see) the session's company context. Throws norva::db::DatabaseError, and OptionsError
    // when the user may see no company.
    HostSession(const HostLogon &logon, std::optional<double> company);

    norva::db::ConnectionHandle handle() const { return m_database.handle(); }
    norva::db::Database &database() { return m_database; }
    double company() const { return m_company; }
    const QString &companyName() const { return m_companyName; }
    const QString &user() const { return m_user; }
    const QString &databasePath() const { return m_databasePath; }

    // The parameters the host hands over, in order: its connection parameters except the
    // password (a password is never written to a table), then "DEFAULT COMPANY" and
    // "LANGUAGE".
    QStringList handOverParameters(int language) const;
    // Writes them as hand-over rows of norva.norva_session through the host's connection:
    // name "*BDE*" + parameter name, value in c_value, position (from 1) in n_value, all bound.
    void writeHandOverRows(int language = 1);

private:
    norva::db::Database m_database;
    QString m_databasePath;
    double m_company = 0;
    QString m_companyName;
    QString m_user;
};

} // namespace norva::host

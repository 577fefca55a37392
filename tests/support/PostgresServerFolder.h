// The folder of the tests' private PostgreSQL server (tests/odbc/postgres-server.sh): the ODBC
// connection string in connection.txt and the login role's user name and password, one a line,
// in credentials.txt. The tests find the folder in NORVA_TEST_POSTGRES; the ODBC benchmark
// starts a server of its own in a folder it names.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace norva::test {

struct PostgresServerFolder
{
    QString folder;
    QString connection;
    QString user;
    QString password;

    // Why the folder cannot be used; empty when it can.
    QString problem() const
    {
        if (folder.isEmpty())
            return QStringLiteral("no server folder (NORVA_TEST_POSTGRES is not set)");
        if (connection.isEmpty() || user.isEmpty())
            return QStringLiteral("no connection.txt or credentials.txt in ") + folder;
        return QString();
    }

    // The access layer's logon lines, with password in place of the role's own.
    QStringList logonLines(const QString &otherPassword) const
    {
        return { QStringLiteral("SERVER NAME=") + connection, QStringLiteral("USER NAME=") + user,
                 QStringLiteral("PASSWORD=") + otherPassword };
    }
    QStringList logonLines() const { return logonLines(password); }

    static PostgresServerFolder read(const QString &folder)
    {
        const auto text = [&folder](const char *name) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                                  : QString();
        };
        PostgresServerFolder out;
        out.folder = folder;
        if (folder.isEmpty())
            return out;
        out.connection = text("connection.txt");
        const QStringList credentials = text("credentials.txt").split(QLatin1Char('\n'));
        if (credentials.size() == 2) {
            out.user = credentials.at(0).trimmed();
            out.password = credentials.at(1).trimmed();
        }
        return out;
    }

    // The server the test suite started.
    static PostgresServerFolder ofTestSuite()
    {
        return read(qEnvironmentVariable("NORVA_TEST_POSTGRES"));
    }
};

} // namespace norva::test

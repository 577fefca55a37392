// Support for the tests of the embedded ERP database: a small database built for the test with
// the provisioning API, logon through the driver, and rows rendered as one line of text so that
// cases read as "SQL in, rows out".
#pragma once

#include "platform/db/Driver.h"
#include "platform/db/Value.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <vector>

// Lets GoogleTest print QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace norva::erpdb::test {

// Passwords of the test database.
inline const QString userName = QStringLiteral("norva");
inline const QString userPassword = QStringLiteral("Segredo#1");
inline const QString rolePassword = QStringLiteral("R0LEPASSWORD29CHARSXYZ0123456");

// A database file in a temporary folder: the schema, the account NORVA (grants on companies 1
// and 2), the account OUTRO (grant on company 3), the role NORVA_USER and a few rows of each
// table (see EngineTestSupport.cpp).
class TestDatabase
{
public:
    TestDatabase();
    const QString &path() const { return m_path; }
    // Logs on as NORVA unless told otherwise.
    std::shared_ptr<db::DriverConnection> connect(const QString &user = userName,
                                                  const QString &password = userPassword) const;
    // Runs SQL of the test's own on the file directly (to prepare or inspect rows).
    void exec(const QString &sql) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A value as text: null, 5, 0.05, 'text', #2024-01-31 10:20:30#, x'0A0B'.
QString render(const db::Value &v);

// Runs sql and renders its rows as "a | b; c | d", or the error text when it fails, or
// "(no rows)" for a statement that returns no cursor.
QString rows(db::DriverConnection &c, const QString &sql,
             const std::vector<db::Value> &values = {});

// The column names of a query, separated by "|".
QString columns(db::DriverConnection &c, const QString &sql,
                const std::vector<db::Value> &values = {});

db::Value date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0);

} // namespace norva::erpdb::test

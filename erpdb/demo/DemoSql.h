// A minimal RAII wrapper of a prepared SQLite statement for the bulk writes of the demo data
// generator. It sits below the Oracle dialect on purpose: the generator fills the physical
// tables directly, which is what makes a million items take seconds.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace norva::erpdb {

// A failure while creating demo data. The text never holds a password.
class DemoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Runs statements without parameters and without rows (pragmas, BEGIN, DDL).
void execSql(sqlite3 *db, const char *sql);

class SqlStatement
{
public:
    SqlStatement(sqlite3 *db, const QByteArray &sql);
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;
    ~SqlStatement();

    // Parameters count from 1, as in SQLite. Texts are UTF-8 and copied by SQLite.
    SqlStatement &bindNull(int index);
    SqlStatement &bind(int index, std::int64_t value);
    SqlStatement &bind(int index, double value);
    SqlStatement &bind(int index, std::string_view utf8);
    SqlStatement &bind(int index, const QString &text); // a null QString binds null
    SqlStatement &bindBlob(int index, const QByteArray &bytes);
    SqlStatement &bindOptional(int index, const std::optional<std::int64_t> &value);

    // Executes a statement that returns no row, then makes it ready for the next binding.
    void run();

    // Executes step by step: true while a row is current. Read with the column accessors.
    bool step();
    int columnCount() const;
    QString columnText(int column) const;

private:
    void check(int result, const char *action);

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace norva::erpdb

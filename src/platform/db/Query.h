// A statement object: the name of the Database it runs on, the statement as ordered lines,
// its named parameters, and after open() a result read forwards one row at a time.
//
// The Database is looked up by name in the Session each time the statement runs; a closed
// Database connects itself first (Database::open). The text handed to the driver has each
// ":NAME" replaced by "?N" (see SqlParameters.h and Driver.h).
//
// Cursor. After open() the first row is current (eof() at once when there is none) and the
// Query has already read the row after it, so hasNext() and peek() tell what comes next without
// moving: a report can print the last row of a group while it knows the group ends. next()
// moves on; past the last row eof() becomes true and the last row stays current. Only the
// current row and the next one are held, so walking any number of rows takes flat memory;
// fetchAll() is for grids, which need every row at once.
//
// Failures are DatabaseError with the server's message; no message carries the statement text.
// The driver's statement is released on every path: a failed open() leaves the Query closed
// and holding nothing.
#pragma once

#include "DatabaseError.h"
#include "Driver.h"
#include "Field.h"
#include "Param.h"
#include "RowSet.h"
#include "Value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace norva::db {

class Database;

class Query
{
public:
    using AfterOpen = std::function<void(Query &)>;

    Query() = default;
    explicit Query(const QString &databaseName) : m_databaseName(databaseName) { }
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    const QString &databaseName() const { return m_databaseName; }
    // Closes the Query when it is open.
    void setDatabaseName(const QString &name);

    // Statement lines. Every change closes the Query, parses the parameters again (values of
    // names that remain are kept) and forgets the display formats.
    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &lines);
    void addLine(const QString &line);
    void clear() { setLines({}); }
    // The lines joined by "\n".
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    // Splits text at line breaks into lines.
    void setText(const QString &text);

    Params &params() { return m_params; }
    const Params &params() const { return m_params; }
    // Throws DatabaseError "Parameter 'NAME' not found" for a name not in the statement.
    Param &param(const QString &name) { return m_params.byName(name); }

    // Runs after every successful open(), with the first row current; a failure in it leaves
    // the Query open and propagates.
    void setAfterOpen(AfterOpen callback) { m_afterOpen = std::move(callback); }

    // Closes the previous result, runs the statement and opens its result. A statement that
    // returns no rows (not a query) throws DatabaseError.
    void open();
    // Closes the previous result and runs a statement whose rows, if any, are not wanted.
    void execSQL();
    // Closes the previous result and runs the statement once: when it returns rows, the Query
    // is open on them as after open() (true); otherwise it stays closed (false). For callers
    // that do not know what kind of statement they hold.
    bool execute();
    void close();
    bool isOpen() const { return m_cursor != nullptr; }

    // Result. A closed Query reads as empty and at its end, as a closed data set did.
    bool isEmpty() const;
    bool eof() const;
    // 1-based number of the current row; 0 when closed or empty.
    int rowNumber() const;
    // Moves to the next row; at the last row, sets eof() and keeps the row current. Throws
    // DatabaseError while closed.
    void next();
    bool hasNext() const;
    // A value of the row after the current one; DatabaseError when there is none.
    Value peek(int column) const;
    Value peek(const QString &columnName) const;

    // Columns of the open result (closed: no columns). Values of an empty result read null;
    // reading a value while closed throws DatabaseError.
    int fieldCount() const;
    QStringList fieldNames() const;
    // Position of the column (without regard to case), -1 when none.
    int fieldIndex(const QString &name) const;
    // Throws DatabaseError "Field 'NAME' not found" for an unknown name, and for a position out
    // of range.
    Field field(int index);
    Field fieldByName(const QString &name);
    Field operator[](const QString &name) { return fieldByName(name); }
    Value value(int index) const;
    Value value(const QString &name) const;

    // Materialises the rows from the current one to the end (all of them right after open()),
    // with column names and types; afterwards the Query is at eof() with the last row current.
    RowSet fetchAll();

private:
    friend class Field;
    friend class Database;
    void requireOpen() const;
    // value(index) without the copy, for Field.
    const Value &currentValue(int index) const;
    int checkedIndex(int index) const;
    QString columnName(int index) const;
    ValueType declaredType(int index) const;
    QString displayFormat(int index) const;
    void setDisplayFormat(int index, const QString &format);
    void statementChanged();
    std::unique_ptr<DriverCursor> run(std::shared_ptr<DriverConnection> &connection);
    bool fetch(std::vector<Value> &row);
    // Called by the Database when it closes its data sets or goes away.
    void databaseClosing() { close(); }

    QString m_databaseName;
    QStringList m_lines;
    QStringList m_paramNames;
    QString m_driverText;
    Params m_params;
    AfterOpen m_afterOpen;
    // Keyed by upper-case column name.
    QHash<QString, QString> m_displayFormats;

    // The open result. The connection is held so that the cursor never outlives it; the cursor
    // is declared after it so that it is destroyed first.
    Database *m_database = nullptr;
    std::shared_ptr<DriverConnection> m_connection;
    std::unique_ptr<DriverCursor> m_cursor;
    QStringList m_columns;
    std::vector<ValueType> m_types;
    std::vector<Value> m_current;
    std::vector<Value> m_next;
    bool m_hasCurrent = false;
    bool m_hasNext = false;
    bool m_eof = true;
    int m_rowNumber = 0;
};

} // namespace norva::db

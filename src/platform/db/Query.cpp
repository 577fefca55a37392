// Statement objects: parameters, running the statement, and the forward cursor with one row of
// look-ahead.
#include "Query.h"

#include "Database.h"
#include "DatabaseError.h"
#include "Driver.h"
#include "Session.h"
#include "SqlParameters.h"

namespace norva::db {

// Closing detaches this Query from its Database, which would otherwise keep a pointer to a
// destroyed object in its list.
Query::~Query()
{
    close();
}

void Query::setDatabaseName(const QString &name)
{
    // The open result stays attached to the Database it was opened on, so it is released before
    // the name can point elsewhere.
    close();
    m_databaseName = name;
}

void Query::setLines(const QStringList &lines)
{
    // Compared before the assignment, so setting identical lines still closes and parses again but
    // keeps the display formats; any different list clears them.
    const bool same = lines == m_lines;
    m_lines = lines;
    statementChanged();
    if (!same)
        m_displayFormats.clear();
}

void Query::addLine(const QString &line)
{
    m_lines.append(line);
    statementChanged();
    m_displayFormats.clear();
}

void Query::setText(const QString &text)
{
    // Example: "a\r\nb" gives the lines "a" and "b". An empty text would split into one empty
    // line, so it is cleared to give no lines at all.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (text.isEmpty())
        lines.clear();
    setLines(lines);
}

void Query::statementChanged()
{
    // The open result belongs to the old text, so it goes first. The names and the driver text are
    // then derived from the joined lines, and rebuild keeps the values of names that remain.
    close();
    ParsedStatement parsed = parseStatement(text());
    m_paramNames = std::move(parsed.names);
    m_driverText = std::move(parsed.driverText);
    m_params.rebuild(m_paramNames);
}

std::unique_ptr<DriverCursor> Query::run(std::shared_ptr<DriverConnection> &connection)
{
    // The Database is found by name on every run, and connection() may connect or log on again.
    // The connection is passed out through the reference so that the caller keeps it alive as long
    // as the cursor.
    Database &database = Session::instance().database(m_databaseName);
    connection = database.connection();
    return connection->execute(m_driverText, m_params.boundValues());
}

void Query::open()
{
    // The statement has already run when this throws; only the absence of rows is reported.
    if (!execute())
        throw DatabaseError(QStringLiteral("The statement returned no result set"));
}

namespace {

// Tells the session's statement observer that a statement runs, for the life of the guard.
class StatementRunning
{
public:
    StatementRunning() : m_observer(Session::instance().statementObserver())
    {
        if (m_observer)
            m_observer(true);
    }
    ~StatementRunning()
    {
        if (m_observer)
            m_observer(false);
    }
    StatementRunning(const StatementRunning &) = delete;
    StatementRunning &operator=(const StatementRunning &) = delete;

private:
    Session::StatementObserver m_observer;
};

} // namespace

bool Query::execute()
{
    // The guard comes first, so the observer hears false on every exit, including a throw from
    // run() or fetch().
    StatementRunning running;
    close();
    // Everything is built in locals and moved into the Query only once the first rows are
    // read, so a failure on the way releases the driver's statement and leaves no trace. The
    // cursor is declared after the connection so that it goes first.
    std::shared_ptr<DriverConnection> connection;
    std::unique_ptr<DriverCursor> cursor = run(connection);
    if (!cursor)
        return false;

    const int columns = cursor->columnCount();
    QStringList names;
    std::vector<ValueType> types;
    names.reserve(columns);
    types.reserve(std::size_t(columns));
    for (int c = 0; c < columns; ++c) {
        names.append(cursor->columnName(c));
        types.push_back(cursor->declaredType(c));
    }
    m_cursor = std::move(cursor);
    m_connection = std::move(connection);
    m_columns = std::move(names);
    m_types = std::move(types);
    try {
        // The current row is read, and the look-ahead only when a current row exists. A driver
        // failure here closes the Query, which releases the cursor and the connection, and then
        // propagates.
        m_hasCurrent = fetch(m_current);
        m_hasNext = m_hasCurrent && fetch(m_next);
    } catch (...) {
        close();
        throw;
    }
    m_eof = !m_hasCurrent;
    m_rowNumber = m_hasCurrent ? 1 : 0;
    // Attached only after the rows are read, so a failed open never leaves the Database holding
    // this Query.
    m_database = &Session::instance().database(m_databaseName);
    m_database->attach(this);
    if (m_afterOpen)
        m_afterOpen(*this);
    return true;
}

void Query::execSQL()
{
    close();
    // The connection is declared before the cursor, so at the end of the scope the cursor is
    // destroyed first.
    std::shared_ptr<DriverConnection> connection;
    // Rows of a statement run this way are not wanted; the cursor is dropped at once.
    std::unique_ptr<DriverCursor> cursor = run(connection);
}

void Query::close()
{
    if (m_database) {
        m_database->detach(this);
        m_database = nullptr;
    }
    // Detaching comes first, so the Database's list never holds a closed Query. The cursor is
    // released before the connection because a cursor must not outlive its connection.
    m_cursor.reset();
    m_connection.reset();
    m_columns.clear();
    m_types.clear();
    m_current.clear();
    m_next.clear();
    m_hasCurrent = false;
    m_hasNext = false;
    m_eof = true;
    m_rowNumber = 0;
}

bool Query::fetch(std::vector<Value> &row)
{
    // Requires an open cursor and the column names already stored, because the row is sized from
    // m_columns.
    if (!m_cursor->next())
        return false;
    // The vector keeps its capacity from row to row, so walking allocates only for the values.
    const std::size_t columns = m_columns.size();
    row.resize(columns);
    for (std::size_t c = 0; c < columns; ++c)
        row[c] = m_cursor->value(int(c));
    return true;
}

void Query::requireOpen() const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

bool Query::isEmpty() const
{
    return !m_hasCurrent;
}

bool Query::eof() const
{
    return m_eof;
}

int Query::rowNumber() const
{
    return m_rowNumber;
}

void Query::next()
{
    requireOpen();
    // With three rows, open() leaves row 1 current and row 2 read ahead. Two next() calls reach
    // row 3 with hasNext() false. A third call sets eof() and leaves row 3 current, with
    // rowNumber() still 3.
    if (m_eof)
        return;
    if (!m_hasNext) {
        m_eof = true;
        return;
    }
    // The swap reuses the old current row's storage for the next look-ahead.
    std::swap(m_current, m_next);
    ++m_rowNumber;
    // Cleared before the fetch, so a driver error leaves hasNext() false rather than pointing at a
    // stale row.
    m_hasNext = false;
    m_hasNext = fetch(m_next);
}

bool Query::hasNext() const
{
    return m_hasNext;
}

Value Query::peek(int column) const
{
    requireOpen();
    // The column is checked before the look-ahead, so a bad index fails as such even at the last
    // row.
    const int index = checkedIndex(column);
    if (!m_hasNext)
        throw DatabaseError(QStringLiteral("There is no next row"));
    return m_next[std::size_t(index)];
}

Value Query::peek(const QString &columnName) const
{
    requireOpen();
    const int index = fieldIndex(columnName);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(columnName));
    return peek(index);
}

int Query::fieldCount() const
{
    return int(m_columns.size());
}

QStringList Query::fieldNames() const
{
    return m_columns;
}

int Query::fieldIndex(const QString &name) const
{
    // A handful of columns: a linear search costs less than keeping an index up to date.
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int Query::checkedIndex(int index) const
{
    if (index < 0 || index >= m_columns.size())
        throw DatabaseError(QStringLiteral("Field index out of range: %1").arg(index));
    return index;
}

Field Query::field(int index)
{
    requireOpen();
    return Field(this, checkedIndex(index));
}

Field Query::fieldByName(const QString &name)
{
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, index);
}

Value Query::value(int index) const
{
    return currentValue(index);
}

const Value &Query::currentValue(int index) const
{
    // A reference is returned, so an empty result needs a null Value that outlives the call; one
    // function-local static serves every Query.
    static const Value null;
    requireOpen();
    checkedIndex(index);
    return m_hasCurrent ? m_current[std::size_t(index)] : null;
}

Value Query::value(const QString &name) const
{
    requireOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return value(index);
}

QString Query::columnName(int index) const
{
    requireOpen();
    return m_columns.at(checkedIndex(index));
}

ValueType Query::declaredType(int index) const
{
    requireOpen();
    return m_types.at(std::size_t(checkedIndex(index)));
}

QString Query::displayFormat(int index) const
{
    // columnName() requires an open result, so formats can be read and set only while the Query is
    // open. Keys are case-folded, so "Amount" and "AMOUNT" share one format.
    return m_displayFormats.value(columnName(index).toCaseFolded());
}

void Query::setDisplayFormat(int index, const QString &format)
{
    m_displayFormats.insert(columnName(index).toCaseFolded(), format);
}

RowSet Query::fetchAll()
{
    requireOpen();
    std::vector<std::vector<Value>> rows;
    // At eof() nothing is gathered, so a call after a walk has ended returns no rows and does not
    // repeat the last row.
    if (!m_eof) {
        rows.push_back(m_current);
        while (m_hasNext) {
            next();
            rows.push_back(m_current);
        }
        // The loop stops at the last row without calling next(), so eof is set here.
        m_eof = true;
    }
    std::vector<RowSetColumn> columns;
    columns.reserve(std::size_t(m_columns.size()));
    for (int c = 0; c < m_columns.size(); ++c) {
        RowSetColumn column{ m_columns.at(c), m_types[std::size_t(c)] };
        // A column whose declared type is Null takes the type of its first non-null value. For
        // example, the values null and then an integer give the integer's type; a column with no
        // non-null value stays Null.
        for (std::size_t r = 0; column.type == ValueType::Null && r < rows.size(); ++r)
            column.type = rows[r][std::size_t(c)].type();
        columns.push_back(std::move(column));
    }
    return RowSet(std::move(columns), std::move(rows));
}

} // namespace norva::db

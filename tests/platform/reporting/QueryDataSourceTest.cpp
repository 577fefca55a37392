// A report over the access layer's Query: groups read through the Query's look-ahead, the
// statement opened by the caller runs once, generating again runs it again, and the server's
// failures reach whoever asked for the page.
#include "ReportTestSupport.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/reporting/QueryDataSource.h"

#include <gtest/gtest.h>

using namespace norva::reporting;
using namespace norva::reporting::test;
namespace db = norva::db;

namespace {

// A driver whose every query answers the rows the test set, and which counts the statements.
struct Script
{
    // One inner vector per row, columns in the cursor's order G then V; execute hands each cursor
    // its own copy, so changing rows affects only statements run afterwards.
    std::vector<std::vector<db::Value>> rows;
    // Raised by ListConnection::execute before it looks at failure, so a statement that fails is
    // counted too.
    int executions = 0;
    QString failure; // non-empty: the statement fails with this server message
};

// Serves a fixed list of rows under the columns G and V, whatever statement and parameters were
// given.
class ListCursor : public db::DriverCursor
{
public:
    explicit ListCursor(std::vector<std::vector<db::Value>> rows) : m_rows(std::move(rows)) { }
    // Always two columns; a row with fewer than two values would make value() throw from at().
    int columnCount() const override { return 2; }
    QString columnName(int column) const override
    {
        return column == 0 ? QStringLiteral("G") : QStringLiteral("V");
    }
    // Every column reports a Null declared type, whatever its rows hold.
    db::ValueType declaredType(int) const override { return db::ValueType::Null; }
    // m_row starts at -1, so the first call moves to row 0; with three rows the calls return true,
    // true, true, then false, leaving m_row one past the end.
    bool next() override { return ++m_row < static_cast<long>(m_rows.size()); }
    db::Value value(int column) const override
    {
        // Reads the current row; before the first next(), or after next() has returned false, at()
        // throws std::out_of_range.
        return m_rows.at(static_cast<std::size_t>(m_row)).at(static_cast<std::size_t>(column));
    }

private:
    std::vector<std::vector<db::Value>> m_rows;
    long m_row = -1;
};

// Shares the test's Script, so counts and failures set by a test reach every connection the driver
// hands out.
class ListConnection : public db::DriverConnection
{
public:
    explicit ListConnection(std::shared_ptr<Script> script) : m_script(std::move(script)) { }
    std::unique_ptr<db::DriverCursor> execute(const QString &,
                                              const std::vector<db::Value> &) override
    {
        ++m_script->executions;
        if (!m_script->failure.isEmpty())
            throw db::DatabaseError(m_script->failure);
        // The rows are copied when the statement runs, so a later change to script->rows is seen
        // only by the next execution.
        return std::make_unique<ListCursor>(m_script->rows);
    }

private:
    std::shared_ptr<Script> m_script;
};

// Every connection it makes points at the same Script, so executions add up in one place however
// many connections are opened.
class ListDriver : public db::Driver
{
public:
    explicit ListDriver(std::shared_ptr<Script> script) : m_script(std::move(script)) { }
    std::shared_ptr<db::DriverConnection> connect(const QStringList &) override
    {
        return std::make_shared<ListConnection>(m_script);
    }

private:
    std::shared_ptr<Script> m_script;
};

class QueryDataSourceTest : public ::testing::Test
{
protected:
    // The driver must be registered under LISTA before the Database names it; the query, built as
    // a member before SetUp runs, finds the database by the name Data_Base.
    void SetUp() override
    {
        db::Session::instance().registerDriver(QStringLiteral("LISTA"),
                                               std::make_shared<ListDriver>(script));
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"),
                                                  QStringLiteral("LISTA"));
        query.setText(QStringLiteral("select g, v from t"));

        pinReport(report);
        // The layout names g and v in lower case against the cursor's G and V; the expected pages
        // rely on column lookup ignoring case.
        Group &group = report.addGroup(QStringLiteral("g"));
        group.header().setHeight(5);
        group.header().add<FieldElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("G"));
        group.footer().setHeight(5);
        group.footer().add<FieldElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("V"));
        report.detail().setHeight(5);
        report.detail().add<FieldElement>(Box{ 30, 0, 20, 4 }, QStringLiteral("v"));
        report.setDataSource(&source);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the query, then the database, then the driver name, so the next
        // test can register LISTA again.
        query.close();
        database.reset();
        db::Session::instance().unregisterDriver(QStringLiteral("LISTA"));
    }

    // Member order matters: script exists before SetUp hands it to the driver, and query is built
    // before source, which is given it.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::unique_ptr<db::Database> database;
    db::Query query{ QStringLiteral("Data_Base") };
    QueryDataSource source{ query };
    Report report;
};

TEST_F(QueryDataSourceTest, ReportWalksTheOpenQueryOnceAndRunsItAgainForASecondGeneration)
{
    script->rows = { { txt("A"), whole(1) }, { txt("A"), whole(2) }, { txt("B"), whole(3) } };
    // The caller's own open: execution 1, before any page is asked for.
    query.open();
    ASSERT_EQ(script->executions, 1);
    EXPECT_EQ(source.columnNames(), (QStringList{ "G", "V" }));

    Document preview(report);
    const QStringList expected{
        "A", "1", "2", "2", "B", "3", "3"
    }; // header, rows, footer per group
    EXPECT_EQ(stringsOf(preview.page(0)), expected);
    // Generating the page read the result the caller opened instead of running the statement
    // again.
    EXPECT_EQ(script->executions, 1); // the rows the caller opened
    EXPECT_FALSE(source.hasNext());
    EXPECT_EQ(source.value(QStringLiteral("v")), whole(3)); // the last row stays current

    // A new Document starts the report over; the rows already read are gone, so the statement runs
    // a second time.
    Document printing(report);
    EXPECT_EQ(stringsOf(printing.page(0)), expected);
    EXPECT_EQ(script->executions, 2);
}

TEST_F(QueryDataSourceTest, ClosedOrEmptyQueries)
{
    // A closed query is opened by the report.
    script->rows = { { txt("A"), whole(7) } };
    // Here the test never opens the query; asking for the page runs it, giving one execution.
    Document first(report);
    EXPECT_EQ(stringsOf(first.page(0)), (QStringList{ "A", "7", "7" }));
    EXPECT_EQ(script->executions, 1);

    // An empty result gives one blank page, and is not run again.
    script->rows.clear();
    // Execution 2 returns no rows; the empty document below must not trigger a third.
    query.open();
    Document empty(report);
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_TRUE(empty.page(0).isBlank());
    EXPECT_EQ(script->executions, 2);
}

TEST_F(QueryDataSourceTest, ServerFailuresReachTheCaller)
{
    script->failure = QStringLiteral("ORA-00942: table or view does not exist");
    // Constructing the document does not throw: the statement runs when the first page is asked
    // for.
    Document document(report);
    try {
        document.page(0);
        FAIL() << "no failure";
    } catch (const db::DatabaseError &e) {
        // The server's message reaches the caller unchanged.
        EXPECT_EQ(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
    }
}

} // namespace

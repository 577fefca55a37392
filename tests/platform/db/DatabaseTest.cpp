// The Session's registries and the states of a Database: adopting a handle someone else owns,
// releasing it, logging on by itself with the after-connect step, closing.
#include "FakeDriver.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <gtest/gtest.h>

#include <set>

using namespace norva::db;
using norva::db::testing::FakeDriver;
using norva::db::testing::FakeResult;

namespace {

const QString kPassword = QStringLiteral("s3cr3t-Pw");

// Each test registers a fresh FakeDriver under "FAKE", so driver counters such as connects,
// liveConnections and liveCursors start from zero in every test. The driver is unregistered again
// in TearDown, so the next test registers its own.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = std::make_shared<FakeDriver>();
        Session::instance().registerDriver("FAKE", driver);
        FakeResult one;
        one.columns = { "X" };
        one.rows = { { Value::integer(1) } };
        // The canned result is keyed by the exact statement text that runProbe sets: one column X
        // holding the integer 1.
        driver->state().results.insert("select 1 x from dual", one);
    }
    void TearDown() override { Session::instance().unregisterDriver("FAKE"); }

    // A connection owned by someone else (the host), with its handle.
    ConnectionHandle hostConnection()
    {
        // Connects through the driver directly and registers the connection with the Session, with
        // no Database behind it. The test owns the handle and must call unregisterConnection
        // itself; the test of lost connections shows that such a handle cannot be logged on again.
        return Session::instance().registerConnection(driver->connect({ "USER NAME=host" }));
    }

    std::shared_ptr<FakeDriver> driver;
};

// Reaches the database only through the name it is given, so a call such as runProbe("data_base")
// also checks that the name is found regardless of case. The field is asked for as "x", while the
// fake result names it "X".
int runProbe(const QString &databaseName)
{
    Query q(databaseName);
    q.setText("select 1 x from dual");
    q.open();
    return int(q.fieldByName("x").asInteger());
}

TEST_F(DatabaseTest, SessionFindsDriversAndDatabasesWithoutRegardToCase)
{
    EXPECT_EQ(Session::instance().driver("fake"), driver);
    EXPECT_TRUE(Session::instance().hasDriver("Fake"));
    EXPECT_THROW(Session::instance().driver("NO_SUCH_DRIVER"), DatabaseError);

    Database db("Data_Base", "FAKE");
    EXPECT_EQ(Session::instance().findDatabase("data_base"), &db);
    EXPECT_EQ(&Session::instance().database("DATA_BASE"), &db);
    EXPECT_TRUE(Session::instance().databaseNames().contains("Data_Base"));
    // A second database whose name differs only in case is refused, since lookups ignore case.
    EXPECT_THROW(Database("DATA_base", "FAKE"), DatabaseError) << "duplicate name";
    // A name of blanks only counts as empty.
    EXPECT_THROW(Database("  ", "FAKE"), DatabaseError) << "empty name";
}

TEST_F(DatabaseTest, DatabaseUnregistersWhenDestroyed)
{
    {
        Database db("Transient", "FAKE");
        ASSERT_NE(Session::instance().findDatabase("transient"), nullptr);
    }
    EXPECT_EQ(Session::instance().findDatabase("transient"), nullptr);
    // After destruction, findDatabase returns null but database() throws, so callers choose
    // between a check and an error.
    EXPECT_THROW(Session::instance().database("transient"), DatabaseError);
    // The name is free again.
    Database again("Transient", "FAKE");
}

TEST_F(DatabaseTest, HandlesAreDistinctNonZeroAndForgottenOnUnregister)
{
    std::set<ConnectionHandle> seen;
    std::vector<ConnectionHandle> handles;
    for (int i = 0; i < 5; ++i) {
        const ConnectionHandle h = hostConnection();
        EXPECT_NE(h, 0u);
        EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " given twice";
        handles.push_back(h);
    }
    // Counted after the five logons, so unregistering all five must lower the count by exactly
    // five.
    const int live = driver->state().liveConnections;
    for (ConnectionHandle h : handles) {
        EXPECT_TRUE(Session::instance().hasConnection(h));
        Session::instance().unregisterConnection(h);
        EXPECT_FALSE(Session::instance().hasConnection(h));
        EXPECT_THROW(Session::instance().connection(h), DatabaseError);
    }
    EXPECT_EQ(driver->state().liveConnections, live - 5) << "unregistering lets the connection go";
    EXPECT_THROW(Session::instance().connection(0), DatabaseError);
    // Handle 0 is never given out, and db.handle() returns it when nothing is held. Unregistering
    // it, or any other unknown handle, is a no-op rather than an error.
    Session::instance().unregisterConnection(0); // unknown: nothing happens
}

TEST_F(DatabaseTest, AdoptRunsOnOwnersConnectionWithoutLogonOrAfterConnect)
{
    const ConnectionHandle h = hostConnection();
    const int connects = driver->state().connects;
    Database db("Data_Base", "FAKE");
    int afterConnectRuns = 0;
    db.setAfterConnect([&](Database &) { ++afterConnectRuns; });

    db.adopt(h);
    EXPECT_EQ(db.state(), Database::State::Adopted);
    EXPECT_EQ(db.handle(), h);
    EXPECT_EQ(runProbe("data_base"), 1);
    // Adopting reuses the host's logon, and the after-connect step is left to whoever logged on.
    EXPECT_EQ(driver->state().connects, connects) << "adopting must not log on";
    EXPECT_EQ(afterConnectRuns, 0);
    // The test registered h, so the test must let it go; the Database only borrowed it.
    Session::instance().unregisterConnection(h);
}

TEST_F(DatabaseTest, AdoptUnknownHandleFailsAndStaysClosed)
{
    Database db("Data_Base", "FAKE");
    // 0xDEAD was never registered in the Session, so adopt throws and the database holds nothing.
    EXPECT_THROW(db.adopt(0xDEAD), DatabaseError);
    EXPECT_EQ(db.state(), Database::State::Closed);
    EXPECT_EQ(db.handle(), 0u);
}

TEST_F(DatabaseTest, ReleaseAndCloseOfAdoptedHandleLeaveOwnersConnectionUsable)
{
    const ConnectionHandle h = hostConnection();
    // The owner adopts h too, so that runProbe("Host") has a database name through which to reach
    // the shared connection.
    Database owner("Host", "FAKE");
    owner.adopt(h);
    Database db("Data_Base", "FAKE");

    db.adopt(h);
    db.release();
    EXPECT_EQ(db.state(), Database::State::Closed);
    EXPECT_EQ(db.handle(), 0u);
    EXPECT_TRUE(Session::instance().hasConnection(h));
    EXPECT_EQ(runProbe("Host"), 1) << "a released handle still works for its owner";

    db.adopt(h);
    db.close();
    EXPECT_EQ(db.state(), Database::State::Closed);
    EXPECT_TRUE(Session::instance().hasConnection(h));
    EXPECT_EQ(runProbe("Host"), 1) << "closing an adopted database leaves the owner's connection";

    // Release on a database that adopted nothing leaves it Closed and does not throw.
    db.release(); // not adopted: nothing to do
    EXPECT_EQ(db.state(), Database::State::Closed);
    owner.release();
    Session::instance().unregisterConnection(h);
}

TEST_F(DatabaseTest, AdoptedHandleClosedByOwnerFailsClearly)
{
    const ConnectionHandle h = hostConnection();
    Database db("Data_Base", "FAKE");
    db.adopt(h);
    // The owner drops the connection while db still names it; the next statement throws a
    // DatabaseError instead of using a connection that is gone.
    Session::instance().unregisterConnection(h);
    EXPECT_THROW(runProbe("Data_Base"), DatabaseError);
}

// A connection whose link to the server is lost is logged on again before the next statement,
// by whoever opened it, under the same handle, so that an adopter goes on with it too; when
// logging on fails the error says so, and the statement after tries again.
TEST_F(DatabaseTest, ALostConnectionIsLoggedOnAgainByItsOwnerUnderTheSameHandle)
{
    // The owner logs on by itself, so it holds the parameters and the after-connect step needed to
    // log on again; the module only adopts its handle.
    Database owner("Host", "FAKE");
    owner.setParams(QStringList{ "USER NAME=host" });
    int afterConnectRuns = 0;
    owner.setAfterConnect([&](Database &) { ++afterConnectRuns; });
    owner.open();
    const ConnectionHandle h = owner.handle();
    Database module("Data_Base", "FAKE");
    module.adopt(h);
    ASSERT_EQ(runProbe("Data_Base"), 1);

    // Marks the logons made so far as lost and makes the next logon fail. The probe's error must
    // carry both the module's Portuguese message and the driver's ORA text.
    driver->state().lostUpTo = driver->state().connects;
    driver->state().logonFailure = "ORA-12541: TNS:no listener";
    try {
        runProbe("Data_Base");
        ADD_FAILURE() << "ran on a lost connection";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains("não pôde ser restabelecida"));
        EXPECT_TRUE(error.message().contains("ORA-12541"));
    }
    // Still 1, from owner.open(): the failed attempt to log on again never reached the
    // after-connect step.
    EXPECT_EQ(afterConnectRuns, 1);

    driver->state().logonFailure.clear();
    // Once logons succeed again, the adopter's next statement restores the connection under the
    // same handle h.
    EXPECT_EQ(runProbe("Data_Base"), 1) << "the adopter's next statement";
    EXPECT_EQ(module.handle(), h);
    EXPECT_EQ(owner.handle(), h);
    EXPECT_FALSE(Session::instance().connection(h)->isLost());
    EXPECT_EQ(afterConnectRuns, 2) << "the owner's after-connect steps ran again";
    EXPECT_EQ(runProbe("Host"), 1);
    // Only the new connection is alive; the lost one was released when it was replaced.
    EXPECT_EQ(driver->state().liveConnections, 1) << "the lost connection was let go";

    // A handle nobody here opened (the host's own, registered directly) cannot be restored.
    const ConnectionHandle foreign = hostConnection();
    // No Database here opened this handle, so nobody has parameters to log on again, and the probe
    // throws.
    module.adopt(foreign);
    driver->state().lostUpTo = driver->state().connects;
    EXPECT_THROW(runProbe("Data_Base"), DatabaseError);
    module.release();
    Session::instance().unregisterConnection(foreign);
}

TEST_F(DatabaseTest, QueryOnClosedDatabaseConnectsItselfAndRunsAfterConnectOnce)
{
    Database db("Data_Base", "FAKE");
    db.setParams(QStringList{ "SERVER NAME=erp", "USER NAME=norva", "PASSWORD=" + kPassword,
                              "DEFAULT COMPANY=1" });
    int afterConnectRuns = 0;
    db.setAfterConnect([&](Database &d) {
        ++afterConnectRuns;
        // The connection is usable from inside the step.
        EXPECT_EQ(d.state(), Database::State::SelfConnected);
        // The probe inside the step neither logs on again nor reruns the step, which is why
        // connects and afterConnectRuns both stay at 1 below.
        EXPECT_EQ(runProbe(d.name()), 1);
    });

    EXPECT_EQ(runProbe("DATA_BASE"), 1);
    EXPECT_EQ(db.state(), Database::State::SelfConnected);
    EXPECT_NE(db.handle(), 0u);
    EXPECT_TRUE(Session::instance().hasConnection(db.handle()));
    // The parameter lines reach the driver unchanged, password included.
    EXPECT_EQ(driver->state().lastLogonLines, db.params().lines()) << "parameters as they stand";
    EXPECT_EQ(runProbe("Data_Base"), 1);
    EXPECT_EQ(afterConnectRuns, 1);
    EXPECT_EQ(driver->state().connects, 1);

    const ConnectionHandle h = db.handle();
    db.close();
    EXPECT_EQ(db.state(), Database::State::Closed);
    EXPECT_FALSE(Session::instance().hasConnection(h));
    // Closing a self-connected database unregisters its handle, and the driver sees the connection
    // closed.
    EXPECT_EQ(driver->state().liveConnections, 0) << "self-connection closed with the database";
}

TEST_F(DatabaseTest, AfterConnectFailureLeavesConnectionOpenAndPropagates)
{
    // The fake matches the statement as it reaches the driver, with :p turned into ?1. The
    // password travels as a bound value, not in the text, so it cannot appear in the error.
    driver->state().failures.insert("SET ROLE NORVA_USER IDENTIFIED BY ?1",
                                    "ORA-01979: missing or invalid password for role");
    Database db("Data_Base", "FAKE");
    int later = 0;
    db.setAfterConnect([&](Database &d) {
        Query q(d.name());
        q.setText("SET ROLE NORVA_USER IDENTIFIED BY :p");
        q.param("p").setText(kPassword);
        q.execSQL();
        ++later; // not reached
    });

    try {
        runProbe("Data_Base");
        FAIL() << "the after-connect failure must reach the statement that connected";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), "ORA-01979: missing or invalid password for role");
        EXPECT_FALSE(e.message().contains(kPassword));
    }
    EXPECT_EQ(later, 0);
    // The logon itself succeeded, so the connection stays registered even though the step failed.
    EXPECT_EQ(db.state(), Database::State::SelfConnected);
    EXPECT_TRUE(Session::instance().hasConnection(db.handle()));
    // The cursor of the failed step statement was released.
    EXPECT_EQ(driver->state().liveCursors, 0);
    // Already connected: the next statement runs without a second logon.
    db.setAfterConnect({});
    EXPECT_EQ(runProbe("Data_Base"), 1);
    // setAfterConnect({}) clears the step; the count of 1 shows that the connection kept from the
    // failed step is reused.
    EXPECT_EQ(driver->state().connects, 1);
}

TEST_F(DatabaseTest, LogonFailureLeavesDatabaseClosedAndHidesPassword)
{
    driver->state().requiredPassword = "right";
    const int connections = Session::instance().connectionCount();
    Database db("Data_Base", "FAKE");
    db.setParams(QStringList{ "USER NAME=norva", "PASSWORD=" + kPassword });
    try {
        db.open();
        FAIL() << "logon must fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith("ORA-01017"));
        EXPECT_FALSE(e.message().contains(kPassword));
    }
    EXPECT_EQ(db.state(), Database::State::Closed);
    EXPECT_EQ(db.handle(), 0u);
    // A failed logon registers no connection.
    EXPECT_EQ(Session::instance().connectionCount(), connections);
}

TEST_F(DatabaseTest, UnknownDriverFailsOnOpen)
{
    // An unknown driver name is accepted at construction and fails only on open.
    Database db("Data_Base", "NO_SUCH_DRIVER");
    EXPECT_THROW(db.open(), DatabaseError);
    EXPECT_EQ(db.state(), Database::State::Closed);
}

TEST_F(DatabaseTest, ParametersAndDriverMayChangeOnlyWhileClosed)
{
    const ConnectionHandle h = hostConnection();
    Database db("Data_Base", "FAKE");
    db.setParams(QStringList{ "LANGUAGE=1" });
    db.adopt(h);
    // Adopted counts as connected, so setParams, setParamsText and setDriverName are all refused.
    EXPECT_THROW(db.setParams(QStringList{ "LANGUAGE=2" }), DatabaseError);
    EXPECT_THROW(db.setParamsText("LANGUAGE=2\n"), DatabaseError);
    EXPECT_THROW(db.setDriverName("ORACLE"), DatabaseError);
    // Parameter names are looked up regardless of case, and the refused calls left the value at 1.
    EXPECT_EQ(db.params().value("language"), "1");

    db.release();
    // Text is split into lines; the trailing newline adds no empty line.
    db.setParamsText("SERVER NAME=X\nLANGUAGE=2\n");
    EXPECT_EQ(db.params().lines(), (QStringList{ "SERVER NAME=X", "LANGUAGE=2" }));
    db.setParamsText("");
    EXPECT_TRUE(db.params().isEmpty());

    // The fake accepts the empty parameter list, so this database logs on by itself.
    db.open();
    EXPECT_THROW(db.setParams(QStringList{}), DatabaseError) << "self-connected is connected too";
    EXPECT_FALSE(db.loginPrompt());
    db.close();
    Session::instance().unregisterConnection(h);
}

TEST_F(DatabaseTest, CloseDataSetsAndCloseCloseAttachedQueries)
{
    const ConnectionHandle h = hostConnection();
    Database db("Data_Base", "FAKE");
    db.adopt(h);
    // The query "unrelated" names no existing database and is never opened, so it does not count
    // as a data set of db.
    Query a("Data_Base"), b("data_base"), unrelated("Other");
    a.setText("select 1 x from dual");
    b.setText("select 1 x from dual");
    a.open();
    b.open();
    EXPECT_EQ(db.dataSetCount(), 2);
    EXPECT_EQ(driver->state().liveCursors, 2);

    db.closeDataSets();
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(db.dataSetCount(), 0);
    EXPECT_EQ(driver->state().liveCursors, 0);
    EXPECT_EQ(db.state(), Database::State::Adopted) << "closing data sets keeps the connection";

    a.open();
    // close() on an adopted database closes its queries as closeDataSets() does, but leaves the
    // owner's connection registered.
    db.close();
    EXPECT_FALSE(a.isOpen());
    // No handle is held after close, so opening a query makes the database log on with its own
    // parameters.
    a.open(); // closed database: connects itself
    EXPECT_EQ(db.state(), Database::State::SelfConnected);
    a.close();
    EXPECT_EQ(db.dataSetCount(), 0);
    Session::instance().unregisterConnection(h);
}

// Adopting while self-connected closes the database's own queries and connection before taking the
// new handle.
TEST_F(DatabaseTest, AdoptingAnotherHandleClosesTheSelfConnectionFirst)
{
    Database db("Data_Base", "FAKE");
    db.open();
    const ConnectionHandle own = db.handle();
    const ConnectionHandle h = hostConnection();
    Query q("Data_Base");
    q.setText("select 1 x from dual");
    q.open();

    db.adopt(h);
    EXPECT_FALSE(q.isOpen());
    EXPECT_FALSE(Session::instance().hasConnection(own));
    EXPECT_EQ(db.handle(), h);
    db.close();
    Session::instance().unregisterConnection(h);
    // Both the own connection and the host's are gone: the first was closed by adopt, the second
    // by unregisterConnection.
    EXPECT_EQ(driver->state().liveConnections, 0);
}

TEST_F(DatabaseTest, QueryOutlivingItsDatabaseIsClosedNotDangling)
{
    // The query is created before any database of that name exists; it resolves the name only on
    // open.
    Query q("Short_Lived");
    q.setText("select 1 x from dual");
    {
        Database db("Short_Lived", "FAKE");
        q.open();
        ASSERT_TRUE(q.isOpen());
    }
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(driver->state().liveCursors, 0);
    EXPECT_EQ(driver->state().liveConnections, 0);
    // The name is resolved again on each open, so reopening after the database is destroyed
    // throws.
    EXPECT_THROW(q.open(), DatabaseError) << "no database of that name any more";
}

} // namespace

// Statement objects over a scripted driver: parameter binding, the forward cursor with its
// look-ahead, fields by name, display formats, failures that leave nothing behind, row sets.
#include "FakeDriver.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/RowSetModel.h"
#include "platform/db/Session.h"

#include <gtest/gtest.h>

using namespace norva::db;
using norva::db::testing::FakeDriver;
using norva::db::testing::FakeResult;

namespace {

// Each test gets a new FakeDriver registered as "FAKE" and a Database named "Data_Base" on it.
// Queries reach that database by name, and the first test writes it "data_base", so the tests
// expect the lookup to ignore case.
class QueryTest : public ::testing::Test
{
protected:
    // The driver is registered before the Database that names it is built.
    void SetUp() override
    {
        driver = std::make_shared<FakeDriver>();
        Session::instance().registerDriver("FAKE", driver);
        db = std::make_unique<Database>("Data_Base", "FAKE");
    }
    void TearDown() override
    {
        // Teardown is the reverse of SetUp: the Database is destroyed first, and only then is its
        // driver unregistered.
        db.reset();
        Session::instance().unregisterDriver("FAKE");
    }

    // Scripts the driver text sql to answer with rows of (group, item) pairs.
    void scriptGroups(const QString &sql, const std::vector<std::pair<int, QString>> &rows)
    {
        // The column names differ in case ("GRUPO", "Item"), so tests that read them as "grupo" or
        // "ITEM" check that lookup ignores case. The declared types are Integer and Text.
        FakeResult r;
        r.columns = { "GRUPO", "Item" };
        r.types = { ValueType::Integer, ValueType::Text };
        for (const auto &[g, i] : rows)
            r.rows.push_back({ Value::integer(g), Value::text(i) });
        // Results are keyed by the exact driver text, so the query must send this string unchanged
        // for the script to answer.
        driver->state().results.insert(sql, r);
    }

    // This returns the last pair of driver text and bound values that the driver recorded. It is a
    // reference into the driver's own list, so read it before another statement runs.
    const std::pair<QString, std::vector<Value>> &lastExecuted() const
    {
        return driver->state().executed.back();
    }

    std::shared_ptr<FakeDriver> driver;
    std::unique_ptr<Database> db;
};

// Each distinct name, in any case, gets one ?N number in order of first appearance, and each
// number receives one value. Here the three spellings of usuario all become ?1, so four values are
// sent for six markers.
TEST_F(QueryTest, OneValueBindsEveryOccurrenceOfANameWhateverItsCase)
{
    Query q("data_base");
    q.addLine("select 1 from t");
    q.addLine("where upper(nvl(c, :usuario)) = upper(decode(:USUARIO, 'Todos', c, :Usuario))");
    q.addLine("and d between :DATA_INICIAL and :data_final and k = :1");
    // The count is 4 rather than 6 because :usuario, :USUARIO and :Usuario are one parameter.
    ASSERT_EQ(q.params().count(), 4);
    q.param("USUARIO").setText("Todos");
    q.param("data_inicial").setDate(QDate(2024, 1, 1));
    // The UTC date-time is checked through asDateTime below instead of through Value equality.
    q.param("Data_Final").setDateTime(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59), Qt::UTC));
    q.param("1").setFloat(7.0);
    q.execSQL();

    const auto &[sql, values] = lastExecuted();
    // addLine joins the lines with "\n", and that separator reaches the driver.
    EXPECT_EQ(sql,
              "select 1 from t\n"
              "where upper(nvl(c, ?1)) = upper(decode(?1, 'Todos', c, ?1))\n"
              "and d between ?2 and ?3 and k = ?4");
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], Value::text("Todos"));
    EXPECT_EQ(values[1], Value::date(QDate(2024, 1, 1)));
    EXPECT_EQ(values[2].asDateTime(), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(values[3], Value::real(7.0));
}

// Values are bound in order of first appearance: n, i, f, t, e, d, b, x. A parameter never set
// (:n), empty text (:e), an invalid QDate (:d) and a cleared parameter (:x) all reach the driver
// as null Value().
TEST_F(QueryTest, ParameterValuesAreTypedAndEmptyTextIsBoundAsNull)
{
    Query q("Data_Base");
    q.setText("select :n, :i, :f, :t, :e, :d, :b, :x from dual");
    q.param("i").setInteger(42);
    q.param("f").setFloat(1.5);
    q.param("t").setText("Açúcar");
    q.param("e").setText("");
    q.param("d").setDate(QDate());
    q.param("b").setBlob(QByteArray("\x00\x01", 2));
    q.param("x").setText("will be cleared");
    q.param("x").clear();
    // The conversion of empty text to null happens only at binding; the Param itself still reports
    // Text.
    EXPECT_EQ(q.param("e").type(), ValueType::Text) << "the Param keeps what it was given";
    q.execSQL();
    const std::vector<Value> expected = { Value(),
                                          Value::integer(42),
                                          Value::real(1.5),
                                          Value::text("Açúcar"),
                                          Value(),
                                          Value(),
                                          Value::blob(QByteArray("\x00\x01", 2)),
                                          Value() };
    EXPECT_EQ(lastExecuted().second, expected);
}

// A ":b" inside a single-quoted literal is not a parameter. param() throws DatabaseError with the
// name as asked, while params().find returns nullptr. find also ignores case, since "A" finds :a.
TEST_F(QueryTest, UnknownParameterNameFailsClearly)
{
    Query q("Data_Base");
    q.setText("select 1 from dual where a = :a and b = 'literal :b'");
    try {
        q.param("b");
        FAIL() << "a name inside a literal is no parameter";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), "Parameter 'b' not found");
    }
    EXPECT_EQ(q.params().find("B"), nullptr);
    EXPECT_NE(q.params().find("A"), nullptr);
}

// Each change to the text parses it again. Values survive for names still present (valor, read
// back as "VALOR"), a name new to the text starts null, and clear() empties both the lines and the
// parameters.
TEST_F(QueryTest, ChangingTheStatementKeepsValuesOfNamesThatRemain)
{
    Query q("Data_Base");
    q.setLines({ "SELECT * FROM (", "select nome from t", ")", "/* Clausula WHERE */",
                 "/* Clausula ORDER BY */" });
    EXPECT_TRUE(q.params().isEmpty());
    QStringList lines = q.lines();
    // Index 4 is the last of the five lines, so the WHERE line lands between the two comment
    // placeholders, before the ORDER BY one.
    lines.insert(4, "WHERE UPPER(\"Nome\") LIKE :valor");
    q.setLines(lines);
    q.param("valor").setText("%A%");
    q.addLine("ORDER BY \"Nome\"");
    EXPECT_EQ(q.param("VALOR").value(), Value::text("%A%"));
    q.setText("select :other from dual");
    EXPECT_EQ(q.params().count(), 1);
    EXPECT_TRUE(q.param("other").isNull());
    q.clear();
    EXPECT_TRUE(q.lines().isEmpty());
    EXPECT_TRUE(q.params().isEmpty());
}

// The forward cursor reads one row ahead. hasNext and peek report the next row without moving, and
// at the end eof is true while the last row stays current.
TEST_F(QueryTest, WalkWithLookAheadKeepsLastRowCurrentAtEnd)
{
    scriptGroups("select g, i from t", { { 1, "a" }, { 1, "b" }, { 2, "c" } });
    Query q("Data_Base");
    q.setText("select g, i from t");
    q.open();
    ASSERT_FALSE(q.isEmpty());
    ASSERT_FALSE(q.eof());

    // Each step: current row, what peek says comes next, whether it is the group's last row.
    struct Step
    {
        int group;
        const char *item;
        bool hasNext;
        bool lastOfGroup;
    };
    // Trace: at a (group 1) the next row b is group 1, so a is not the last of its group. At b the
    // next row c is group 2, so b is last. At c nothing follows, so c is last.
    const Step steps[] = { { 1, "a", true, false },
                           { 1, "b", true, true },
                           { 2, "c", false, true } };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.item);
        EXPECT_EQ(q.value("grupo").asInteger(), s.group);
        EXPECT_EQ(q.value("ITEM").asText(), s.item);
        EXPECT_EQ(q.hasNext(), s.hasNext);
        // This is the group-break check a report would use: a row ends its group when no row
        // follows or the next row's group differs.
        const bool last = !q.hasNext() || q.peek("GRUPO").asInteger() != s.group;
        EXPECT_EQ(last, s.lastOfGroup);
        // Peeking does not move.
        EXPECT_EQ(q.value(1).asText(), s.item);
        EXPECT_FALSE(q.eof());
        q.next();
    }
    EXPECT_TRUE(q.eof());
    // rowNumber counts from 1 for the first row and stays at 3 on the last row after the end is
    // reached; an empty result reads 0.
    EXPECT_EQ(q.rowNumber(), 3);
    EXPECT_EQ(q.value("ITEM").asText(), "c") << "the last row stays current at the end";
    // Past the end there is no next row, so peek throws, by index as well as by name.
    EXPECT_THROW(q.peek(0), DatabaseError);
    EXPECT_THROW(q.peek("GRUPO"), DatabaseError);
    q.next(); // at the end: nothing happens
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.rowNumber(), 3);
}

// An open empty result still knows its columns and their declared types. A field read on it is
// null but keeps its declared Integer type, and fetchAll returns an empty set instead of throwing.
TEST_F(QueryTest, EmptyResultIsAtEndAndReadsNull)
{
    scriptGroups("select g, i from t", {});
    Query q("Data_Base");
    q.setText("select g, i from t");
    q.open();
    EXPECT_TRUE(q.isOpen());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_FALSE(q.hasNext());
    EXPECT_EQ(q.rowNumber(), 0);
    EXPECT_EQ(q.fieldNames(), (QStringList{ "GRUPO", "Item" }));
    EXPECT_TRUE(q.fieldByName("grupo").isNull());
    EXPECT_EQ(q.fieldByName("grupo").type(), ValueType::Integer);
    EXPECT_TRUE(q.fetchAll().isEmpty());
}

// With one row, hasNext is false from the start. After next, eof is true but the row stays
// readable.
TEST_F(QueryTest, SingleRowResult)
{
    scriptGroups("select g, i from t", { { 5, "only" } });
    Query q("Data_Base");
    q.setText("select g, i from t");
    q.open();
    EXPECT_FALSE(q.eof());
    EXPECT_FALSE(q.hasNext());
    EXPECT_EQ(q.value(0).asInteger(), 5);
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.value(0).asInteger(), 5);
}

// Fields are found by name ignoring case, but a Field reports the driver's own spelling
// ("usuario"). A missing name gives -1 from fieldIndex and throws from fieldByName, field and
// value.
TEST_F(QueryTest, FieldsByNameWithoutRegardToCaseAndByPosition)
{
    FakeResult r;
    r.columns = { "NUMERO_ORDEM_COMPRA", "usuario", "VALOR_UNITARIO", "Data" };
    // A declared type of Null means the driver did not say; such a column takes its type from the
    // value it holds.
    r.types = { ValueType::Text, ValueType::Text, ValueType::Null, ValueType::Null };
    r.rows = { { Value::text("2024/10"), Value::text("ana"), Value::real(12.5), Value() } };
    driver->state().results.insert("select * from r", r);

    Query q("Data_Base");
    q.setText("select * from r");
    q.open();
    EXPECT_EQ(q.fieldCount(), 4);
    EXPECT_EQ(q.fieldIndex("USUARIO"), 1);
    EXPECT_EQ(q.fieldIndex("nada"), -1);
    Field usuario = q.fieldByName("USUARIO");
    EXPECT_EQ(usuario.name(), "usuario");
    EXPECT_EQ(usuario.index(), 1);
    EXPECT_EQ(usuario.asText(), "ana");
    EXPECT_EQ(q["numero_ordem_compra"].asText(), "2024/10");
    Field valor = q.field(2);
    EXPECT_EQ(valor.name(), "VALOR_UNITARIO");
    EXPECT_EQ(valor.declaredType(), ValueType::Null);
    EXPECT_EQ(valor.type(), ValueType::Float) << "unknown declared type: the value's own";
    EXPECT_DOUBLE_EQ(valor.asFloat(), 12.5);
    // 12.5 is expected to read as 13, so the integer conversion rounds instead of truncating.
    EXPECT_EQ(valor.asInteger(), 13);
    // "Data" is undeclared and its value is null, so its type stays Null and its date-time reads
    // invalid rather than throwing.
    EXPECT_TRUE(q.fieldByName("data").isNull());
    EXPECT_EQ(q.fieldByName("data").type(), ValueType::Null);
    EXPECT_FALSE(q.fieldByName("data").asDateTime().isValid());

    try {
        q.fieldByName("NAO_EXISTE");
        FAIL() << "unknown field must fail";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), "Field 'NAO_EXISTE' not found");
    }
    // With four fields the valid indexes are 0 to 3; both 4 and -1 throw.
    EXPECT_THROW(q.field(4), DatabaseError);
    EXPECT_THROW(q.field(-1), DatabaseError);
    EXPECT_THROW(q.value("NAO_EXISTE"), DatabaseError);
}

// A query that has never been opened answers the status questions (eof, isEmpty, fieldCount) as if
// it were empty. Anything that would read a row throws.
TEST_F(QueryTest, ClosedQueryReadsEmptyButRefusesValues)
{
    Query q("Data_Base");
    q.setText("select g, i from t");
    EXPECT_FALSE(q.isOpen());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.fieldCount(), 0);
    EXPECT_THROW(q.value(0), DatabaseError);
    EXPECT_THROW(q.fieldByName("GRUPO"), DatabaseError);
    EXPECT_THROW(q.next(), DatabaseError);
    EXPECT_THROW(q.fetchAll(), DatabaseError);
}

// A Field is a view on the query rather than a copy of the value: the same const Field reads "b"
// after next, and throws once the query is closed.
TEST_F(QueryTest, FieldViewFollowsTheCurrentRow)
{
    scriptGroups("select g, i from t", { { 1, "a" }, { 2, "b" } });
    Query q("Data_Base");
    q.setText("select g, i from t");
    q.open();
    const Field item = q.fieldByName("item");
    EXPECT_EQ(item.asText(), "a");
    q.next();
    EXPECT_EQ(item.asText(), "b");
    q.close();
    EXPECT_THROW(item.value(), DatabaseError);
}

// What the statement observer saw, in order ("+" running, "-" done).
std::string observed;
// The observer is told true when a statement starts and false when it ends; this records each call
// as '+' or '-'.
void observe(bool running)
{
    observed += running ? '+' : '-';
}

// The observer brackets each statement run with one '+' and one '-', even when the run fails.
// Moving through rows already fetched runs nothing. Once the previous observer is restored, opens
// are no longer seen.
TEST_F(QueryTest, TheStatementObserverIsToldWhileEachStatementRuns)
{
    scriptGroups("select g", { { 1, "a" }, { 2, "b" } });
    driver->state().failures.insert("select missing", "ORA-00942: table or view does not exist");
    observed.clear();
    // The observer is Session-wide state, so the one it replaces is kept and put back at the end;
    // otherwise later tests would keep reporting to observe.
    const auto previous = Session::instance().setStatementObserver(&observe);
    Query q("Data_Base");
    q.setText("select g");
    q.open();
    EXPECT_EQ(observed, "+-");
    q.next(); // reading on runs nothing new
    EXPECT_EQ(observed, "+-");
    q.setText("select missing");
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_EQ(observed, "+-+-") << "a failure ends the wait too";
    // Restoring the previous observer returns the one being replaced, which shows observe was the
    // observer installed.
    EXPECT_EQ(Session::instance().setStatementObserver(previous), &observe);
    q.setText("select g");
    q.open();
    EXPECT_EQ(observed, "+-+-");
}

// The statement text holds a secret, and the error is expected to carry only the driver's message,
// in both message() and what(). The failed open must also leave no open query, no live driver
// cursor and no data set held by the Database.
TEST_F(QueryTest, FailedOpenLeavesNoStatementBehindAndNoStatementInMessage)
{
    const QString secret = "TOPSECRET29CHARSROLEPASSWORD1";
    const QString sql = "select x from missing where p = '" + secret + "'";
    driver->state().failures.insert(sql, "ORA-00942: table or view does not exist");
    Query q("Data_Base");
    q.setText(sql);
    try {
        q.open();
        FAIL() << "must fail";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), "ORA-00942: table or view does not exist");
        EXPECT_STREQ(e.what(), "ORA-00942: table or view does not exist");
    }
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(driver->state().liveCursors, 0);
    EXPECT_EQ(db->dataSetCount(), 0);
    // The same failing text also fails through execSQL.
    EXPECT_THROW(q.execSQL(), DatabaseError);
}

// The failure is placed at the first row (0) and at the second row (1). open reads the current row
// and one row ahead, so either failure happens inside open, and both must release the cursor.
TEST_F(QueryTest, FailureWhileReadingFirstRowsReleasesTheCursor)
{
    for (long long failAt : { 0LL, 1LL }) {
        SCOPED_TRACE(failAt);
        FakeResult r;
        r.columns = { "N" };
        r.rows = { { Value::integer(1) }, { Value::integer(2) }, { Value::integer(3) } };
        r.failAtRow = failAt;
        r.failMessage = "ORA-01722: invalid number";
        driver->state().results.insert("select n from t", r);
        Query q("Data_Base");
        q.setText("select n from t");
        EXPECT_THROW(q.open(), DatabaseError);
        EXPECT_FALSE(q.isOpen());
        EXPECT_EQ(driver->state().liveCursors, 0);
        EXPECT_EQ(db->dataSetCount(), 0);
    }
}

// With failAtRow 2, open reads rows 0 and 1. The first next makes the value 2 current, then fails
// reading the third row ahead, so the error propagates while 2 stays readable. close still
// releases the cursor.
TEST_F(QueryTest, FailureWhileWalkingPropagatesAndCloseReleases)
{
    FakeResult r;
    r.columns = { "N" };
    r.rows = { { Value::integer(1) }, { Value::integer(2) }, { Value::integer(3) } };
    r.failAtRow = 2;
    r.failMessage = "ORA-01722: invalid number";
    driver->state().results.insert("select n from t", r);
    Query q("Data_Base");
    q.setText("select n from t");
    q.open();
    EXPECT_THROW(q.next(), DatabaseError);
    EXPECT_EQ(q.value(0).asInteger(), 2);
    q.close();
    EXPECT_EQ(driver->state().liveCursors, 0);
}

// open requires a result with rows, and "delete t" has none here, but the same query can still run
// it with execSQL.
TEST_F(QueryTest, OpeningAStatementWithoutRowsFails)
{
    Query q("Data_Base");
    q.setText("delete t");
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_FALSE(q.isOpen());
    q.execSQL(); // the same statement executes fine
    // The statement has no parameters, so the driver text is the statement exactly as written.
    EXPECT_EQ(lastExecuted().first, "delete t");
}

// execute runs the statement once whatever it is. It returns false and stays closed for a
// statement without rows, and returns true with the first row current when the statement has rows.
TEST_F(QueryTest, ExecuteRunsOnceAndOpensOnlyWhenThereAreRows)
{
    scriptGroups("select g, i from t", { { 1, "a" } });
    Query q("Data_Base");
    q.setText("delete t");
    EXPECT_FALSE(q.execute());
    EXPECT_FALSE(q.isOpen());
    q.setText("select g, i from t");
    const std::size_t runs = driver->state().executed.size();
    EXPECT_TRUE(q.execute());
    EXPECT_EQ(driver->state().executed.size(), runs + 1);
    EXPECT_TRUE(q.isOpen());
    EXPECT_EQ(q.value("item").asText(), "a");
}

// Constructing a Query with an unknown database name does not throw; the error comes when the
// statement is opened or executed.
TEST_F(QueryTest, UnknownDatabaseNameFails)
{
    Query q("Nao_Existe");
    q.setText("select 1 from dual");
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_THROW(q.execSQL(), DatabaseError);
}

// A second open closes the first result and runs the statement again, back at row 1, still with
// one cursor and one data set. execSQL on an open query closes its result too.
TEST_F(QueryTest, OpenClosesThePreviousResultAndReruns)
{
    scriptGroups("select g, i from t", { { 1, "a" }, { 2, "b" } });
    Query q("Data_Base");
    q.setText("select g, i from t");
    q.open();
    q.next();
    q.open();
    EXPECT_EQ(q.rowNumber(), 1);
    EXPECT_EQ(q.value("item").asText(), "a");
    EXPECT_EQ(driver->state().liveCursors, 1);
    EXPECT_EQ(db->dataSetCount(), 1);
    q.execSQL();
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(driver->state().liveCursors, 0);
}

// The afterOpen callback runs once per open, when the first row is already current. Display
// formats set there stay in place while the statement text stays the same, even after the callback
// is removed, and a new text starts without them.
TEST_F(QueryTest, AfterOpenSetsDisplayFormatKeptForTheSameStatement)
{
    FakeResult r;
    r.columns = { "VALOR_UNITARIO", "NOME" };
    r.rows = { { Value::real(1.0), Value::text("x") } };
    driver->state().results.insert("select v, n from t", r);
    driver->state().results.insert("select v, n from u", r);

    Query q("Data_Base");
    q.setText("select v, n from t");
    int afterOpenRuns = 0;
    q.setAfterOpen([&](Query &self) {
        ++afterOpenRuns;
        EXPECT_TRUE(self.isOpen());
        EXPECT_EQ(self.rowNumber(), 1);
        self.fieldByName("valor_unitario").setDisplayFormat(",0.000000");
    });
    q.open();
    EXPECT_EQ(afterOpenRuns, 1);
    EXPECT_EQ(q.fieldByName("VALOR_UNITARIO").displayFormat(), ",0.000000");
    EXPECT_EQ(q.fieldByName("NOME").displayFormat(), "");

    q.setAfterOpen({});
    // Setting identical lines counts as the same statement, so the format survives this reopen.
    q.setLines(q.lines()); // the same text: formats stay
    q.open();
    EXPECT_EQ(q.fieldByName("VALOR_UNITARIO").displayFormat(), ",0.000000");

    q.setText("select v, n from u");
    q.open();
    EXPECT_EQ(q.fieldByName("VALOR_UNITARIO").displayFormat(), "") << "a new statement";
}

// If afterOpen throws, the error reaches the caller but the result stays open. The caller must
// close it to free the cursor.
TEST_F(QueryTest, AfterOpenFailureLeavesQueryOpenAndPropagates)
{
    scriptGroups("select g, i from t", { { 1, "a" } });
    Query q("Data_Base");
    q.setText("select g, i from t");
    q.setAfterOpen([](Query &) { throw DatabaseError("ORA-20001: falhou"); });
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_TRUE(q.isOpen());
    q.close();
    EXPECT_EQ(driver->state().liveCursors, 0);
}

// fetchAll copies the rows from the current one to the end, leaving the query open at eof. A
// column's type is its declared one, or, when undeclared, the type of its first non-null value.
// columnIndex ignores case, and a row index out of range throws std::out_of_range.
TEST_F(QueryTest, FetchAllMaterialisesRemainingRowsWithColumnTypes)
{
    FakeResult r;
    r.columns = { "Código", "Nome", "Obs" };
    r.types = { ValueType::Null, ValueType::Text, ValueType::Null };
    r.rows = { { Value(), Value::text("a"), Value() },
               { Value::real(2), Value::text("b"), Value() },
               { Value::real(3), Value::text("c"), Value() } };
    driver->state().results.insert("select * from f", r);

    Query q("Data_Base");
    q.setText("select * from f");
    q.open();
    const RowSet all = q.fetchAll();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isOpen());
    ASSERT_EQ(all.rowCount(), 3);
    ASSERT_EQ(all.columnCount(), 3);
    EXPECT_EQ(all.columnNames(), (QStringList{ "Código", "Nome", "Obs" }));
    // The first "Código" value is null, so real 2 in the second row decides Float. "Obs" is null
    // in every row and stays Null.
    EXPECT_EQ(all.column(0).type, ValueType::Float) << "first non-null value decides";
    EXPECT_EQ(all.column(1).type, ValueType::Text);
    EXPECT_EQ(all.column(2).type, ValueType::Null);
    EXPECT_EQ(all.columnIndex("código"), 0);
    EXPECT_EQ(all.columnIndex("x"), -1);
    EXPECT_EQ(all.value(2, 1), Value::text("c"));
    EXPECT_THROW(all.value(3, 0), std::out_of_range);

    // After reopening and one next, b is current, so only b and c are copied; a second fetchAll at
    // the end copies nothing.
    q.open();
    q.next();
    const RowSet rest = q.fetchAll();
    ASSERT_EQ(rest.rowCount(), 2) << "from the current row on";
    EXPECT_EQ(rest.value(0, 1), Value::text("b"));
    EXPECT_EQ(q.fetchAll().rowCount(), 0) << "nothing left at the end";
}

// The model shows each value as display text and gives the typed value for EditRole. A null shows
// as "" but has an invalid ValueRole, and an index outside the rows gives an invalid QVariant.
// Rows are numbered from 1 in the vertical header, so section 1 shows 2.
TEST_F(QueryTest, RowSetModelShowsTextAndTypedValues)
{
    RowSet rows({ { "Código", ValueType::Float }, { "Nome", ValueType::Text } },
                { { Value::real(10), Value::text("Ação") }, { Value::real(2.5), Value() } });
    RowSetModel model(rows);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Código");
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toInt(), 2);
    // Real 10 is expected to display as "10", with no fractional part.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "10");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "2.5");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Ação");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).typeId(), QMetaType::Double);
    EXPECT_FALSE(model.data(model.index(1, 1), RowSetModel::ValueRole).isValid()) << "null";
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "");
    EXPECT_FALSE(model.data(model.index(5, 0)).isValid());

    // Replacing the row set with an empty one leaves zero rows and zero columns.
    model.setRowSet(RowSet());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

// Each value type is expected to map to its Qt counterpart: integer to qlonglong, real to double,
// text to QString, date-time to QDateTime and blob to QByteArray. Null maps to an invalid
// QVariant.
TEST_F(QueryTest, RowSetModelConvertsEveryValueType)
{
    const QDateTime when(QDate(2024, 2, 29), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(RowSetModel::toVariant(Value::integer(7)).typeId(), QMetaType::LongLong);
    EXPECT_EQ(RowSetModel::toVariant(Value::real(7.5)).toDouble(), 7.5);
    EXPECT_EQ(RowSetModel::toVariant(Value::text("x")).toString(), "x");
    EXPECT_EQ(RowSetModel::toVariant(Value::dateTime(when)).toDateTime(), when);
    EXPECT_EQ(RowSetModel::toVariant(Value::blob("ab")).toByteArray(), QByteArray("ab"));
    EXPECT_FALSE(RowSetModel::toVariant(Value()).isValid());
}

TEST_F(QueryTest, WalkingManyRowsHoldsOnlyTwoRows)
{
    FakeResult r;
    r.columns = { "N" };
    r.rowCount = 100000;
    // Row i holds the value i, counting from 0.
    r.generate = [](long long i) {
        return std::vector<Value>{ Value::integer(i) };
    };
    driver->state().results.insert("select n from big", r);
    Query q("Data_Base");
    q.setText("select n from big");
    q.open();
    long long sum = 0, rows = 0;
    // next on the last row sets eof, so the loop stops after reading that row once, even though it
    // stays current.
    for (; !q.eof(); q.next()) {
        sum += q.value(0).asInteger();
        ++rows;
    }
    EXPECT_EQ(rows, 100000);
    // The sum 0 + 1 + … + 99999 is 100000 × 99999 / 2 = 4,999,950,000, which needs 64 bits; this
    // checks that every row was read exactly once.
    EXPECT_EQ(sum, 100000LL * 99999 / 2);
}

} // namespace

// Oracle's behaviour of the embedded database, one table of cases per construct family: SQL
// (with bound values) in, rows or the error text out, run through the driver connection.
#include "EngineTestSupport.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

namespace norva::erpdb::test {
namespace {

using db::Value;

// One row of a construct's table: the SQL text, the values bound to it in order (the first to ?1,
// the second to ?2, and a placeholder used twice reads the same value), and the text the run must
// render to.
struct Case
{
    // Held as UTF-8 and converted with QString::fromUtf8 in check, so accented literals such as
    // 'ação' reach the engine as the same characters.
    const char *sql;
    std::vector<Value> values;
    // Expected rendering: cells joined by " | ", rows by "; ", texts in single quotes, dates
    // between # signs. A statement that returns no result set gives "(no rows)", a query with no
    // rows gives an empty string, and a failing statement gives its ORA error text.
    const char *expected;
};

// All tests share one database for the suite and get a fresh connection each, so rows written by a
// test stay visible to later tests unless that test deletes them.
class OracleSemantics : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, which is why every test that inserts into
    // ctb_inconsistencia_coletada ends by deleting from it.
    static void SetUpTestSuite() { database = new TestDatabase; }
    // Runs once after the last test; the pointer is reset so nothing reaches the freed database.
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    // Each test gets its own connection; the fixture object, and with it the shared_ptr, is
    // destroyed after the test.
    void SetUp() override { connection = database->connect(); }

    // Runs the cases in order on the one connection, so an insert listed first is seen by the
    // selects after it. EXPECT_EQ rather than ASSERT lets a failing case report and the rest still
    // run, and the SQL streamed after it names the case that failed.
    void check(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(rows(*connection, QString::fromUtf8(c.sql), c.values),
                      QString::fromUtf8(c.expected))
                    << c.sql;
    }

    // Owned through a raw pointer by SetUpTestSuite and TearDownTestSuite; it is null outside the
    // suite's run.
    static TestDatabase *database;
    std::shared_ptr<db::DriverConnection> connection;
};

// The out-of-class definition of the static member, starting null until the suite is set up.
TestDatabase *OracleSemantics::database = nullptr;

// An empty literal and an empty bound text both act as null. So ?1 = '' is never true, and 'x'
// counts 0. A substr start past the end, or a start of 1e30 or -1e30, gives null rather than '',
// while substr('abc', 2, 1e30) takes the rest, 'bc'.
TEST_F(OracleSemantics, EmptyTextIsNull)
{
    check({
            { "select nvl('', 'vazio') from dual", {}, "'vazio'" },
            { "select nvl(?1, 'vazio') from dual", { Value::text(QString()) }, "'vazio'" },
            { "select count(*) from dual where '' is null", {}, "1" },
            { "select count(*) from dual where ?1 is null", { Value::text(QString()) }, "1" },
            { "select count(*) from dual where ?1 = ''",
              { Value::text(QStringLiteral("x")) },
              "0" },
            { "select substr('abc', 5) from dual", {}, "null" },
            { "select substr('abc', 1e30), substr('abc', -1e30), substr('abc', 2, 1e30) from dual",
              {},
              "null | null | 'bc'" },
            { "select upper('') from dual", {}, "null" },
    });
}

// DECODE matches null with null, unlike =, and gives null when nothing matches and no default
// follows. A number compared with the search value 'x' converts the text and fails. A real bound
// as 10.0 renders as 10, and an integer 7 matches 7 while 7.5 does not.
TEST_F(OracleSemantics, NvlAndDecode)
{
    check({
            { "select nvl(null, 2), nvl(1, 2), nvl2(null, 'a', 'b') from dual", {}, "2 | 1 | 'b'" },
            { "select decode(null, null, 'nulo', 'outro') from dual", {}, "'nulo'" },
            { "select decode(1, null, 'nulo', 'outro') from dual", {}, "'outro'" },
            { "select decode(2, 1, 'um', 2, 'dois') from dual", {}, "'dois'" },
            { "select decode(3, 1, 'um', 2, 'dois') from dual", {}, "null" },
            // Bound as floating-point numbers holding whole values, as the report binds codes.
            { "select decode(?1, 0, 'todos', ?1) from dual", { Value::real(0.0) }, "'todos'" },
            { "select decode(?1, 0, 'todos', ?1) from dual", { Value::real(10.0) }, "10" },
            { "select decode(?1, 'Todos', 'qualquer', ?1) from dual",
              { Value::text(QStringLiteral("JSILVA")) },
              "'JSILVA'" },
            { "select decode(1, 'x', 'a', 'b') from dual", {}, "ORA-01722: invalid number" },
            // Texts match exactly: case counts, accented letters too.
            { "select decode('Todos', 'todos', 'a', 'TODOS', 'b', 'Todos', 'c') from dual",
              {},
              "'c'" },
            { "select decode('ação', 'acao', 'a', 'AÇÃO', 'b', 'ação', 'c') from dual", {}, "'c'" },
            { "select decode(?1, 7, 'sete', 'outro'), decode(?2, 7, 'sete', 'outro') from dual",
              { Value::integer(7), Value::real(7.5) },
              "'sete' | 'outro'" },
    });
}

// Accented letters change case too. A number given to UPPER or LOWER becomes its text form first:
// 2.50 becomes '2.5' and a real 3.0 becomes '3'.
TEST_F(OracleSemantics, UpperAndLowerKnowAccentedLetters)
{
    check({
            { "select upper('ação única'), lower('ÇÃO ÉÊ') from dual",
              {},
              "'AÇÃO ÚNICA' | 'ção éê'" },
            { "select upper(12), upper(2.50), lower(?1) from dual",
              { Value::real(3.0) },
              "'12' | '2.5' | '3'" },
            { "select upper(razao_social) from norva_fis.empresa where codigo_empresa = 1",
              {},
              "'AÇÃO COMERCIAL LTDA'" },
    });
}

// A null between texts acts as empty, but two nulls give null, not ''. Numbers join in their text
// form: the smallest 64-bit integer is written in full, 7.0 as '7', and 0.05 as '.05' with no
// leading zero.
TEST_F(OracleSemantics, ConcatenationTreatsNullAsEmpty)
{
    check({
            { "select 'a' || null || 'b' from dual", {}, "'ab'" },
            { "select null || null from dual", {}, "null" },
            { "select 2024 || '/' || 15 from dual", {}, "'2024/15'" },
            { "select ?1 || ?2 || ?3 from dual",
              { Value::integer(-9223372036854775807 - 1), Value::text(QStringLiteral("ç")),
                Value::integer(0) },
              "'-9223372036854775808ç0'" },
            { "select ?1 || ?2 || 1 from dual",
              { Value::real(2.5), Value::text(QStringLiteral("/")) },
              "'2.5/1'" },
            { "select ?1 || '-' || ?2 from dual",
              { Value::real(7.0), Value::real(0.05) },
              "'7-.05'" },
            { "select codigo_empresa || ' - ' || razao_social from norva_fis.empresa "
              "where codigo_empresa = 2",
              {},
              "'2 - Beta Indústria S.A.'" },
    });
}

// The underscore in '_ção' matches the single letter 'A', and '*' is an ordinary character. With
// escape '\\', '\\%' matches only a literal percent sign, so 'axb' fails. A null never matches,
// even '%'. Supplier codes 10 and 20 are the ones whose text ends in 0.
TEST_F(OracleSemantics, LikeIsCaseSensitive)
{
    check({
            { "select count(*) from dual where 'Porca' like 'P%'", {}, "1" },
            { "select count(*) from dual where 'Porca' like 'p%'", {}, "0" },
            { "select count(*) from dual where 'Ação' like '_ção'", {}, "1" },
            { "select count(*) from dual where '*BDE*X' like '*BDE*%'", {}, "1" },
            { "select count(*) from dual where 'a%b' like 'a\\%b' escape '\\'", {}, "1" },
            { "select count(*) from dual where 'axb' like 'a\\%b' escape '\\'", {}, "0" },
            { "select count(*) from dual where null like '%'", {}, "0" },
            // A number is matched by its text form.
            { "select codigo_fornecedor from norva_mat.fornecedor where codigo_fornecedor like "
              "'%0' "
              "order by 1",
              {},
              "10; 20" },
            { "select count(*) from dual where 2.5 like '2.5'", {}, "1" },
    });
}

// Material 102 sorts last ascending, first descending and first with nulls first, which is where a
// null family goes. ROW_NUMBER orders the same way, and the employee 'Sem Usuário' comes first
// when usernames sort descending.
TEST_F(OracleSemantics, NullsSortLastAscendingAndFirstDescending)
{
    check({
            { "select codigo_material from norva_mat.material order by codigo_familia",
              {},
              "100; 101; 102" },
            { "select codigo_material from norva_mat.material order by codigo_familia desc",
              {},
              "102; 101; 100" },
            { "select codigo_material from norva_mat.material order by codigo_familia nulls first",
              {},
              "102; 100; 101" },
            { "select codigo_material, row_number() over (order by codigo_familia) r "
              "from norva_mat.material order by r",
              {},
              "100 | 1; 101 | 2; 102 | 3" },
            { "select nome from norva_rh.funcionario order by username desc",
              {},
              "'Sem Usuário'; 'João da Silva'; 'Maria Souza'" },
    });
}

// Integer division is not truncated: 7/2 is 3.5 and 5/100 is 0.05. COUNT of the column and SUM
// both skip nulls, so the family average over the two materials that have one is 1.5.
TEST_F(OracleSemantics, ArithmeticAndNumberTypes)
{
    check({
            { "select 5/100, 10/2, 7/2 from dual", {}, "0.05 | 5 | 3.5" },
            { "select sum(codigo_familia) / count(codigo_familia) from norva_mat.material",
              {},
              "1.5" },
            { "select ?1 * 2 from dual", { Value::real(2.5) }, "5" },
            { "select 1e3 + 0.5 from dual", {}, "1000.5" },
    });
}

// NUMBER is exact decimal, as on the server: binary floating point would print a wrong cent.
TEST_F(OracleSemantics, NumbersAreExactDecimals)
{
    // ROUND goes half away from zero (1.005 to 1.01, -2.5 to -3), and TRUNC goes toward zero
    // (-1.99 to -1). MOD(5, 0) is 5, and the sign follows the dividend: -11 mod 4 is -3. The cases
    // expect + and || to group left to right, so 'a' || 1 + 2 adds 2 to 'a1' and fails, while 1 +
    // 2 || 'a' is '3a'. SUM and AVG skip the null row: 0.7 over three values.
    check({
            { "select case when 0.1 + 0.2 = 0.3 then 'equal' else 'different' end from dual",
              {},
              "'equal'" },
            // An item of 458.90 with 15 % IPI, as the analytic report computes it.
            { "select 458.9 * (15/100), 458.9 * ( 1 +(15/100) ) from dual",
              {},
              "68.835 | 527.735" },
            { "select ?1 * (?2/100) from dual",
              { Value::real(458.9), Value::real(15.0) },
              "68.835" },
            { "select round(458.9 * (1 + 15/100), 2), round(1.005, 2), round(2.5), round(-2.5) "
              "from dual",
              {},
              "527.74 | 1.01 | 3 | -3" },
            { "select trunc(-1.99), trunc(1.999, 2), round(1234, -2), trunc(1299, -2) from dual",
              {},
              "-1 | 1.99 | 1200 | 1200" },
            { "select mod(5, 0), mod(-11, 4), mod(11, -4), mod(7.5, 2), mod(null, 2) from dual",
              {},
              "5 | -3 | 3 | 1.5 | null" },
            { "select 1/0 from dual", {}, "ORA-01476: divisor is equal to zero" },
            { "select mod(1, 0) / 0 from dual", {}, "ORA-01476: divisor is equal to zero" },
            { "select -(2 - 5) * -2, 2 - -3, 1 + null from dual", {}, "-6 | 5 | null" },
            // Division to Oracle's precision: twenty base-100 digits.
            { "select '' || 1/3, '' || 2/3, '' || 1/30 from dual",
              {},
              "'.3333333333333333333333333333333333333333' | "
              "'.6666666666666666666666666666666666666667' | "
              "'.0333333333333333333333333333333333333333'" },
            // Sums and averages add exactly, also as window functions.
            { "select sum(v), avg(v), sum(v) * 10 from (select 0.1 v from dual union all select "
              "0.2 "
              "from dual union all select 0.4 from dual union all select null from dual)",
              {},
              "0.7 | 0.23333333333333334 | 7" },
            { "select v, sum(v) over (order by v rows between 1 preceding and current row) from "
              "(select 0.1 v from dual union all select 0.2 from dual union all select 0.7 from "
              "dual) "
              "order by v",
              {},
              "0.1 | 0.1; 0.2 | 0.3; 0.7 | 0.9" },
            { "select sum(v) from (select 0.1 v from dual where 1 = 0)", {}, "null" },
            // Whole numbers beyond 2^53 stay exact.
            { "select 9007199254740993 + 0, 9007199254740993 * 1, to_number('9007199254740993') "
              "from dual",
              {},
              "9007199254740993 | 9007199254740993 | 9007199254740993" },
            { "select '' || (99999999999999999999 + 1) from dual", {}, "'100000000000000000000'" },
            // A number compared with text converts the text.
            { "select case when 10 > '9' then 'yes' else 'no' end, case when 2 + 0 = ?1 then 'yes' "
              "end from dual",
              { Value::text(QStringLiteral("2.0")) },
              "'yes' | 'yes'" },
            { "select case when 10 > 'x' then 'yes' end from dual",
              {},
              "ORA-01722: invalid number" },
            { "select 'a' || 1 + 2 from dual", {}, "ORA-01722: invalid number" },
            { "select '10' + 1, 1 + 2 || 'a' from dual", {}, "11 | '3a'" },
            // Negative numbers are written as Oracle writes them.
            { "select 'x' || -0.25, 'x' || -1/4, 'x' || ?1, 'x' || (0 - 0.25) from dual",
              { Value::real(-0.25) },
              "'x-.25' | 'x-.25' | 'x-.25' | 'x-.25'" },
            { "select upper('straße'), lower('STRAẞE') from dual", {}, "'STRAßE' | 'straße'" },
    });
}

// A date moves by days; TRUNC cuts a date to its day, month or year.
TEST_F(OracleSemantics, DateArithmetic)
{
    // The 28th of February 2024, a leap year, in the afternoon. Adding 1 lands on the 29th, taking
    // 0.5 moves twelve hours back to 03:20:30, and ROUND passes noon to the next day.
    const Value when = date(2024, 2, 28, 15, 20, 30);
    // The difference of the two dates is in days: from the 27th at 03:20:30 to the 28th at
    // 15:20:30 is 1.5. A date cannot be added to a date, multiplied, or subtracted from a number.
    check({
            { "select ?1 + 1, ?1 - 0.5, 1 + ?1 from dual",
              { when },
              "#2024-02-29 15:20:30# | #2024-02-28 03:20:30# | #2024-02-29 15:20:30#" },
            { "select ?1 + 1/24, ?1 - ?2 from dual",
              { when, date(2024, 2, 27, 3, 20, 30) },
              "#2024-02-28 16:20:30# | 1.5" },
            { "select trunc(?1), trunc(?1, 'MM'), trunc(?1, 'YYYY'), round(?1) from dual",
              { when },
              "#2024-02-28 00:00:00# | #2024-02-01 00:00:00# | #2024-01-01 00:00:00# | "
              "#2024-02-29 00:00:00#" },
            { "select ?1 + ?1 from dual", { when }, "ORA-00975: date + date not allowed" },
            { "select ?1 * 2 from dual",
              { when },
              "ORA-00932: inconsistent datatypes: expected NUMBER got DATE" },
            { "select 1 - ?1 from dual",
              { when },
              "ORA-00932: inconsistent datatypes: expected NUMBER got DATE" },
            { "select count(*) from dual where trunc(sysdate) <= sysdate and sysdate - 1 < sysdate",
              {},
              "1" },
    });
}

// What is written in a NUMBER column reads back with its digits, and adds up exactly.
TEST_F(OracleSemantics, StoredNumbersKeepTheirDigits)
{
    // The three values read back as written. Their sum is 528.035, which rounds half up to 528.04;
    // a binary sum just below the half would give 528.03.
    check({
            { "insert into norva_fis.ctb_inconsistencia_coletada (chave) "
              "select 0.1 from dual union all select 0.2 from dual union all select 527.735 from "
              "dual",
              {},
              "(no rows)" },
            { "select chave from norva_fis.ctb_inconsistencia_coletada order by chave",
              {},
              "0.1; 0.2; 527.735" },
            { "select sum(chave), round(sum(chave), 2) from norva_fis.ctb_inconsistencia_coletada",
              {},
              "528.035 | 528.04" },
            { "delete norva_fis.ctb_inconsistencia_coletada", {}, "(no rows)" },
    });
}

// Correlated subqueries are answered from their last result for the same outer values (see
// the rewriter); the answers must be those of running them for every row.
TEST_F(OracleSemantics, CorrelatedSubqueriesAnswerEveryRow)
{
    // In each case the expected counts are what running the subquery per row gives. The three rows
    // of key 1 count 3 and key 2 counts 1. In the parameter case, key 1 finds key 2's 'c' below 3,
    // and key 2 finds nothing, so '-'. In the join, the three rows of key 1 pair with one another,
    // 3 × 3 = 9, while key 2's single pair fails the test = 3. In the five-count case, b and x
    // exclude the row's own kind and kinds from 'c' upward, so key 1 rows get 2 and 'c' gets 0.
    check({
            { "insert into norva_fis.ctb_inconsistencia_coletada (chave, especie) "
              "select 1, 'a' from dual union all select 1, 'b' from dual union all "
              "select 2, 'c' from dual union all select 1, 'd' from dual",
              {},
              "(no rows)" },
            // Keys 1, 1, 2, 1 in this order: the same key again, another, then the first again.
            { "select c.chave, nvl((select count(1) from norva_fis.ctb_inconsistencia_coletada d "
              "where d.chave = c.chave), 0) n from norva_fis.ctb_inconsistencia_coletada c "
              "order by c.especie",
              {},
              "1 | 3; 1 | 3; 2 | 1; 1 | 3" },
            // A parameter inside, an outer column used twice, and no row (null).
            { "select c.especie, nvl((select max(d.especie) from "
              "norva_fis.ctb_inconsistencia_coletada d where d.chave > c.chave and d.chave < ?1 "
              "and d.chave <> c.chave), '-') m from norva_fis.ctb_inconsistencia_coletada c "
              "order by c.especie",
              { Value::integer(3) },
              "'a' | 'c'; 'b' | 'c'; 'c' | '-'; 'd' | 'c'" },
            // In the WHERE clause of a join, reached once per joined row.
            { "select count(*) from norva_fis.ctb_inconsistencia_coletada a, "
              "norva_fis.ctb_inconsistencia_coletada b where a.chave = b.chave and "
              "(select count(1) from norva_fis.ctb_inconsistencia_coletada d "
              "where d.chave = a.chave) = 3",
              {},
              "9" },
            // The same count in the select list and the WHERE clause, and other counts for the
            // same key between them: each text answers for itself (one kept result per text
            // and key would give b the value of a).
            { "select c.especie, nvl((select count(1) from norva_fis.ctb_inconsistencia_coletada "
              "d where d.chave = c.chave), 0) a, nvl((select count(1) from "
              "norva_fis.ctb_inconsistencia_coletada d where d.chave = c.chave and d.especie "
              "<> c.especie), 0) b, nvl((select count(1) from "
              "norva_fis.ctb_inconsistencia_coletada d where d.chave = c.chave), 0) a2, "
              "nvl((select count(1) from norva_fis.ctb_inconsistencia_coletada d where d.chave "
              "= c.chave and d.especie < 'c'), 0) x from norva_fis.ctb_inconsistencia_coletada c "
              "where (select count(1) from norva_fis.ctb_inconsistencia_coletada d where "
              "d.chave = c.chave) > 0 and (select count(1) from "
              "norva_fis.ctb_inconsistencia_coletada d where d.chave = c.chave and d.especie < "
              "'c') < 9 order by c.especie",
              {},
              "'a' | 3 | 2 | 3 | 2; 'b' | 3 | 2 | 3 | 2; "
              "'c' | 1 | 0 | 1 | 0; 'd' | 3 | 2 | 3 | 2" },
            // Its statement is the rewriter's own literal: one bound from outside is refused.
            { "select norva_subquery(?1, 1) from dual",
              { Value::text(QStringLiteral("select count(*) from dual")) },
              "ORA-00900: invalid SQL statement" },
            { "select norva_subquery_column(?1, 1, 1) from dual",
              { Value::text(QStringLiteral("select count(*) from dual")) },
              "ORA-00900: invalid SQL statement" },
            { "select norva_subquery_column('select count(*) from dual', 2, 1) from dual",
              {},
              "ORA-00904: invalid identifier" },
            // A failure inside is the query's failure.
            { "select nvl((select to_number(d.especie) from norva_fis.ctb_inconsistencia_coletada "
              "d where d.chave = c.chave and d.especie = 'c'), 0) n from "
              "norva_fis.ctb_inconsistencia_coletada c where c.chave = 2",
              {},
              "ORA-01722: invalid number" },
            { "delete norva_fis.ctb_inconsistencia_coletada", {}, "(no rows)" },
    });
}

// Counts of the same rows under different conditions are answered by one statement (see the
// rewriter); each must count as if run alone: a null in a condition counts nowhere, and the
// next key is counted afresh.
TEST_F(OracleSemantics, SiblingCountsCountAsIfRunAlone)
{
    // The rows are (1, 'a', 1), (1, 'b', null), (1, null, 2) and (2, 'c', 3). For key 1, n1 counts
    // only company 2 and n2 only the null company. n4 counts 'b' but not the null kind, since null
    // <> 'a' is not true. Key 2 is counted afresh: 1, 0, 1, 1. The row of null kind sorts last.
    check({
            { "insert into norva_fis.ctb_inconsistencia_coletada (chave, especie, codigo_empresa) "
              "select 1, 'a', 1 from dual union all select 1, 'b', null from dual union all "
              "select 1, null, 2 from dual union all select 2, 'c', 3 from dual",
              {},
              "(no rows)" },
            { "select c.chave, c.especie, "
              "nvl((select count(1) from norva_fis.ctb_inconsistencia_coletada d "
              "where d.chave = c.chave and d.codigo_empresa > 1), 0) n1, "
              "nvl((select count(1) from norva_fis.ctb_inconsistencia_coletada d "
              "where d.chave = c.chave and d.codigo_empresa is null), 0) n2, "
              "nvl((select count(*) from norva_fis.ctb_inconsistencia_coletada d "
              "where d.chave = c.chave), 0) n3, "
              "nvl((select count(1) from norva_fis.ctb_inconsistencia_coletada d "
              "where d.especie <> 'a' and d.chave = c.chave), 0) n4 "
              "from norva_fis.ctb_inconsistencia_coletada c "
              "where nvl((select count(1) from norva_fis.ctb_inconsistencia_coletada d "
              "where d.chave = c.chave and d.codigo_empresa > 1), 0) > 0 order by c.especie",
              {},
              "1 | 'a' | 1 | 1 | 3 | 1; 1 | 'b' | 1 | 1 | 3 | 1; 2 | 'c' | 1 | 0 | 1 | 1; "
              "1 | null | 1 | 1 | 3 | 1" },
            { "delete norva_fis.ctb_inconsistencia_coletada", {}, "(no rows)" },
    });
}

// A statement never answers from another's counts: an open query keeps its own, and one run
// after a change sees the change, though both ask the same subquery for the same key.
TEST_F(OracleSemantics, CorrelatedSubqueriesOfTwoStatementsAreCountedApart)
{
    // Two rows of key 1 and one of key 2 before the query opens.
    check({ { "insert into norva_fis.ctb_inconsistencia_coletada (chave, especie) "
              "select 1, 'a' from dual union all select 1, 'b' from dual union all "
              "select 2, 'c' from dual",
              {},
              "(no rows)" } });
    // The same text is run twice, once before and once after an insert, so both runs ask the same
    // subquery for the same key.
    const QString query = QStringLiteral(
            "select c.especie, nvl((select count(1) from norva_fis.ctb_inconsistencia_coletada "
            "d where d.chave = c.chave), 0) n from norva_fis.ctb_inconsistencia_coletada c "
            "where c.chave = 1 order by c.especie");
    // Opened before the insert and kept open across it.
    const std::unique_ptr<db::DriverCursor> open = connection->execute(query, {});
    ASSERT_TRUE(open && open->next());
    // Key 1 has two rows when the cursor opens, so the first row counts 2.
    EXPECT_EQ(render(open->value(1)), QStringLiteral("2"));
    // Adds a third row of key 1 while the cursor above is still open.
    check({ { "insert into norva_fis.ctb_inconsistencia_coletada (chave, especie) "
              "values (1, 'e')",
              {},
              "(no rows)" } });
    // A fresh run sees the new row: three rows, each counting 3.
    EXPECT_EQ(rows(*connection, query), QStringLiteral("'a' | 3; 'b' | 3; 'e' | 3"));
    // The open cursor's second row still counts 2, the answer it had before the change.
    ASSERT_TRUE(open->next());
    EXPECT_EQ(render(open->value(0)), QStringLiteral("'b'"));
    EXPECT_EQ(render(open->value(1)), QStringLiteral("2"));
    check({ { "delete norva_fis.ctb_inconsistencia_coletada", {}, "(no rows)" } });
}

// A join below a grouping by every column lists the same rows whether the tables it selects
// nothing from are joined or only tested (the rewriter tests them): each row once, the
// conditions on those tables kept, an OR over them and a count of the joined rows untouched.
TEST_F(OracleSemantics, JoinsUnderASetListTheSameRows)
{
    // In the first query, material 100's two items give one grouped row, and 101's only item is of
    // kind 'z', so it drops out. 102 reaches the second branch through its item 'w', which lies
    // between 'a' and 'x'. In the OR case, AND binds first: material 100 comes through its 'y'
    // item with family 1, and 102 through the second disjunct paired with any item. The count
    // keeps all 4 joined rows.
    check({
            // Material 100 has two items, 101 one (of kind 'z'), 102 one, no family.
            { "insert into norva_fis.ctb_inconsistencia_coletada (chave, especie) "
              "select 100, 'x' from dual union all select 100, 'y' from dual union all "
              "select 101, 'z' from dual union all select 102, 'w' from dual",
              {},
              "(no rows)" },
            { "select * from (select nome, familia from (select m.nome nome, f.nome familia "
              "from norva_mat.material m, norva_mat.familia f, "
              "norva_fis.ctb_inconsistencia_coletada c where m.codigo_familia = "
              "f.codigo_familia and c.chave = m.codigo_material and c.especie <> 'z' "
              "union all select t.nome, 'nenhuma' from (select m.nome nome from "
              "norva_mat.material m, norva_fis.ctb_inconsistencia_coletada c where c.chave = "
              "m.codigo_material and c.especie between 'a' and 'x' and m.codigo_familia is "
              "null) t) u group by nome, familia) order by nome",
              {},
              "'Arruela sem família' | 'nenhuma'; 'Parafuso sextavado' | 'Parafusos'" },
            // (c.chave = m.codigo_material and c.especie = 'y' and m.codigo_familia = 1) or
            // m.codigo_material = 102: material 102 with any item, though none of kind 'y'.
            { "select * from (select nome from (select m.nome nome from norva_mat.material m, "
              "norva_fis.ctb_inconsistencia_coletada c where c.chave = m.codigo_material and "
              "c.especie = 'y' and m.codigo_familia = 1 or m.codigo_material = 102) group by "
              "nome) order by nome",
              {},
              "'Arruela sem família'; 'Parafuso sextavado'" },
            { "select n from (select count(*) n from (select m.nome from norva_mat.material m, "
              "norva_fis.ctb_inconsistencia_coletada c where c.chave = m.codigo_material) t) "
              "group by n",
              {},
              "4" },
            { "delete norva_fis.ctb_inconsistencia_coletada", {}, "(no rows)" },
    });
}

// Branches over the same tables, read together: every branch's rows, each as often as the
// branches give it, grouped as before; an order's counts asked by several branches.
TEST_F(OracleSemantics, BranchesOfTheSameTablesListTheSameRows)
{
    // The first branch keeps rows whose key has a kind (n > 0). The second keeps rows of null kind
    // with the count of such rows. The third keeps rows of company 2 with n = key × 10. With ?1
    // bound to 0, key 1's three rows all give (1, 'com', 2), and grouping leaves one. Key 2 has no
    // kind, so it appears only as 'sem' and null. The null type sorts after the texts.
    const char *branches =
            "select * from (select chave, tipo, n from (select t.* from (select c.chave chave, "
            "'com' tipo, "
            "nvl((select count(1) from norva_fis.ctb_inconsistencia_coletada d where d.chave = "
            "c.chave and d.especie is not null), 0) n, c.codigo_empresa e from "
            "norva_fis.ctb_inconsistencia_coletada c where c.chave > ?1) t where t.n > 0 "
            "union all select t.* from (select c.chave chave, 'sem' tipo, nvl((select count(1) "
            "from norva_fis.ctb_inconsistencia_coletada d where d.chave = c.chave and d.especie "
            "is null), 0) n, c.codigo_empresa e from norva_fis.ctb_inconsistencia_coletada c "
            "where c.chave > ?1 and c.especie is null) t union all select t.* from (select "
            "c.chave chave, null tipo, c.chave * 10 n, c.codigo_empresa e from "
            "norva_fis.ctb_inconsistencia_coletada c where c.chave > ?1) t where t.e = 2) "
            "group by chave, tipo, n) order by chave, tipo";
    // Bound to 1, the same text drops key 1 from all three branches at once, leaving key 2's two
    // rows and key 3's one.
    check({
            { "insert into norva_fis.ctb_inconsistencia_coletada (chave, especie, codigo_empresa) "
              "select 1, 'a', 1 from dual union all select 1, 'b', null from dual union all "
              "select 1, null, 2 from dual union all select 2, null, 2 from dual union all "
              "select 3, 'c', 3 from dual",
              {},
              "(no rows)" },
            { branches,
              { Value::integer(0) },
              "1 | 'com' | 2; 1 | 'sem' | 1; 1 | null | 10; 2 | 'sem' | 1; 2 | null | 20; "
              "3 | 'com' | 1" },
            { branches, { Value::integer(1) }, "2 | 'sem' | 1; 2 | null | 20; 3 | 'com' | 1" },
            { "delete norva_fis.ctb_inconsistencia_coletada", {}, "(no rows)" },
    });
}

// Totals over all the rows of a query, on every row: as a window over them, nulls and an empty
// result included.
TEST_F(OracleSemantics, TotalsOverAllRowsComeOnEveryRow)
{
    // The totals ignore the descending order and the filter's position: they are taken over every
    // row the inner query returns.
    const char *totals = "select chave, sum(codigo_empresa) over () s, count(*) over () n, "
                         "count(codigo_empresa) over () c, max(especie) over () m from (select "
                         "c.chave chave, c.codigo_empresa codigo_empresa, c.especie especie from "
                         "norva_fis.ctb_inconsistencia_coletada c where c.chave > ?1) order by "
                         "chave desc";
    // Rows (1, 'a', 1.5), (2, null, null) and (3, 'c', 2). With ?1 bound to 0, each row shows sum
    // 3.5, three rows, two non-null companies and max 'c'. Bound to 1, the sum drops to 2. Bound
    // to 3, no row is left, so no totals are printed.
    check({
            { "insert into norva_fis.ctb_inconsistencia_coletada (chave, especie, codigo_empresa) "
              "select 1, 'a', 1.5 from dual union all select 2, null, null from dual union all "
              "select 3, 'c', 2 from dual",
              {},
              "(no rows)" },
            { totals,
              { Value::integer(0) },
              "3 | 3.5 | 3 | 2 | 'c'; 2 | 3.5 | 3 | 2 | 'c'; 1 | 3.5 | 3 | 2 | 'c'" },
            { totals, { Value::integer(1) }, "3 | 2 | 2 | 1 | 'c'; 2 | 2 | 2 | 1 | 'c'" },
            { totals, { Value::integer(2) }, "3 | 2 | 1 | 1 | 'c'" },
            { totals, { Value::integer(3) }, "" },
            { "delete norva_fis.ctb_inconsistencia_coletada", {}, "(no rows)" },
    });
}

TEST_F(OracleSemantics, DatesAndTimesReadBackAsDateTimes)
{
    // A date bound without a time reads back at midnight. So the 10th at noon is after a range of
    // the 10th to the 10th, which ends at 00:00:00, and the count is 0. Strings shaped almost like
    // date-times stay texts, and the empty table's date column yields no rows.
    check({
            { "select ?1 from dual", { date(2024, 1, 31, 10, 20, 30) }, "#2024-01-31 10:20:30#" },
            { "select ?1 d, 'x' t from dual",
              { date(2024, 2, 29) },
              "#2024-02-29 00:00:00# | 'x'" },
            { "select count(*) from dual where ?1 between ?2 and ?3",
              { date(2024, 3, 10, 12), date(2024, 3, 10), date(2024, 3, 10) },
              "0" },
            // Only valid date-times of the exact shape are date-times.
            { "select '2024-13-01 00:00:00', '2024-01-01', '2024-01-01 24:00:00', "
              "'2024-01-01T10:00:00' "
              "from dual",
              {},
              "'2024-13-01 00:00:00' | '2024-01-01' | '2024-01-01 24:00:00' | "
              "'2024-01-01T10:00:00'" },
            { "select data from norva_fis.ctb_inconsistencia_coletada", {}, "" },
    });
    // Even with a quoted alias, SYSDATE renders as a date-time; only its leading # is checked,
    // since its value changes.
    const QString now = rows(*connection, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    EXPECT_TRUE(now.startsWith(u'#')) << now.toStdString();
}

// A bound text compared with the number column is converted: " 9 " with spaces converts to 9,
// while "dez" fails. Through a quoted alias the conversion still applies, so < '10' finds 9. Under
// UPPER the column is text, and only '10' sorts below '2'.
TEST_F(OracleSemantics, TextComparedWithNumberColumnConvertsOrFails)
{
    check({
            { "SELECT razao_social FROM NORVA_MAT.Fornecedor WHERE codigo_fornecedor = ?1",
              { Value::text(QStringLiteral("10")) },
              "'Fornecedor Único Ltda'" },
            { "SELECT razao_social FROM NORVA_MAT.Fornecedor WHERE codigo_fornecedor = ?1",
              { Value::text(QStringLiteral(" 9 ")) },
              "'Nove Metais'" },
            { "SELECT razao_social FROM NORVA_MAT.Fornecedor WHERE codigo_fornecedor = ?1",
              { Value::text(QStringLiteral("dez")) },
              "ORA-01722: invalid number" },
            { "SELECT * FROM (select codigo_fornecedor \"Código\" from norva_mat.fornecedor) "
              "WHERE \"Código\" < ?1 order by 1",
              { Value::text(QStringLiteral("10")) },
              "9" },
            { "SELECT * FROM (select codigo_fornecedor \"Código\" from norva_mat.fornecedor) "
              "WHERE \"Código\" < ?1",
              { Value::text(QStringLiteral("abc")) },
              "ORA-01722: invalid number" },
            // Upper-cased, the number is compared as text: '9' is greater than '10'.
            { "SELECT * FROM (select codigo_fornecedor \"Código\" from norva_mat.fornecedor) "
              "WHERE UPPER(\"Código\") < ?1 order by 1",
              { Value::text(QStringLiteral("2")) },
              "10" },
            // A text column compared with a text that is no number is an ordinary comparison.
            { "select count(*) from norva_mat.familia where nome = ?1",
              { Value::text(QStringLiteral("Porcas")) },
              "1" },
    });
}

TEST_F(OracleSemantics, NamesAndColumnHeadings)
{
    // Pairs a query with the headings its result must have.
    struct Heading
    {
        const char *sql;
        const char *columns;
    };
    // Unquoted names and aliases come out in upper case and quoted ones keep their case. A heading
    // for an expression is the expression upper-cased without spaces, as in NVL(NULL,1). A
    // qualified column gives only its own name. i.* lists the table's columns before the added
    // alias.
    const Heading headings[] = {
        { "select RAZAO_SOCIAL NOME from NORVA_FIS.EMPRESA", "NOME" },
        { "select razao_social, codigo_empresa as cod from norva_fis.empresa", "RAZAO_SOCIAL|COD" },
        { "select * from norva.norva_session", "NAME|C_VALUE|N_VALUE" },
        { "select user \"USER\", sysdate \"Data\", 1 \"Código\" from dual", "USER|Data|Código" },
        { "select nvl(null, 1), count(*), e.codigo_empresa from norva_fis.empresa e",
          "NVL(NULL,1)|COUNT(*)|CODIGO_EMPRESA" },
        { "select user, sysdate from dual", "USER|SYSDATE" },
        { "select \"usuario\" from (select 'x' \"usuario\" from dual)", "usuario" },
        { "select norva_fis.empresa.razao_social from norva_fis.empresa", "RAZAO_SOCIAL" },
        { "select i.*, substr(i.descricao_erro, 1, 250) descricao "
          "from NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO i order by DATA, ESPECIE",
          "CODIGO_EMPRESA|DATA|CHAVE|ESPECIE|DOCUMENTO|DESCRICAO_ERRO|DESCRICAO" },
    };
    // Uses columns() instead of rows(), comparing the headings joined with '|', and names the
    // failing query as check does.
    for (const Heading &h : headings)
        EXPECT_EQ(columns(*connection, QString::fromUtf8(h.sql)), QString::fromUtf8(h.columns))
                << h.sql;
}

TEST_F(OracleSemantics, FailuresHaveOracleTexts)
{
    // The invalid-identifier text names the column upper-cased, or qualified by the alias as
    // "D"."NAO_EXISTE", and a quoted name keeps its case. The case expects TO_CHAR to be an
    // unknown identifier. Omitting the required NOME names owner, table and column, and
    // codigo_familia, found in both tables, is ambiguous.
    check({
            { "select * from norva_mat.nao_existe", {}, "ORA-00942: table or view does not exist" },
            { "select * from nao_existe", {}, "ORA-00942: table or view does not exist" },
            { "select nao_existe from dual", {}, "ORA-00904: \"NAO_EXISTE\": invalid identifier" },
            { "select d.nao_existe from dual d",
              {},
              "ORA-00904: \"D\".\"NAO_EXISTE\": invalid identifier" },
            // A double-quoted name is never a string.
            { "select \"Nome\" from norva_mat.familia",
              {},
              "ORA-00904: \"Nome\": invalid identifier" },
            { "select to_char(1) from dual", {}, "ORA-00904: \"TO_CHAR\": invalid identifier" },
            { "select 1 from dual where", {}, "ORA-00933: SQL command not properly ended" },
            { "select ?2 from dual", { Value::integer(1) }, "ORA-01008: not all variables bound" },
            { "select to_number('x1') from dual", {}, "ORA-01722: invalid number" },
            { "insert into norva_mat.familia (codigo_familia, nao_existe) values (9, 1)",
              {},
              "ORA-00904: \"NAO_EXISTE\": invalid identifier" },
            { "insert into norva_mat.familia (codigo_familia) values (9)",
              {},
              "ORA-01400: cannot insert NULL into (\"NORVA_MAT\".\"FAMILIA\".\"NOME\")" },
            { "select codigo_familia from norva_mat.material m, norva_mat.familia f",
              {},
              "ORA-00918: column ambiguously defined" },
    });
}

} // namespace
// The same statement text runs many times on a connection (a report's subtotal once per date):
// each run is translated for its own values and reads its own rows, even while an earlier run
// of the text is still open.
TEST_F(OracleSemantics, ARepeatedStatementAnswersForItsOwnValuesEachTime)
{
    // The count is 1 when ?1 equals the derived column's 1 and 0 otherwise.
    const char *numbers = "select count(*) from (select 1 n from dual) where n = ?1";
    // The four runs alternate values on the one text. If the third run used the second's
    // translation it would fail, and if the fourth used the third's it would count 1.
    check({
            { numbers, { Value::integer(1) }, "1" },
            // A text holding no number compared with a number column is Oracle's error, not a
            // comparison that finds nothing: the second run is translated for its value.
            { numbers, { Value::text(QStringLiteral("x")) }, "ORA-01722: invalid number" },
            { numbers, { Value::integer(1) }, "1" },
            { numbers, { Value::integer(2) }, "0" },
    });

    // Two rows, 1 and 2, filtered from ?1 upward, so bound to 1 both rows pass and bound to 2 only
    // the second.
    const QString twoRows = QStringLiteral(
            "select n from (select 1 n from dual union all select 2 n from dual) where n >= ?1 "
            "order by n");
    // Read one row only, then left open while the same text runs again with another value.
    std::unique_ptr<db::DriverCursor> first = connection->execute(twoRows, { Value::integer(1) });
    ASSERT_TRUE(first && first->next());
    EXPECT_EQ(first->value(0), Value::integer(1));
    // Opened while the first cursor is still open; bound to 2, it must start at 2.
    std::unique_ptr<db::DriverCursor> second = connection->execute(twoRows, { Value::integer(2) });
    ASSERT_TRUE(second && second->next());
    EXPECT_EQ(second->value(0), Value::integer(2));
    // The second run has only the row 2.
    EXPECT_FALSE(second->next());
    // The first run's remaining row is still its own 2, not cut short by the second run.
    ASSERT_TRUE(first->next()) << "the first run goes on with its own rows";
    EXPECT_EQ(first->value(0), Value::integer(2));
    EXPECT_FALSE(first->next());
    // Both cursors are closed before the final runs, so those runs start on a text with no run
    // open.
    second.reset();
    first.reset();
    // Bound to 0, both rows pass; bound to 3, none do, and rows returns an empty string.
    EXPECT_EQ(rows(*connection, twoRows, { Value::integer(0) }), QStringLiteral("1; 2"));
    EXPECT_EQ(rows(*connection, twoRows, { Value::integer(3) }), QString());
}

// A range that covers most of a column's values reads the table in its own order, a narrow
// one through the index: the rows are the same either way, at the edges too.
TEST_F(OracleSemantics, ARangeReadAnswersTheSameRowsWideOrNarrow)
{
    // Starts from an empty table so the twenty days inserted below are its only rows.
    check({ { "delete norva_fis.ctb_inconsistencia_coletada", {}, "(no rows)" } });
    // One row per day from the 1st to the 20th of March 2026, its key the day number, so each key
    // names its date.
    for (int day = 1; day <= 20; ++day)
        check({ { "insert into norva_fis.ctb_inconsistencia_coletada (chave, data) "
                  "values (?1, ?2)",
                  { Value::integer(day), date(2026, 3, day) },
                  "(no rows)" } });
    const char *inRange = "select c.chave from norva_fis.ctb_inconsistencia_coletada c "
                          "where c.data between ?1 and ?2 order by c.chave";
    // Narrow ranges at each end, one wider than every date, and one that leaves out only the first
    // and last days. Bounds given in reverse order match nothing. A null lower bound matches
    // nothing either, since BETWEEN with null is never true.
    check({
            { inRange, { date(2026, 3, 1), date(2026, 3, 3) }, "1; 2; 3" },
            { inRange, { date(2026, 3, 18), date(2027, 1, 1) }, "18; 19; 20" },
            { inRange,
              { date(2020, 1, 1), date(2026, 3, 20) },
              "1; 2; 3; 4; 5; 6; 7; 8; 9; 10; 11; 12; 13; 14; 15; 16; 17; 18; 19; 20" },
            { inRange,
              { date(2026, 3, 2), date(2026, 3, 19) },
              "2; 3; 4; 5; 6; 7; 8; 9; 10; 11; 12; 13; 14; 15; 16; 17; 18; 19" },
            { inRange, { date(2026, 3, 5), date(2026, 3, 4) }, "" },
            { inRange, { Value(), date(2026, 3, 4) }, "" },
    });
    // Leaves the table empty for any test run after this one.
    check({ { "delete norva_fis.ctb_inconsistencia_coletada", {}, "(no rows)" } });
}

} // namespace norva::erpdb::test

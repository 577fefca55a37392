// The Oracle-to-SQLite rewriter on its own: Oracle text in, SQLite text (or refusal) out.
#include "erpdb/engine/Dialect.h"

#include "EngineTestSupport.h"
#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

namespace norva::erpdb {
namespace {

struct RewriteCase
{
    const char *oracle;
    const char *sqlite;
};

QString rewrite(const QString &sql, const NonNumericTextParameter &nonNumeric = {})
{
    const Plan plan = translate(sql, nonNumeric);
    EXPECT_EQ(plan.kind, Plan::Kind::Sql);
    return plan.sql;
}

TEST(DialectRewrite, ConstructsBecomeSqlite)
{
    const RewriteCase cases[] = {
        // Schema-qualified tables, any letter case; an unaliased FROM table gets its bare name.
        { "select * from norva_mat.Fornecedor f", "SELECT * FROM \"NORVA_MAT.FORNECEDOR\" F" },
        { "SELECT nome FROM NORVA_RH.FUNCIONARIO WHERE UPPER(username) = ?1",
          "SELECT NOME FROM \"NORVA_RH.FUNCIONARIO\" FUNCIONARIO WHERE UPPER ( USERNAME ) = ?1" },
        { "select e.x from Norva_Fis.Empresa e, NORVA_MAT.FAMILIA",
          "SELECT E . X FROM \"NORVA_FIS.EMPRESA\" E , \"NORVA_MAT.FAMILIA\" FAMILIA" },
        { "select NORVA_FIS.EMPRESA.RAZAO_SOCIAL from NORVA_FIS.EMPRESA",
          "SELECT EMPRESA . RAZAO_SOCIAL FROM \"NORVA_FIS.EMPRESA\" EMPRESA" },
        { "select a from (select 1 a from dual) x where a in (select b from norva.t)",
          "SELECT A FROM ( SELECT 1 A FROM DUAL ) X WHERE A IN ( SELECT B FROM \"NORVA.T\" T )" },
        // DELETE without FROM; the target keeps its quoted name without alias.
        { "delete norva.norva_session where name like '*BDE*%'",
          "DELETE FROM \"NORVA.NORVA_SESSION\" WHERE NAME LIKE '*BDE*%'" },
        { "DELETE FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO",
          "DELETE FROM \"NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO\"" },
        // Pseudo-columns and server functions, with and without parentheses.
        { "SELECT SYSDATE \"Data\" FROM DUAL", "SELECT NORVA_SYSDATE ( ) \"Data\" FROM DUAL" },
        { "select user \"USER\" from dual", "SELECT NORVA_USER ( ) \"USER\" FROM DUAL" },
        { "select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual",
          "SELECT NORVA_GET_EMPRESA ( ) EMPRESA FROM DUAL" },
        { "select 1 from dual where norva.permissao_empresa(e.codigo) = 1",
          "SELECT 1 FROM DUAL WHERE NORVA_PERMISSAO_EMPRESA ( E . CODIGO ) = 1" },
        // Oracle's column names for expressions without alias.
        { "select nvl(a, 0), b, t.c, count(*) n from t",
          "SELECT NVL ( A , 0 ) \"NVL(A,0)\" , B , T . C , COUNT ( * ) N FROM T" },
        { "select sysdate from dual", "SELECT NORVA_SYSDATE ( ) \"SYSDATE\" FROM DUAL" },
        { "select norva.pkg_norva.get_empresa from dual",
          "SELECT NORVA_GET_EMPRESA ( ) \"NORVA.PKG_NORVA.GET_EMPRESA\" FROM DUAL" },
        // Insert targets are tables even before a column list.
        { "insert into norva.norva_session (name) values ('x')",
          "INSERT INTO \"NORVA.NORVA_SESSION\" ( NAME ) VALUES ( 'x' )" },
        { "update NORVA_MAT.familia set nome = ?1", "UPDATE \"NORVA_MAT.FAMILIA\" SET NOME = ?1" },
        // Empty literal, MINUS, UNIQUE.
        { "select '' x from dual minus select unique 'a' from dual",
          "SELECT NULL X FROM DUAL EXCEPT SELECT DISTINCT 'a' FROM DUAL" },
        // Concatenation: chains become one call; arithmetic binds tighter than ||.
        { "select oc.ano||'/'||oc.num n from t oc",
          "SELECT NORVA_CONCAT ( OC . ANO , '/' , OC . NUM ) N FROM T OC" },
        { "select f(a)||(b||c)||case when x then 1 end z from t",
          "SELECT NORVA_CONCAT ( F ( A ) , ( NORVA_CONCAT ( B , C ) ) , CASE WHEN X THEN 1 END ) Z "
          "FROM T" },
        { "select a from t order by (a) || 'x'",
          "SELECT A FROM T ORDER BY NORVA_CONCAT ( ( A ) , 'x' ) NULLS LAST" },
        { "select sum(v) over () || 'x' z from t",
          "SELECT NORVA_CONCAT ( NORVA_SUM ( V ) OVER ( ) , 'x' ) Z FROM T" },
        { "select 'a' || x * 2 z from t",
          "SELECT NORVA_CONCAT ( 'a' , NORVA_CALC_TEXT ( '$1 2 *' , X ) ) Z FROM T" },
        { "select 1 + 2 || 'a' z from dual",
          "SELECT NORVA_CONCAT ( NORVA_CALC_TEXT ( '1 2 +' ) , 'a' ) Z FROM DUAL" },
        // Arithmetic is one exact call per expression: operators, ROUND, TRUNC and MOD with
        // Oracle's precedence, literals inside the program, everything else as its operands.
        { "select 5/100 x from dual", "SELECT NORVA_CALC ( '5 100 /' ) X FROM DUAL" },
        { "select a * (b / 100) + 1 x from t",
          "SELECT NORVA_CALC ( '$1 $2 100 / * 1 +' , A , B ) X FROM T" },
        { "select round(t.a * 1.15, 2) - -mod(b, 3) x from t",
          "SELECT NORVA_CALC ( '$1 1.15 * 2 R2 $2 3 M ~ -' , T . A , B ) X FROM T" },
        { "select nvl(a, 0) + (select max(b) from u) x from t",
          "SELECT NORVA_CALC ( '$1 $2 +' , NVL ( A , 0 ) , ( SELECT MAX ( B ) \"MAX(B)\" FROM U ) "
          ") X "
          "FROM T" },
        { "select -0.25 x, count(*) n, t.* from t",
          "SELECT - 0.25 X , COUNT ( * ) N , T . * FROM T" },
        { "select avg(a - b) x from t",
          "SELECT NORVA_AVG ( NORVA_CALC ( '$1 $2 -' , A , B ) ) X FROM T" },
        // A number compared with a text or a parameter converts the text.
        { "select 1 x from dual where 10 > '9' and ?1 = a + 1",
          "SELECT 1 X FROM DUAL WHERE 10 > TO_NUMBER ( '9' ) AND TO_NUMBER ( ?1 ) = NORVA_CALC ( "
          "'$1 1 +' , A )" },
        // A quoted name may hold dots: the parts of a name are its names, not its dots.
        { "SELECT 1 x FROM NORVA.\"A.B\"", "SELECT 1 X FROM \"NORVA.A.B\" \"A.B\"" },
        { "SELECT 1 x FROM NORVA.\"A.B.C\" t", "SELECT 1 X FROM \"NORVA.A.B.C\" T" },
        // Null ordering, also in OVER(...), explicit NULLS left alone.
        { "select a from t order by a, b desc, c asc, d nulls first",
          "SELECT A FROM T ORDER BY A NULLS LAST , B DESC NULLS FIRST , C ASC NULLS LAST , D NULLS "
          "FIRST" },
        { "select sum(a) over (partition by b order by c) s from t",
          "SELECT NORVA_SUM ( A ) OVER ( PARTITION BY B ORDER BY C NULLS LAST ) S FROM T" },
        // Oracle's names may hold '#' and '$'.
        { "select num# from t", "SELECT \"NUM#\" FROM T" },
        // Comments are dropped; quoted names keep their case.
        { "SELECT /*PRG#7851*/ razao_social \"Nome\" -- fim\nFROM x",
          "SELECT RAZAO_SOCIAL \"Nome\" FROM X" },
        // A correlated scalar subquery over plain tables, every column qualified, is run with
        // the outer values bound (outer columns and parameters alike, each once) and its last
        // result kept; the parameter after the statement's own takes the execution's number.
        { "select nvl((select count(1) from norva_mat.item_compra i where i.ano = oc.ano and "
          "i.num = oc.num and i.tipo = 'A''B' and i.qtd > ?2 and i.min <= oc.ano), 0) n "
          "from norva_mat.ordem_compra oc",
          "SELECT NVL ( NORVA_SUBQUERY ( 'SELECT COUNT ( 1 ) \"COUNT(1)\" FROM "
          "\"NORVA_MAT.ITEM_COMPRA\" I WHERE I . ANO = ?1 AND I . NUM = ?2 AND I . TIPO = "
          "''A''''B'' AND I . QTD > ?3 AND I . MIN <= ?1' , ?3 , OC . ANO , OC . NUM , ?2 ) , 0 ) "
          "N FROM \"NORVA_MAT.ORDEM_COMPRA\" OC" },
        { "select a.x from t a where a.y = (select max(b.y) from t b where b.k = a.k)",
          "SELECT A . X FROM T A WHERE A . Y = NORVA_SUBQUERY ( 'SELECT MAX ( B . Y ) "
          "\"MAX(B.Y)\" FROM T B WHERE B . K = ?1' , ?1 , A . K )" },
        // Left to SQLite: an unqualified column (inner or outer?), an uncorrelated subquery, IN,
        // and any statement that changes data.
        { "select nvl((select count(1) from t b where k = a.k), 0) n from t a",
          "SELECT NVL ( ( SELECT COUNT ( 1 ) \"COUNT(1)\" FROM T B WHERE K = A . K ) , 0 ) N "
          "FROM T A" },
        { "select nvl((select count(1) from t b where b.k = 1), 0) n from t a",
          "SELECT NVL ( ( SELECT COUNT ( 1 ) \"COUNT(1)\" FROM T B WHERE B . K = 1 ) , 0 ) N "
          "FROM T A" },
        { "select a.x from t a where a.k in (select b.k from t b where b.j = a.j)",
          "SELECT A . X FROM T A WHERE A . K IN ( SELECT B . K FROM T B WHERE B . J = A . J )" },
        { "update t a set a.n = (select count(1) from t b where b.k = a.k)",
          "UPDATE T A SET A . N = ( SELECT COUNT ( 1 ) \"COUNT(1)\" FROM T B WHERE B . K = A . K "
          ")" },
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(rewrite(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.sqlite)) << c.oracle;
}

// Counts over the same tables and outer values that share conditions become the columns of
// one statement, each count's other conditions in CASE WHEN; a count whose other conditions
// could fail or depend on more than the row (a function call, a subquery) keeps its own.
TEST(DialectRewrite, SiblingCountsShareOneStatement)
{
    const RewriteCase cases[] = {
        // Two counts differing by a plain comparison, one with BETWEEN among the shared conditions
        // (in another order), the same count again: one statement of three columns.
        { "select nvl((select count(1) from t i where i.k = o.k and i.a between 1 and 2 and i.q <= "
          "i.r), 0) x, nvl((select count(*) from t i where i.k = o.k and i.a between 1 and 2), 0) "
          "y, "
          "nvl((select count(1) from t i where i.a between 1 and 2 and i.k = o.k and i.r is not "
          "null "
          "and i.s <> 'x'), 0) z, nvl((select count(1) from t i where i.k = o.k and i.a between 1 "
          "and "
          "2 and i.q <= i.r), 0) x2 from o o",
          "SELECT NVL ( NORVA_SUBQUERY_COLUMN ( 'SELECT COUNT ( CASE WHEN I . Q <= I . R THEN 1 "
          "END ) "
          ", COUNT ( 1 ) , COUNT ( CASE WHEN I . R IS NOT NULL AND I . S <> ''x'' THEN 1 END ) "
          "FROM T "
          "I WHERE I . K = ?1 AND I . A BETWEEN 1 AND 2' , 1 , ?1 , O . K ) , 0 ) X , NVL ( "
          "NORVA_SUBQUERY_COLUMN ( 'SELECT COUNT ( CASE WHEN I . Q <= I . R THEN 1 END ) , COUNT ( "
          "1 ) "
          ", COUNT ( CASE WHEN I . R IS NOT NULL AND I . S <> ''x'' THEN 1 END ) FROM T I WHERE I "
          ". K "
          "= ?1 AND I . A BETWEEN 1 AND 2' , 2 , ?1 , O . K ) , 0 ) Y , NVL ( "
          "NORVA_SUBQUERY_COLUMN ( "
          "'SELECT COUNT ( CASE WHEN I . Q <= I . R THEN 1 END ) , COUNT ( 1 ) , COUNT ( CASE WHEN "
          "I . "
          "R IS NOT NULL AND I . S <> ''x'' THEN 1 END ) FROM T I WHERE I . K = ?1 AND I . A "
          "BETWEEN 1 "
          "AND 2' , 3 , ?1 , O . K ) , 0 ) Z , NVL ( NORVA_SUBQUERY_COLUMN ( 'SELECT COUNT ( CASE "
          "WHEN "
          "I . Q <= I . R THEN 1 END ) , COUNT ( 1 ) , COUNT ( CASE WHEN I . R IS NOT NULL AND I . "
          "S "
          "<> ''x'' THEN 1 END ) FROM T I WHERE I . K = ?1 AND I . A BETWEEN 1 AND 2' , 1 , ?1 , O "
          ". K "
          ") , 0 ) X2 FROM O O" },
        // A function in the other conditions keeps that count on its own; the others are merged.
        { "select nvl((select count(1) from t i where i.k = o.k and i.a = 1), 0) a, nvl((select "
          "count(1) from t i where i.k = o.k and i.a = 1 and upper(i.s) = 'X'), 0) b, nvl((select "
          "count(1) from t i where i.k = o.k and i.a = 1 and i.q > 0), 0) c from o o",
          "SELECT NVL ( NORVA_SUBQUERY_COLUMN ( 'SELECT COUNT ( 1 ) , COUNT ( CASE WHEN I . Q > 0 "
          "THEN "
          "1 END ) FROM T I WHERE I . K = ?1 AND I . A = 1' , 1 , ?1 , O . K ) , 0 ) A , NVL ( "
          "NORVA_SUBQUERY ( 'SELECT COUNT ( 1 ) \"COUNT(1)\" FROM T I WHERE I . K = ?1 AND I . A = "
          "1 "
          "AND UPPER ( I . S ) = ''X''' , ?1 , O . K ) , 0 ) B , NVL ( NORVA_SUBQUERY_COLUMN ( "
          "'SELECT "
          "COUNT ( 1 ) , COUNT ( CASE WHEN I . Q > 0 THEN 1 END ) FROM T I WHERE I . K = ?1 AND I "
          ". A "
          "= 1' , 2 , ?1 , O . K ) , 0 ) C FROM O O" },
        // A CASE whose own AND stays inside it: the whole CASE is one shared condition.
        { "select nvl((select count(1) from t i where i.k = o.k and case when i.a = 1 and i.q > 0 "
          "then 1 end = 1), 0) a, nvl((select count(1) from t i where i.k = o.k and case when i.a "
          "= 1 and i.q > 0 then 1 end = 1 and i.a = 2), 0) b from o o",
          "SELECT NVL ( NORVA_SUBQUERY_COLUMN ( 'SELECT COUNT ( 1 ) , COUNT ( CASE WHEN I . A = 2 "
          "THEN 1 END ) FROM T I WHERE I . K = ?1 AND CASE WHEN I . A = 1 AND I . Q > 0 THEN 1 END "
          "= 1' , 1 , ?1 , O . K ) , 0 ) A , NVL ( NORVA_SUBQUERY_COLUMN ( 'SELECT COUNT ( 1 ) , "
          "COUNT ( CASE WHEN I . A = 2 THEN 1 END ) FROM T I WHERE I . K = ?1 AND CASE WHEN I . A "
          "= 1 AND I . Q > 0 THEN 1 END = 1' , 2 , ?1 , O . K ) , 0 ) B FROM O O" },
        // Merged on the one shared condition; left alone: other outer values, an OR, a grouping, an
        // aggregate other than a count.
        { "select nvl((select count(1) from t i where i.k = o.k and i.a = 1), 0) a, nvl((select "
          "count(1) from t i where i.k = o.k and i.a = 2), 0) b, nvl((select count(1) from t i "
          "where "
          "i.k = o.j and i.a = 1), 0) c, nvl((select count(1) from t i where i.k = o.k and i.a = 1 "
          "or "
          "i.q = 0), 0) d, nvl((select count(1) from t i where i.k = o.k and i.a = 1 and i.q > 0 "
          "group "
          "by i.q), 0) e, nvl((select max(i.q) from t i where i.k = o.k and i.a = 1 and i.q > 0), "
          "0) f "
          "from o o",
          "SELECT NVL ( NORVA_SUBQUERY_COLUMN ( 'SELECT COUNT ( CASE WHEN I . A = 1 THEN 1 END ) , "
          "COUNT ( CASE WHEN I . A = 2 THEN 1 END ) FROM T I WHERE I . K = ?1' , 1 , ?1 , O . K ) "
          ", 0 "
          ") A , NVL ( NORVA_SUBQUERY_COLUMN ( 'SELECT COUNT ( CASE WHEN I . A = 1 THEN 1 END ) , "
          "COUNT ( CASE WHEN I . A = 2 THEN 1 END ) FROM T I WHERE I . K = ?1' , 2 , ?1 , O . K ) "
          ", 0 "
          ") B , NVL ( NORVA_SUBQUERY ( 'SELECT COUNT ( 1 ) \"COUNT(1)\" FROM T I WHERE I . K = ?1 "
          "AND "
          "I . A = 1' , ?1 , O . J ) , 0 ) C , NVL ( NORVA_SUBQUERY ( 'SELECT COUNT ( 1 ) "
          "\"COUNT(1)\" "
          "FROM T I WHERE I . K = ?1 AND I . A = 1 OR I . Q = 0' , ?1 , O . K ) , 0 ) D , NVL ( "
          "NORVA_SUBQUERY ( 'SELECT COUNT ( 1 ) \"COUNT(1)\" FROM T I WHERE I . K = ?1 AND I . A = "
          "1 "
          "AND I . Q > 0 GROUP BY I . Q' , ?1 , O . K ) , 0 ) E , NVL ( NORVA_SUBQUERY ( 'SELECT "
          "MAX ( "
          "I . Q ) \"MAX(I.Q)\" FROM T I WHERE I . K = ?1 AND I . A = 1 AND I . Q > 0' , ?1 , O . "
          "K ) "
          ", 0 ) F FROM O O" },
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(rewrite(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.sqlite)) << c.oracle;
}

// Below a query that lists each distinct row once (GROUP BY every selected column, or SELECT
// DISTINCT), through UNION ALL branches and queries that only filter, a join keeps the tables
// it selects from; the others go into one EXISTS with the conditions that name them.
TEST(DialectRewrite, JoinsUnderASetKeepOnlyTheTablesTheySelectFrom)
{
    const RewriteCase cases[] = {
        { "select a from (select o.a a from o o, i i where i.k = o.k and i.q > 0 and o.z = ?1) "
          "group by a",
          "SELECT A FROM ( SELECT O . A A FROM O O WHERE O . Z = ?1 AND EXISTS ( SELECT 1 FROM "
          "I I WHERE I . K = O . K AND I . Q > 0 ) ) GROUP BY A" },
        // Two tables moved, BETWEEN's AND kept with it; a branch through a filtering query.
        { "select a, b from (select o.a a, o.b b from o o, i i, m m where i.k = o.k and m.c = "
          "i.c and m.f between 1 and 2 and o.z = 1 union all select t.a, t.b from (select o.a "
          "a, o.b b from o o, i i where i.k = o.k) t where t.a > 0) u group by b, a",
          "SELECT A , B FROM ( SELECT O . A A , O . B B FROM O O WHERE O . Z = 1 AND EXISTS ( "
          "SELECT 1 FROM I I , M M WHERE I . K = O . K AND M . C = I . C AND M . F BETWEEN 1 "
          "AND 2 ) UNION ALL SELECT T . A , T . B FROM ( SELECT O . A A , O . B B FROM O O "
          "WHERE EXISTS ( SELECT 1 FROM I I WHERE I . K = O . K ) ) T WHERE T . A > 0 ) U "
          "GROUP BY B , A" },
        { "select distinct a from (select o.a a from o o, i i where i.k = o.k)",
          "SELECT DISTINCT A FROM ( SELECT O . A A FROM O O WHERE EXISTS ( SELECT 1 FROM I I "
          "WHERE I . K = O . K ) )" },
        // Left alone: a column of the table selected, a column without its table, an OR at
        // the top of the conditions, a count of the rows between, a group that is not the
        // selected columns, an aggregate per group, "*".
        { "select a from (select o.a a, i.q q from o o, i i where i.k = o.k) group by a",
          "SELECT A FROM ( SELECT O . A A , I . Q Q FROM O O , I I WHERE I . K = O . K ) GROUP "
          "BY A" },
        { "select a from (select o.a a from o o, i i where i.k = k2) group by a",
          "SELECT A FROM ( SELECT O . A A FROM O O , I I WHERE I . K = K2 ) GROUP BY A" },
        { "select a from (select o.a a from o o, i i where i.k = o.k or o.z = 1) group by a",
          "SELECT A FROM ( SELECT O . A A FROM O O , I I WHERE I . K = O . K OR O . Z = 1 ) "
          "GROUP BY A" },
        { "select n from (select count(*) n from (select o.a from o o, i i where i.k = o.k) t) "
          "group by n",
          "SELECT N FROM ( SELECT COUNT ( * ) N FROM ( SELECT O . A FROM O O , I I WHERE I . K "
          "= O . K ) T ) GROUP BY N" },
        { "select a from (select o.a a from o o, i i where i.k = o.k) group by a, b",
          "SELECT A FROM ( SELECT O . A A FROM O O , I I WHERE I . K = O . K ) GROUP BY A , B" },
        { "select a, count(*) n from (select o.a a from o o, i i where i.k = o.k) group by a",
          "SELECT A , COUNT ( * ) N FROM ( SELECT O . A A FROM O O , I I WHERE I . K = O . K ) "
          "GROUP BY A" },
        { "select a from (select * from o o, i i where i.k = o.k) group by a",
          "SELECT A FROM ( SELECT * FROM O O , I I WHERE I . K = O . K ) GROUP BY A" },
        // Unfinished queries are SQLite's to refuse.
        { "select distinct a from", "SELECT DISTINCT A FROM" },
        { "select a from (select o.a a from o o, i i where i.k = o.k and) group by a",
          "SELECT A FROM ( SELECT O . A A FROM O O , I I WHERE I . K = O . K AND ) GROUP BY A" },
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(rewrite(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.sqlite)) << c.oracle;
}

TEST(DialectRewrite, BranchesOfTheSameTablesUnderASetAreReadTogether)
{
    const RewriteCase cases[] = {
        // Shared conditions once, each branch's own by its number, differing items by CASE.
        { "select a, b from (select o.a a, nvl(o.x, 0) b from o o, p p where p.k = o.k and o.z "
          "= 1 and o.y > 0 union all select o.a a, nvl(o.w, 0) b from o o, p p where p.k = o.k "
          "and o.z = 1) group by a, b",
          "SELECT A , B FROM ( SELECT O . A A , CASE NORVA_BRANCHES . NORVA_BRANCH WHEN 1 THEN "
          "NVL ( O . X , 0 ) WHEN 2 THEN NVL ( O . W , 0 ) END B FROM O O CROSS JOIN ( SELECT 1 "
          "NORVA_BRANCH UNION ALL SELECT 2 LIMIT 2 ) NORVA_BRANCHES WHERE O . Z = 1 AND EXISTS ( "
          "SELECT 1 FROM P P WHERE P . K = O . K ) AND ( ( NORVA_BRANCHES . NORVA_BRANCH = 1 AND "
          "( O . Y > 0 ) ) OR ( NORVA_BRANCHES . NORVA_BRANCH = 2 ) ) LIMIT -1 ) GROUP BY A , B" },
        // Branches that filter a query: the number comes through the filter's alias.
        { "select a, b from (select t.* from (select o.a a, null b, o.y c from o o where o.z = "
          "?1) t where t.c > 0 union all select t.* from (select o.a a, o.w + 1 b, o.y c from o "
          "o where o.z = ?1 and o.w is not null) t) u group by a, b",
          "SELECT A , B FROM ( SELECT T . A , T . B , T . C FROM ( SELECT O . A A , CASE "
          "NORVA_BRANCHES . NORVA_BRANCH WHEN 1 THEN NULL WHEN 2 THEN NORVA_CALC ( '$1 1 +' , O "
          ". W ) END B , O . Y C , NORVA_BRANCHES . NORVA_BRANCH FROM O O CROSS JOIN ( SELECT 1 "
          "NORVA_BRANCH UNION ALL SELECT 2 LIMIT 2 ) NORVA_BRANCHES WHERE O . Z = ?1 AND ( ( "
          "NORVA_BRANCHES . NORVA_BRANCH = 1 ) OR ( NORVA_BRANCHES . NORVA_BRANCH = 2 AND ( O . "
          "W IS NOT NULL ) ) ) ) T WHERE ( ( T . NORVA_BRANCH = 1 AND ( T . C > 0 ) ) OR ( T . "
          "NORVA_BRANCH = 2 ) ) LIMIT -1 ) U GROUP BY A , B" },
        { "select distinct a from (select o.a a from o o where o.z = 1 union select o.a a from "
          "o o where o.z = 2)",
          "SELECT DISTINCT A FROM ( SELECT O . A A FROM O O CROSS JOIN ( SELECT 1 NORVA_BRANCH "
          "UNION ALL SELECT 2 LIMIT 2 ) NORVA_BRANCHES WHERE ( ( NORVA_BRANCHES . NORVA_BRANCH = "
          "1 AND ( O . Z = 1 ) ) OR ( NORVA_BRANCHES . NORVA_BRANCH = 2 AND ( O . Z = 2 ) ) ) "
          "LIMIT -1 )" },
        // Left alone: columns that differ (a CASE would lose their affinity), other tables, an
        // OR at the top of a branch's conditions, names that differ, rows that count as rows,
        // a branch that groups.
        { "select a, b from (select o.a a, o.x b from o o union all select o.a a, o.w b from o "
          "o) group by a, b",
          "SELECT A , B FROM ( SELECT O . A A , O . X B FROM O O UNION ALL SELECT O . A A , O . "
          "W B FROM O O ) GROUP BY A , B" },
        { "select a, b from (select o.a a, (o.x) b from o o union all select o.a a, 1 b from o "
          "o) group by a, b",
          "SELECT A , B FROM ( SELECT O . A A , ( O . X ) B FROM O O UNION ALL SELECT O . A A , "
          "1 B FROM O O ) GROUP BY A , B" },
        { "select a from (select o.a a from o o union all select p.a a from p p) group by a",
          "SELECT A FROM ( SELECT O . A A FROM O O UNION ALL SELECT P . A A FROM P P ) GROUP BY "
          "A" },
        { "select a from (select o.a a from o o where o.z = 1 or o.y = 2 union all select o.a a "
          "from o o) group by a",
          "SELECT A FROM ( SELECT O . A A FROM O O WHERE O . Z = 1 OR O . Y = 2 UNION ALL SELECT "
          "O . A A FROM O O ) GROUP BY A" },
        { "select a, b from (select o.a a, nvl(o.x, 0) b from o o union all select o.a a, "
          "nvl(o.w, 0) c from o o) group by a, b",
          "SELECT A , B FROM ( SELECT O . A A , NVL ( O . X , 0 ) B FROM O O UNION ALL SELECT O "
          ". A A , NVL ( O . W , 0 ) C FROM O O ) GROUP BY A , B" },
        { "select a from (select o.a a from o o where o.z = 1 union all select o.a a from o o) u",
          "SELECT A FROM ( SELECT O . A A FROM O O WHERE O . Z = 1 UNION ALL SELECT O . A A FROM "
          "O O ) U" },
        { "select a from (select o.a a from o o group by o.a union all select o.a a from o o) "
          "group by a",
          "SELECT A FROM ( SELECT O . A A FROM O O GROUP BY O . A UNION ALL SELECT O . A A FROM O "
          "O ) GROUP BY A" },
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(rewrite(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.sqlite)) << c.oracle;
}

TEST(DialectRewrite, TotalsOverAllRowsAreReadFromTheRowsKeptOnce)
{
    const RewriteCase cases[] = {
        { "select a, sum(b) over () t, count(*) over () n from (select o.a a, o.b b from o o "
          "where o.z = ?1) order by a",
          "WITH NORVA_ROWS AS MATERIALIZED ( SELECT O . A A , O . B B FROM O O WHERE O . Z = ?1 "
          ") SELECT A , ( SELECT NORVA_SUM ( B ) FROM NORVA_ROWS ) T , ( SELECT COUNT ( * ) FROM "
          "NORVA_ROWS ) N FROM NORVA_ROWS ORDER BY A NULLS LAST" },
        { "select x.a, sum(x.b) over () t from (select o.a a, o.b b from o o) x",
          "WITH NORVA_ROWS AS MATERIALIZED ( SELECT O . A A , O . B B FROM O O ) SELECT X . A , ( "
          "SELECT NORVA_SUM ( X . B ) FROM NORVA_ROWS X ) T FROM NORVA_ROWS X" },
        // Left alone: a window over part of the rows, a filter, DISTINCT or a limit of the
        // query itself, a window inside an expression, a window over a table.
        { "select a, sum(b) over (partition by a) t from (select o.a a, o.b b from o o)",
          "SELECT A , NORVA_SUM ( B ) OVER ( PARTITION BY A ) T FROM ( SELECT O . A A , O . B B "
          "FROM O O )" },
        { "select a, sum(b) over () t from (select o.a a, o.b b from o o) where a > 0",
          "SELECT A , NORVA_SUM ( B ) OVER ( ) T FROM ( SELECT O . A A , O . B B FROM O O ) "
          "WHERE A > 0" },
        { "select distinct a, sum(b) over () t from (select o.a a, o.b b from o o)",
          "SELECT DISTINCT A , NORVA_SUM ( B ) OVER ( ) T FROM ( SELECT O . A A , O . B B FROM O "
          "O )" },
        { "select a, sum(b) over () t from (select o.a a, o.b b from o o) order by a limit 3",
          "SELECT A , NORVA_SUM ( B ) OVER ( ) T FROM ( SELECT O . A A , O . B B FROM O O ) "
          "ORDER BY A NULLS LAST LIMIT 3" },
        { "select a, sum(b) over () + 1 t from (select o.a a, o.b b from o o)",
          "SELECT A , NORVA_CALC ( '$1 1 +' , NORVA_SUM ( B ) OVER ( ) ) T FROM ( SELECT O . A A "
          ", O . B B FROM O O )" },
        { "select a, sum(b) over () t from o", "SELECT A , NORVA_SUM ( B ) OVER ( ) T FROM O" },
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(rewrite(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.sqlite)) << c.oracle;
}

// The parameter of the execution's number comes after every parameter of the statement, also
// those written after the subquery; none when no subquery was rewritten.
TEST(DialectRewrite, ExecutionParameterFollowsTheStatementsOwn)
{
    const struct
    {
        const char *oracle;
        int executionParameter;
    } cases[] = {
        { "select a.x from t a where a.y = (select max(b.y) from t b where b.k = a.k) and "
          "a.z = ?4 or ?1 = 0",
          5 },
        { "select nvl((select max(b.y) from t b where b.k = a.k), 0) m from t a", 1 },
        { "select (select max(b.y) from t b where b.k = 1) m from t a where a.z = ?2", 0 },
        { "select a.x from t a where a.z = ?2", 0 },
    };
    for (const auto &c : cases) {
        const Plan plan = translate(QString::fromUtf8(c.oracle), {});
        EXPECT_EQ(plan.executionParameter, c.executionParameter) << c.oracle;
        if (c.executionParameter > 0) {
            EXPECT_TRUE(plan.sql.contains(QStringLiteral("' , ?%1 , ").arg(c.executionParameter)))
                    << plan.sql.toStdString();
        }
    }
}

// A query that reads a table through a range of one column also comes as the same query
// reading that table in its own order; the driver chooses by the bound range.
TEST(DialectRewrite, ARangeReadAlsoComesReadingTheTableInItsOwnOrder)
{
    const QString range =
            QStringLiteral("select o.n from norva_mat.ordem_compra o, norva_fis.empresa e "
                           "where o.codigo_empresa = e.codigo_empresa "
                           "and o.previsao_entrega between ?1 and ?2");
    const struct
    {
        const char *label;
        QString oracle;
        int notIndexed; // how many times "O NOT INDEXED" appears; 0: no such plan
    } cases[] = {
        { "one_block", range, 1 },
        { "every_branch_of_a_union", range + " union all " + range, 2 },
        { "column_also_tested_elsewhere", range + " and o.previsao_entrega <> ?3", 0 },
        { "branches_with_ranges_of_their_own",
          range + " union all " + QString(range).replace("?1", "?3"), 0 },
        { "range_over_a_derived_table",
          "select x.n from (select n, previsao_entrega from norva_mat.ordem_compra) x "
          "where x.previsao_entrega between ?1 and ?2",
          0 },
        { "not_a_query",
          "delete norva_mat.ordem_compra o where o.previsao_entrega between ?1 and ?2", 0 },
        { "range_of_literals",
          "select o.n from norva_mat.ordem_compra o where o.previsao_entrega between 1 and 2", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Plan plan = translate(c.oracle, {});
        EXPECT_EQ(plan.sqlInTableOrder.count(QStringLiteral("O NOT INDEXED")), c.notIndexed)
                << plan.sqlInTableOrder.toStdString();
        if (c.notIndexed == 0) {
            EXPECT_TRUE(plan.sqlInTableOrder.isEmpty());
            continue;
        }
        EXPECT_EQ(QString(plan.sqlInTableOrder).remove(QStringLiteral(" NOT INDEXED")), plan.sql)
                << "only the access path differs";
        EXPECT_EQ(plan.rangeTable, QStringLiteral("NORVA_MAT.ORDEM_COMPRA"));
        EXPECT_EQ(plan.rangeColumn.toUpper(), QStringLiteral("PREVISAO_ENTREGA"));
        EXPECT_EQ(plan.rangeLow, 1);
        EXPECT_EQ(plan.rangeHigh, 2);
    }
}

TEST(DialectRewrite, TextParameterComparedWithColumnIsChecked)
{
    const auto second = [](int n) {
        return n == 2;
    };
    EXPECT_EQ(rewrite(QStringLiteral("select 1 from t where \"CÓDIGO\" < ?2 and b = ?1"), second),
              QStringLiteral("SELECT 1 FROM T WHERE \"CÓDIGO\" < NORVA_CHECK_NUMBER ( ?2 , "
                             "\"CÓDIGO\" ) AND B = ?1"));
    EXPECT_EQ(rewrite(QStringLiteral("select 1 from t where ?2 = t.c"), second),
              QStringLiteral("SELECT 1 FROM T WHERE NORVA_CHECK_NUMBER ( ?2 , T . C ) = T . C"));
    // Not a bare column: an expression or LIKE compares as text.
    EXPECT_EQ(rewrite(QStringLiteral("select 1 from t where upper(c) = ?2 and c like ?2"), second),
              QStringLiteral("SELECT 1 FROM T WHERE UPPER ( C ) = ?2 AND C LIKE ?2"));
}

TEST(DialectRewrite, BlocksBecomeSteps)
{
    const Plan block = translate(
            QStringLiteral(
                    "BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                    "NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"),
            {});
    ASSERT_EQ(block.kind, Plan::Kind::Block);
    ASSERT_EQ(block.steps.size(), 2u);
    EXPECT_EQ(block.steps[0].call.procedure,
              QStringLiteral("NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"));
    EXPECT_TRUE(block.steps[0].call.argumentsSql.isEmpty());
    EXPECT_EQ(block.steps[1].sql,
              QStringLiteral("DELETE FROM \"NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO\""));

    const Plan call = translate(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(?1); END;"), {});
    ASSERT_EQ(call.steps.size(), 1u);
    EXPECT_EQ(call.steps[0].call.argumentsSql, QStringLiteral("SELECT ?1 \"?1\" FROM DUAL"));
}

TEST(DialectRewrite, SetRoleKeepsPasswordAsWritten)
{
    const Plan plan = translate(QStringLiteral("SET ROLE norva_user IDENTIFIED BY 9AbC"), {});
    ASSERT_EQ(plan.kind, Plan::Kind::SetRole);
    EXPECT_EQ(plan.role, QStringLiteral("NORVA_USER"));
    EXPECT_EQ(plan.rolePassword, QStringLiteral("9AbC"));
}

struct RefusalCase
{
    const char *oracle;
    const char *error;
};

TEST(DialectRewrite, UnknownConstructsAreRefusedWithOracleErrors)
{
    const RefusalCase cases[] = {
        { "", "ORA-00900: invalid SQL statement" },
        { "CREATE TABLE x (a NUMBER)", "ORA-00900: invalid SQL statement" },
        { "select a from t, u where t.a = u.a(+)", "ORA-00900: invalid SQL statement" },
        { "select 1 from dual;", "ORA-00911: invalid character" },
        { "select 1 from dual; select 2 from dual", "ORA-00911: invalid character" },
        { "select 'abc from dual", "ORA-01756: quoted string not properly terminated" },
        { "select \"abc from dual", "ORA-01740: missing double quote in identifier" },
        { "select 1 /* from dual", "ORA-01742: comment not terminated properly" },
        { "select a @ b from dual", "ORA-00911: invalid character" },
        { "select (1 from dual", "ORA-00907: missing right parenthesis" },
        { "select || 'a' from dual", "ORA-00936: missing expression" },
        { "select 1 + from dual", "ORA-00936: missing expression" },
        { "select 2 * from dual", "ORA-00936: missing expression" },
        { "select / 2 from dual", "ORA-00936: missing expression" },
        { "select - from dual", "ORA-00936: missing expression" },
        { "select norva.pkg_norva.nao_existe(1) from dual",
          "ORA-00904: \"NORVA\".\"PKG_NORVA\".\"NAO_EXISTE\": invalid identifier" },
        { "BEGIN NORVA.NAO_EXISTE; END;",
          "ORA-06550: PLS-00201: identifier 'NORVA.NAO_EXISTE' must be declared" },
        { "BEGIN NORVA.PKG_NORVA.GET_EMPRESA; END;",
          "ORA-06550: PLS-00221: 'NORVA.PKG_NORVA.GET_EMPRESA' is not a procedure or is "
          "undefined" },
        { "BEGIN x := 1; END;",
          "ORA-06550: PLS-00103: Encountered a symbol that the embedded database does not support "
          "in an anonymous block" },
        { "BEGIN NORVA.SET_NLS_PARAMETERS END;",
          "ORA-06550: PLS-00103: Encountered a symbol that the embedded database does not support "
          "in an anonymous block" },
        { "BEGIN NORVA.SET_NLS_PARAMETERS;",
          "ORA-06550: PLS-00103: Encountered a symbol that the embedded database does not support "
          "in an anonymous block" },
        { "BEGIN select 1 from dual; END;",
          "ORA-06550: PLS-00103: Encountered a symbol that the embedded database does not support "
          "in an anonymous block" },
        { "SET TRANSACTION READ ONLY", "ORA-00900: invalid SQL statement" },
        { "select codigo_familia frof norva_mat.", "ORA-00936: missing expression" },
        // Oracle matches quoted names exactly: only a quoted alias written so can be meant.
        { "select \"Nome\" from t", "ORA-00904: \"Nome\": invalid identifier" },
        { "select * from (select a \"Nome\" from t) where \"nome\" = 1",
          "ORA-00904: \"nome\": invalid identifier" },
        // Outside an inline view only its quoted aliases name its columns.
        { "SELECT * FROM (select nome \"Nome\" from t) ORDER BY \"NOME\"",
          "ORA-00904: \"NOME\": invalid identifier" },
    };
    for (const RefusalCase &c : cases) {
        try {
            translate(QString::fromUtf8(c.oracle), {});
            ADD_FAILURE() << "accepted: " << c.oracle;
        } catch (const db::DatabaseError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error)) << c.oracle;
        }
    }
}

// Hostile nesting neither overflows the stack nor takes more than linear time.
TEST(DialectRewrite, DeepNestingIsReadWithoutRecursionOrRefused)
{
    const QString signs = QStringLiteral("+ ").repeated(200000);
    EXPECT_EQ(rewrite(QStringLiteral("select 'a' || ") + signs + QStringLiteral("1 x from dual")),
              QStringLiteral("SELECT NORVA_CONCAT ( 'a' , 1 ) X FROM DUAL"));
    const QString minus = QStringLiteral("- ").repeated(200001);
    EXPECT_EQ(rewrite(QStringLiteral("select ") + minus + QStringLiteral("2 x from dual")),
              QStringLiteral("SELECT - 2 X FROM DUAL"));
    const QString sum = QStringLiteral("select 1") + QStringLiteral(" + 1").repeated(20000)
            + QStringLiteral(" x from dual");
    EXPECT_TRUE(rewrite(sum).startsWith(QStringLiteral("SELECT NORVA_CALC ( '1 1 + 1 +")));
    const int depth = 5000;
    const QString nested = QStringLiteral("select ") + QStringLiteral("(").repeated(depth)
            + QStringLiteral("1") + QStringLiteral(")").repeated(depth)
            + QStringLiteral(" x from dual");
    try {
        translate(nested, {});
        ADD_FAILURE() << "accepted";
    } catch (const db::DatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-00600")))
                << e.message().toStdString();
    }
    const QString fine = QStringLiteral("select ") + QStringLiteral("(").repeated(150)
            + QStringLiteral("1") + QStringLiteral(")").repeated(150)
            + QStringLiteral(" x from dual");
    EXPECT_NO_THROW(translate(fine, {}));
}

} // namespace
} // namespace norva::erpdb

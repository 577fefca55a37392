// Oracle's behaviour of the embedded database, one table of cases per construct family: SQL
// (with bound values) in, rows or the error text out, run through the driver connection.
#include "EngineTestSupport.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

namespace norva::erpdb::test {
namespace {

using db::Value;

struct Case
{
    const char *sql;
    std::vector<Value> values;
    const char *expected;
};

class OracleSemantics : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { database = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override { connection = database->connect(); }

    void check(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(rows(*connection, QString::fromUtf8(c.sql), c.values),
                      QString::fromUtf8(c.expected))
                << c.sql;
    }

    static TestDatabase *database;
    std::shared_ptr<db::DriverConnection> connection;
};

TestDatabase *OracleSemantics::database = nullptr;

TEST_F(OracleSemantics, EmptyTextIsNull)
{
    check({
        {"select nvl('', 'vazio') from dual", {}, "'vazio'"},
        {"select nvl(?1, 'vazio') from dual", {Value::text(QString())}, "'vazio'"},
        {"select count(*) from dual where '' is null", {}, "1"},
        {"select count(*) from dual where ?1 is null", {Value::text(QString())}, "1"},
        {"select count(*) from dual where ?1 = ''", {Value::text(QStringLiteral("x"))}, "0"},
        {"select substr('abc', 5) from dual", {}, "null"},
        {"select upper('') from dual", {}, "null"},
    });
}

TEST_F(OracleSemantics, NvlAndDecode)
{
    check({
        {"select nvl(null, 2), nvl(1, 2), nvl2(null, 'a', 'b') from dual", {}, "2 | 1 | 'b'"},
        {"select decode(null, null, 'nulo', 'outro') from dual", {}, "'nulo'"},
        {"select decode(1, null, 'nulo', 'outro') from dual", {}, "'outro'"},
        {"select decode(2, 1, 'um', 2, 'dois') from dual", {}, "'dois'"},
        {"select decode(3, 1, 'um', 2, 'dois') from dual", {}, "null"},
        // Bound as floating-point numbers holding whole values, as the report binds codes.
        {"select decode(?1, 0, 'todos', ?1) from dual", {Value::real(0.0)}, "'todos'"},
        {"select decode(?1, 0, 'todos', ?1) from dual", {Value::real(10.0)}, "10"},
        {"select decode(?1, 'Todos', 'qualquer', ?1) from dual",
         {Value::text(QStringLiteral("JSILVA"))}, "'JSILVA'"},
        {"select decode(1, 'x', 'a', 'b') from dual", {}, "ORA-01722: invalid number"},
    });
}

TEST_F(OracleSemantics, UpperAndLowerKnowAccentedLetters)
{
    check({
        {"select upper('ação única'), lower('ÇÃO ÉÊ') from dual", {}, "'AÇÃO ÚNICA' | 'ção éê'"},
        {"select upper(12), upper(2.50), lower(?1) from dual", {Value::real(3.0)}, "'12' | '2.5' | '3'"},
        {"select upper(razao_social) from norva_fis.empresa where codigo_empresa = 1", {},
         "'AÇÃO COMERCIAL LTDA'"},
    });
}

TEST_F(OracleSemantics, ConcatenationTreatsNullAsEmpty)
{
    check({
        {"select 'a' || null || 'b' from dual", {}, "'ab'"},
        {"select null || null from dual", {}, "null"},
        {"select 2024 || '/' || 15 from dual", {}, "'2024/15'"},
        {"select ?1 || '-' || ?2 from dual", {Value::real(7.0), Value::real(0.05)}, "'7-.05'"},
        {"select codigo_empresa || ' - ' || razao_social from norva_fis.empresa "
         "where codigo_empresa = 2",
         {}, "'2 - Beta Indústria S.A.'"},
    });
}

TEST_F(OracleSemantics, LikeIsCaseSensitive)
{
    check({
        {"select count(*) from dual where 'Porca' like 'P%'", {}, "1"},
        {"select count(*) from dual where 'Porca' like 'p%'", {}, "0"},
        {"select count(*) from dual where 'Ação' like '_ção'", {}, "1"},
        {"select count(*) from dual where '*BDE*X' like '*BDE*%'", {}, "1"},
        {"select count(*) from dual where 'a%b' like 'a\\%b' escape '\\'", {}, "1"},
        {"select count(*) from dual where 'axb' like 'a\\%b' escape '\\'", {}, "0"},
        {"select count(*) from dual where null like '%'", {}, "0"},
        // A number is matched by its text form.
        {"select codigo_fornecedor from norva_mat.fornecedor where codigo_fornecedor like '%0' "
         "order by 1",
         {}, "10; 20"},
        {"select count(*) from dual where 2.5 like '2.5'", {}, "1"},
    });
}

TEST_F(OracleSemantics, NullsSortLastAscendingAndFirstDescending)
{
    check({
        {"select codigo_material from norva_mat.material order by codigo_familia", {},
         "100; 101; 102"},
        {"select codigo_material from norva_mat.material order by codigo_familia desc", {},
         "102; 101; 100"},
        {"select codigo_material from norva_mat.material order by codigo_familia nulls first", {},
         "102; 100; 101"},
        {"select codigo_material, row_number() over (order by codigo_familia) r "
         "from norva_mat.material order by r",
         {}, "100 | 1; 101 | 2; 102 | 3"},
        {"select nome from norva_rh.funcionario order by username desc", {},
         "'Sem Usuário'; 'João da Silva'; 'Maria Souza'"},
    });
}

TEST_F(OracleSemantics, ArithmeticAndNumberTypes)
{
    check({
        {"select 5/100, 10/2, 7/2 from dual", {}, "0.05 | 5 | 3.5"},
        {"select sum(codigo_familia) / count(codigo_familia) from norva_mat.material", {}, "1.5"},
        {"select ?1 * 2 from dual", {Value::real(2.5)}, "5"},
        {"select 1e3 + 0.5 from dual", {}, "1000.5"},
    });
}

TEST_F(OracleSemantics, DatesAndTimesReadBackAsDateTimes)
{
    check({
        {"select ?1 from dual", {date(2024, 1, 31, 10, 20, 30)}, "#2024-01-31 10:20:30#"},
        {"select ?1 d, 'x' t from dual", {date(2024, 2, 29)}, "#2024-02-29 00:00:00# | 'x'"},
        {"select count(*) from dual where ?1 between ?2 and ?3",
         {date(2024, 3, 10, 12), date(2024, 3, 10), date(2024, 3, 10)}, "0"},
        // Only valid date-times of the exact shape are date-times.
        {"select '2024-13-01 00:00:00', '2024-01-01', '2024-01-01 24:00:00', '2024-01-01T10:00:00' "
         "from dual",
         {}, "'2024-13-01 00:00:00' | '2024-01-01' | '2024-01-01 24:00:00' | '2024-01-01T10:00:00'"},
        {"select data from norva_fis.ctb_inconsistencia_coletada", {}, ""},
    });
    const QString now = rows(*connection, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    EXPECT_TRUE(now.startsWith(u'#')) << now.toStdString();
}

TEST_F(OracleSemantics, TextComparedWithNumberColumnConvertsOrFails)
{
    check({
        {"SELECT razao_social FROM NORVA_MAT.Fornecedor WHERE codigo_fornecedor = ?1",
         {Value::text(QStringLiteral("10"))}, "'Fornecedor Único Ltda'"},
        {"SELECT razao_social FROM NORVA_MAT.Fornecedor WHERE codigo_fornecedor = ?1",
         {Value::text(QStringLiteral(" 9 "))}, "'Nove Metais'"},
        {"SELECT razao_social FROM NORVA_MAT.Fornecedor WHERE codigo_fornecedor = ?1",
         {Value::text(QStringLiteral("dez"))}, "ORA-01722: invalid number"},
        {"SELECT * FROM (select codigo_fornecedor \"Código\" from norva_mat.fornecedor) "
         "WHERE \"Código\" < ?1 order by 1",
         {Value::text(QStringLiteral("10"))}, "9"},
        {"SELECT * FROM (select codigo_fornecedor \"Código\" from norva_mat.fornecedor) "
         "WHERE \"Código\" < ?1",
         {Value::text(QStringLiteral("abc"))}, "ORA-01722: invalid number"},
        // Upper-cased, the number is compared as text: '9' is greater than '10'.
        {"SELECT * FROM (select codigo_fornecedor \"Código\" from norva_mat.fornecedor) "
         "WHERE UPPER(\"Código\") < ?1 order by 1",
         {Value::text(QStringLiteral("2"))}, "10"},
        // A text column compared with a text that is no number is an ordinary comparison.
        {"select count(*) from norva_mat.familia where nome = ?1",
         {Value::text(QStringLiteral("Porcas"))}, "1"},
    });
}

TEST_F(OracleSemantics, NamesAndColumnHeadings)
{
    struct Heading
    {
        const char *sql;
        const char *columns;
    };
    const Heading headings[] = {
        {"select RAZAO_SOCIAL NOME from NORVA_FIS.EMPRESA", "NOME"},
        {"select razao_social, codigo_empresa as cod from norva_fis.empresa", "RAZAO_SOCIAL|COD"},
        {"select * from norva.norva_session", "NAME|C_VALUE|N_VALUE"},
        {"select user \"USER\", sysdate \"Data\", 1 \"Código\" from dual", "USER|Data|Código"},
        {"select nvl(null, 1), count(*), e.codigo_empresa from norva_fis.empresa e",
         "NVL(NULL,1)|COUNT(*)|CODIGO_EMPRESA"},
        {"select user, sysdate from dual", "USER|SYSDATE"},
        {"select \"usuario\" from (select 'x' \"usuario\" from dual)", "usuario"},
        {"select norva_fis.empresa.razao_social from norva_fis.empresa", "RAZAO_SOCIAL"},
        {"select i.*, substr(i.descricao_erro, 1, 250) descricao "
         "from NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO i order by DATA, ESPECIE",
         "CODIGO_EMPRESA|DATA|CHAVE|ESPECIE|DOCUMENTO|DESCRICAO_ERRO|DESCRICAO"},
    };
    for (const Heading &h : headings)
        EXPECT_EQ(columns(*connection, QString::fromUtf8(h.sql)), QString::fromUtf8(h.columns)) << h.sql;
}

TEST_F(OracleSemantics, FailuresHaveOracleTexts)
{
    check({
        {"select * from norva_mat.nao_existe", {}, "ORA-00942: table or view does not exist"},
        {"select * from nao_existe", {}, "ORA-00942: table or view does not exist"},
        {"select nao_existe from dual", {}, "ORA-00904: \"NAO_EXISTE\": invalid identifier"},
        {"select d.nao_existe from dual d", {}, "ORA-00904: \"D\".\"NAO_EXISTE\": invalid identifier"},
        // A double-quoted name is never a string.
        {"select \"Nome\" from norva_mat.familia", {}, "ORA-00904: \"Nome\": invalid identifier"},
        {"select to_char(1) from dual", {}, "ORA-00904: \"TO_CHAR\": invalid identifier"},
        {"select 1 from dual where", {}, "ORA-00933: SQL command not properly ended"},
        {"select ?2 from dual", {Value::integer(1)}, "ORA-01008: not all variables bound"},
        {"select to_number('x1') from dual", {}, "ORA-01722: invalid number"},
        {"insert into norva_mat.familia (codigo_familia, nao_existe) values (9, 1)", {},
         "ORA-00904: \"NAO_EXISTE\": invalid identifier"},
        {"insert into norva_mat.familia (codigo_familia) values (9)", {},
         "ORA-01400: cannot insert NULL into (\"NORVA_MAT\".\"FAMILIA\".\"NOME\")"},
        {"select codigo_familia from norva_mat.material m, norva_mat.familia f", {},
         "ORA-00918: column ambiguously defined"},
    });
}

} // namespace
} // namespace norva::erpdb::test

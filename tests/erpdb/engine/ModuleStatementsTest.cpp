// The statements the module sends, word for word: the hand-over, the after-connect steps, the
// server query routines, the error dialog, the inconsistency review, the lookup dialog's
// wrapped queries and report statements of the module's shape (three situation branches joined
// by UNION ALL, correlated counts, grouping and analytic sums).
#include "EngineTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace norva::erpdb::test {
namespace {

using db::Value;

// Numbers ":NAME" parameters as the access layer does ("?N" by first appearance) and returns
// the values in that order.
QString numbered(const QString &sql, const QHash<QString, Value> &named, std::vector<Value> *values)
{
    static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList order;
    QString out;
    qsizetype last = 0;
    for (auto it = param.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Names are folded to upper case, so :usuario and :USUARIO share one number. The pattern
        // needs a letter or underscore after the colon, so a colon followed by a digit is left as
        // text.
        const QString name = m.captured(1).toUpper();
        // Each name is numbered at its first appearance and reuses that number later. For ":A, :B,
        // :A" the text becomes "?1, ?2, ?1", and values holds A then B: one value per distinct
        // name.
        if (!order.contains(name))
            order << name;
        out += sql.mid(last, m.capturedStart() - last) + u'?'
                + QString::number(order.indexOf(name) + 1);
        last = m.capturedEnd();
    }
    // Appends the text after the last parameter, or the whole SQL when it has no parameter.
    out += sql.mid(last);
    // Values are pushed in number order. A name missing from named still takes its slot, holding
    // QHash's default-constructed Value.
    for (const QString &name : order)
        values->push_back(named.value(name));
    return out;
}

// One TestDatabase, with the order rows below, is shared by every test of the suite; each test
// logs on again as NORVA.
class ModuleStatements : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        database = new TestDatabase;
        // Eight ORDEM_COMPRA rows with their items are written once for the suite through the raw
        // handle. Order 2 has a DATA_BAIXA, order 3 belongs to company 3, and order 4's
        // PREVISAO_ENTREGA is 10:00 on the window's last day. Order 5 has ENVIADA 0, order 9's
        // second item has APROVADO 0, and order 6's items have QUANTIDADE 0.
        database->exec(QStringLiteral(R"SQL(
INSERT INTO "NORVA_MAT.ORDEM_COMPRA" (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA,
    CODIGO_FORNECEDOR, PREVISAO_ENTREGA, DATA_EMISSAO, DATA_BAIXA, VALOR_TOTAL, FRETE, DESCONTO,
    ACRESCIMOS, ENVIADA, USUARIO_CRIACAO) VALUES
 (2024, 1, 1, 10, '2024-03-10 00:00:00', '2024-02-01 00:00:00', NULL, 150, 5, 10, 0, 1, 'jsilva'),
 (2024, 2, 1, 9, '2024-03-10 00:00:00', '2024-02-01 00:00:00', '2024-03-05 00:00:00', 80, 0, 0, 0, 1, NULL),
 (2024, 9, 2, 10, '2024-03-11 00:00:00', '2024-02-02 00:00:00', NULL, 10, 0, 0, 0, 1, 'MSOUZA'),
 (2024, 10, 2, 10, '2024-03-11 00:00:00', '2024-02-02 00:00:00', NULL, 20, 0, 0, 0, 1, 'MSOUZA'),
 (2024, 3, 3, 10, '2024-03-10 00:00:00', '2024-02-03 00:00:00', NULL, 999, 0, 0, 0, 1, NULL),
 (2024, 4, 1, 10, '2024-03-11 10:00:00', '2024-02-03 00:00:00', NULL, 999, 0, 0, 0, 1, NULL),
 (2024, 5, 1, 10, '2024-03-10 00:00:00', '2024-02-03 00:00:00', NULL, 999, 0, 0, 0, 0, NULL),
 (2024, 6, 1, 20, '2024-03-10 00:00:00', '2024-02-04 00:00:00', NULL, 40, 0, 0, 0, 1, NULL);
INSERT INTO "NORVA_MAT.ITEM_COMPRA" (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIA, CODIGO_MATERIAL,
    QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, PERCENTUAL_IPI, APROVADO) VALUES
 (2024, 1, 1, 100, 10, 10, 10, 100, 10, 1),
 (2024, 1, 2, 101, 5, 0, 10, 50, 5, 1),
 (2024, 1, 3, 102, 1, 1, 10, 10, 0, 1),
 (2024, 2, 1, 100, 5, 0, 16, 80, 0, 1),
 (2024, 9, 1, 100, 3, 0, 3.3333333, 10, 0, 1),
 (2024, 9, 2, 100, 1, 1, 1, 1, 0, 0),
 (2024, 10, 1, 101, 4, 0, 5, 20, 0, 1),
 (2024, 3, 1, 100, 1, 0, 999, 999, 0, 1),
 (2024, 4, 1, 100, 1, 0, 999, 999, 0, 1),
 (2024, 5, 1, 100, 1, 0, 999, 999, 0, 1),
 (2024, 6, 1, 100, 0, 0, 20, 20, 0, 1),
 (2024, 6, 2, 101, 0, 0, 20, 20, 0, 1);
)SQL"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    // Runs before every test, so each test works on a connection of its own.
    void SetUp() override { connection = database->connect(); }

    // The named columns of every row: "a | b; c | d".
    QString select(const QString &sql, const QHash<QString, Value> &named,
                   const QStringList &wanted)
    {
        // Named parameters are numbered first, so the values vector follows the "?N" numbers in
        // the text.
        std::vector<Value> values;
        const QString text = numbered(sql, named, &values);
        // Unlike rows(), nothing is caught here: a failing statement throws into the test.
        std::unique_ptr<db::DriverCursor> cursor = connection->execute(text, values);
        // Columns are looked up by exact name, so wanted must match each alias's case, as with the
        // quoted "usuario".
        QHash<QString, int> index;
        for (int i = 0; i < cursor->columnCount(); ++i)
            index.insert(cursor->columnName(i), i);
        QStringList out;
        while (cursor->next()) {
            QStringList row;
            // A wanted column the query lacks shows as "?" instead of failing, so a misspelt name
            // surfaces in the compared text.
            for (const QString &w : wanted)
                row << (index.contains(w) ? render(cursor->value(index.value(w)))
                                          : QStringLiteral("?"));
            out << row.join(QLatin1String(" | "));
        }
        return out.join(QLatin1String("; "));
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite; the tests use it only to
    // connect.
    static TestDatabase *database;
    std::shared_ptr<db::DriverConnection> connection;
};

TestDatabase *ModuleStatements::database = nullptr;

TEST_F(ModuleStatements, ServerRoutinesAndHandOverRunVerbatim)
{
    struct Case
    {
        QString sql;
        std::vector<Value> values;
        QString expected;
    };
    // The cases run in order on one connection. SET_EMPRESA(1) comes before Get_Empresa and the
    // LOGOTIPO query, and both read the company it set. Statements without a cursor give "(no
    // rows)", and queries matching nothing, such as company 7 or FAMILIA 3, give an empty string.
    // Some codes are bound as text, such as "20" for codigo_fornecedor. The error routine turns
    // the ORA-01017 text into the message shown.
    const Case cases[] = {
        { QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ") + rolePassword,
          {},
          QStringLiteral("(no rows)") },
        { QStringLiteral("BEGIN NORVA.SET_NLS_PARAMETERS; END;"), {}, QStringLiteral("(no rows)") },
        { QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(?1); END;"),
          { Value::real(1.0) },
          QStringLiteral("(no rows)") },
        { QStringLiteral("select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"),
          {},
          QStringLiteral("1") },
        { QStringLiteral("select RAZAO_SOCIAL NOME from NORVA_FIS.EMPRESA WHERE Codigo_Empresa=?1"),
          { Value::real(2.0) },
          QStringLiteral("'Beta Indústria S.A.'") },
        { QStringLiteral("select RAZAO_SOCIAL NOME from NORVA_FIS.EMPRESA WHERE Codigo_Empresa=?1"),
          { Value::real(7.0) },
          QString() },
        { QStringLiteral("SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = "
                         "NORVA.PKG_NORVA.GET_EMPRESA"),
          {},
          QStringLiteral("x'424D0102'") },
        { QStringLiteral("select user \"USER\" from dual"), {}, QStringLiteral("'NORVA'") },
        { QStringLiteral(
                  "SELECT razao_social FROM NORVA_MAT.Fornecedor WHERE codigo_fornecedor = ?1"),
          { Value::text(QStringLiteral("20")) },
          QStringLiteral("'Zeta Peças'") },
        { QStringLiteral("SELECT nome FROM NORVA_MAT.MATERIAL WHERE codigo_material = ?1"),
          { Value::text(QStringLiteral("101")) },
          QStringLiteral("'Porca'") },
        { QStringLiteral("SELECT nome FROM NORVA_MAT.FAMILIA WHERE codigo_familia = ?1"),
          { Value::text(QStringLiteral("3")) },
          QString() },
        { QStringLiteral("SELECT nome FROM NORVA_RH.FUNCIONARIO WHERE UPPER(username) = ?1"),
          { Value::text(QStringLiteral("JSILVA")) },
          QStringLiteral("'João da Silva'") },
        { QStringLiteral("select norva.pkg_erro.mensagem_erro(?1) mensagem from dual"),
          { Value::text(QStringLiteral("ORA-01017: invalid username/password; logon denied")) },
          QStringLiteral("'Usuário ou senha inválidos.'") },
        { QStringLiteral(
                  "select * from norva.norva_session where name like '*BDE*%' order by n_value"),
          {},
          QString() },
        { QStringLiteral("delete norva.norva_session where name like '*BDE*%'"),
          {},
          QStringLiteral("(no rows)") },
        { QStringLiteral("BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"),
          {},
          QStringLiteral("(no rows)") },
        { QStringLiteral(
                  "BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                  "NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"),
          {},
          QStringLiteral("(no rows)") },
    };
    // Each failure prints its SQL, so the failing case can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(rows(*connection, c.sql, c.values), c.expected) << c.sql.toStdString();

    // rows renders the date as #yyyy-MM-dd HH:mm:ss#. mid(1, 19) drops the leading '#' and keeps
    // the 19 characters of date and time, which must then parse.
    const QString now = rows(*connection, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    const QDateTime server =
            QDateTime::fromString(now.mid(1, 19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(server.isValid()) << now.toStdString();
    // The quoted alias keeps its case in the column name.
    EXPECT_EQ(columns(*connection, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")),
              QStringLiteral("Data"));
}

TEST_F(ModuleStatements, LookupQueriesWrappedForSearchAndSort)
{
    // Puts the query inside SELECT * FROM ( ), then each marker comment followed by its clause
    // only when one is given, all joined with newlines. Filters and ordering can therefore refer
    // only to the inner query's aliases.
    const auto wrapped = [](const QString &query, const QString &where, const QString &orderBy) {
        QStringList lines{ QStringLiteral("SELECT * FROM ("), query, QStringLiteral(")"),
                           QStringLiteral("/* Clausula WHERE */") };
        if (!where.isEmpty())
            lines << where;
        lines << QStringLiteral("/* Clausula ORDER BY */");
        if (!orderBy.isEmpty())
            lines << orderBy;
        return lines.join(u'\n');
    };
    const QString supplier =
            QStringLiteral("SELECT /*PRG#7851*/ razao_social \"Nome\", codigo_fornecedor "
                           "\"Código\", nome_fantasia "
                           "\"Nome Fantasia\", cgc \"CNPJ\" FROM NORVA_MAT.Fornecedor");
    const QString family = QStringLiteral("Select /*PRG# 7851*/ codigo_familia \"Código\", nome "
                                          "\"Família\" From Norva_Mat.familia");
    // The trailing space lets a WHERE be appended directly, as the material case below does.
    const QString material = QStringLiteral("Select /*PRG# 7851*/ codigo_material \"Código\", nome "
                                            "\"Matérial\" From Norva_Mat.Material ");
    const QString buyer =
            QStringLiteral("Select /*PRG# 7851*/ nome \"Nome\", username \"Username\" From "
                           "Norva_rh.funcionario where username is not null");
    struct Case
    {
        QString sql;
        std::vector<Value> values;
        QString expected;
    };
    // Without ORDER BY the expected rows follow insertion order: 10, 20, 9. Ordering by "Nome
    // Fantasia" puts 'Nove' before 'Único' and drops Zeta, whose value is null. A Código bound as
    // the text '10' compares as a number, while 'dez' cannot convert and gives ORA-01722.
    const Case cases[] = {
        { wrapped(supplier, {}, {}),
          {},
          QStringLiteral("'Fornecedor Único Ltda' | 10 | 'Único' | '12.345.678/0001-90'; "
                         "'Zeta Peças' | 20 | null | null; 'Nove Metais' | 9 | 'Nove' | null") },
        { wrapped(supplier, QStringLiteral("WHERE UPPER(\"Nome\") LIKE ?1"),
                  QStringLiteral("ORDER BY \"Nome\"")),
          { Value::text(QStringLiteral("%ÚNICO%")) },
          QStringLiteral("'Fornecedor Único Ltda' | 10 | 'Único' | '12.345.678/0001-90'") },
        // An empty value with "Contendo" lists every row whose column is not null.
        { wrapped(supplier, QStringLiteral("WHERE UPPER(\"Nome Fantasia\") LIKE ?1"),
                  QStringLiteral("ORDER BY \"Nome Fantasia\"")),
          { Value::text(QStringLiteral("%%")) },
          QStringLiteral("'Nove Metais' | 9 | 'Nove' | null; "
                         "'Fornecedor Único Ltda' | 10 | 'Único' | '12.345.678/0001-90'") },
        // An empty value with a comparison lists nothing: the empty text is null.
        { wrapped(supplier, QStringLiteral("WHERE UPPER(\"Nome\") = ?1"), {}),
          { Value::text(QString()) },
          QString() },
        { wrapped(supplier, QStringLiteral("WHERE \"Código\" >= ?1"),
                  QStringLiteral("ORDER BY \"Código\"")),
          { Value::text(QStringLiteral("10")) },
          QStringLiteral("'Fornecedor Único Ltda' | 10 | 'Único' | '12.345.678/0001-90'; "
                         "'Zeta Peças' | 20 | null | null") },
        { wrapped(supplier, QStringLiteral("WHERE \"Código\" >= ?1"), {}),
          { Value::text(QStringLiteral("dez")) },
          QStringLiteral("ORA-01722: invalid number") },
        { wrapped(family, {}, QStringLiteral("ORDER BY \"Família\"")),
          {},
          QStringLiteral("1 | 'Parafusos'; 2 | 'Porcas'") },
        { wrapped(material + QStringLiteral("where codigo_familia = 1"), {}, {}),
          {},
          QStringLiteral("100 | 'Parafuso sextavado'") },
        { wrapped(buyer, QStringLiteral("WHERE LOWER(\"Nome\") LIKE ?1"),
                  QStringLiteral("ORDER BY \"Username\"")),
          { Value::text(QStringLiteral("%joão%")) },
          QStringLiteral("'João da Silva' | 'jsilva'") },
        { wrapped(buyer, {}, QStringLiteral("ORDER BY \"Nome\"")),
          {},
          QStringLiteral("'João da Silva' | 'jsilva'; 'Maria Souza' | 'MSOUZA'") },
        // The case of an alias matters: "nome" is no column of the wrapped query.
        { wrapped(buyer, QStringLiteral("WHERE \"NOMEX\" = ?1"), {}),
          { Value::text(QStringLiteral("x")) },
          QStringLiteral("ORA-00904: \"NOMEX\": invalid identifier") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(rows(*connection, c.sql, c.values), c.expected) << c.sql.toStdString();
    // The column names are the inner query's aliases, with accents and spaces kept.
    EXPECT_EQ(columns(*connection, wrapped(supplier, {}, {})),
              QStringLiteral("Nome|Código|Nome Fantasia|CNPJ"));
}

// One situation branch of the report's shape: the order-selection core and the correlated
// counts; "%1" is the branch's column list and "%2" its test.
const char *const branch = R"SQL(
SELECT * FROM (
  SELECT OC.ANO_ORDEM_COMPRA||'/'||OC.NUMERO_ORDEM_COMPRA NUMERO_ORDEM_COMPRA, OC.CODIGO_EMPRESA,
         E.RAZAO_SOCIAL RAZAO_EMPRESA, :DATA_INICIAL DATA_INICIAL, :DATA_FINAL DATA_FINAL,
         OC.PREVISAO_ENTREGA, OC.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_FORNECEDOR,
         OC.ANO_ORDEM_COMPRA, OC.VALOR_TOTAL, OC.DATA_BAIXA,
         NVL( (SELECT COUNT(1) FROM NORVA_MAT.ITEM_COMPRA I WHERE I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA
               AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1), 0) A,
         NVL( (SELECT COUNT(1) FROM NORVA_MAT.ITEM_COMPRA I WHERE I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA
               AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1
               AND I.QUANTIDADE <= I.QUANTIDADE_RECEBIDA), 0) B,
         NVL( (SELECT COUNT(1) FROM NORVA_MAT.ITEM_COMPRA I WHERE I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA
               AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1
               AND I.QUANTIDADE > I.QUANTIDADE_RECEBIDA AND I.QUANTIDADE_RECEBIDA <> 0), 0) C,
         NVL( (SELECT COUNT(1) FROM NORVA_MAT.ITEM_COMPRA I WHERE I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA
               AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1
               AND I.QUANTIDADE_RECEBIDA = 0 AND I.QUANTIDADE <> 0), 0) D,
         NVL( (SELECT COUNT(1) FROM NORVA_MAT.ITEM_COMPRA I WHERE I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA
               AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1
               AND I.QUANTIDADE_RECEBIDA = 0), 0) U
    FROM NORVA_MAT.ORDEM_COMPRA OC, NORVA_MAT.ITEM_COMPRA IC, NORVA_FIS.EMPRESA E,
         NORVA_MAT.FORNECEDOR F, NORVA_MAT.MATERIAL M
   WHERE OC.CODIGO_EMPRESA = E.CODIGO_EMPRESA
     AND OC.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR
     AND IC.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND IC.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA
     AND IC.CODIGO_MATERIAL = M.CODIGO_MATERIAL
     AND ((:CODIGO_EMPRESA = 0 AND norva.permissao_empresa(OC.CODIGO_EMPRESA) = 1)
          OR OC.CODIGO_EMPRESA = :CODIGO_EMPRESA)
     AND OC.PREVISAO_ENTREGA BETWEEN :DATA_INICIAL AND :DATA_FINAL
     AND F.CODIGO_FORNECEDOR = DECODE(:CODIGO_FORNECEDOR, 0, F.CODIGO_FORNECEDOR, :CODIGO_FORNECEDOR)
     AND M.CODIGO_FAMILIA = DECODE(:CODIGO_FAMILIA, 0, M.CODIGO_FAMILIA, :CODIGO_FAMILIA)
     AND IC.CODIGO_MATERIAL = DECODE(:CODIGO_MATERIAL, 0, IC.CODIGO_MATERIAL, :CODIGO_MATERIAL)
     AND OC.ENVIADA = 1 AND IC.APROVADO = 1
     AND UPPER(NVL(OC.USUARIO_CRIACAO,:USUARIO)) =
         UPPER(DECODE(:USUARIO, 'Todos', NVL(OC.USUARIO_CRIACAO,:USUARIO), :USUARIO))
) TMP
)SQL";

// Each situation query wraps its own copy of branch, and the three are joined by UNION ALL. A
// middle SELECT groups by all fifteen columns, so identical rows fold into one. The outer SELECT
// adds TOTAL_GERAL, the sum of VALOR_TOTAL over the folded rows. The three copies share parameter
// names, so numbered yields ten values in all, one per key of request().
QString synthetic()
{
    const QString b = QString::fromUtf8(branch);
    const QString columns = QStringLiteral(
            "SELECT NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, RAZAO_EMPRESA, DATA_INICIAL, DATA_FINAL, "
            "PREVISAO_ENTREGA, CODIGO_FORNECEDOR, RAZAO_FORNECEDOR, ANO_ORDEM_COMPRA, VALOR_TOTAL, "
            "DATA_BAIXA, SITUACAO, SITUACAO_INTEGRAL, SITUACAO_AGUARDANDO, QUANTIDADE_ITENS");
    // Integral takes orders where every approved item is fully received (B = A) or that have a
    // DATA_BAIXA. SITUACAO carries B and QUANTIDADE_ITENS carries A.
    const QString integral = QStringLiteral(
            "SELECT NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, RAZAO_EMPRESA, DATA_INICIAL, DATA_FINAL, "
            "PREVISAO_ENTREGA, CODIGO_FORNECEDOR, RAZAO_FORNECEDOR, ANO_ORDEM_COMPRA, VALOR_TOTAL, "
            "DATA_BAIXA, B SITUACAO, NULL SITUACAO_INTEGRAL, NULL SITUACAO_AGUARDANDO, A "
            "QUANTIDADE_ITENS "
            "FROM (%1) WHERE (B = A OR DATA_BAIXA IS NOT NULL) AND :INTEGRAL = 1");
    // Parcial takes open orders with an item partly received (C > 0), or with some items fully
    // received and others not started (B > 0 and D > 0). The three counts fill the situation
    // columns.
    const QString parcial = QStringLiteral(
            "SELECT NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, RAZAO_EMPRESA, DATA_INICIAL, DATA_FINAL, "
            "PREVISAO_ENTREGA, CODIGO_FORNECEDOR, RAZAO_FORNECEDOR, ANO_ORDEM_COMPRA, VALOR_TOTAL, "
            "DATA_BAIXA, C SITUACAO, B SITUACAO_INTEGRAL, D SITUACAO_AGUARDANDO, NULL "
            "QUANTIDADE_ITENS "
            "FROM (%1) TMP WHERE ( (TMP.C > 0) OR ( (TMP.B > 0) AND (TMP.D > 0) ) ) "
            "AND DATA_BAIXA IS NULL AND :PARCIAL = 1");
    // Aguardando takes open orders where no approved item has anything received (U = A).
    const QString aguardando = QStringLiteral(
            "SELECT NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, RAZAO_EMPRESA, DATA_INICIAL, DATA_FINAL, "
            "PREVISAO_ENTREGA, CODIGO_FORNECEDOR, RAZAO_FORNECEDOR, ANO_ORDEM_COMPRA, VALOR_TOTAL, "
            "DATA_BAIXA, U SITUACAO, NULL SITUACAO_INTEGRAL, NULL SITUACAO_AGUARDANDO, A "
            "QUANTIDADE_ITENS "
            "FROM (%1) WHERE U = A AND DATA_BAIXA IS NULL AND :AGUARDANDO = 1");
    // The branch yields one row per listed item, and an order can pass two branches with equal
    // columns; the GROUP BY folds both. Order 6, for example, has two items in both integral and
    // aguardando (B = U = A = 2): four rows that become one.
    return columns + QStringLiteral(", SUM(VALOR_TOTAL) OVER() TOTAL_GERAL FROM (") + columns
            + QStringLiteral(" FROM (") + integral.arg(b) + QStringLiteral(" UNION ALL ")
            + parcial.arg(b) + QStringLiteral(" UNION ALL ") + aguardando.arg(b)
            + QStringLiteral(
                    ") GROUP BY NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, RAZAO_EMPRESA, DATA_INICIAL, "
                    "DATA_FINAL, PREVISAO_ENTREGA, CODIGO_FORNECEDOR, RAZAO_FORNECEDOR, "
                    "ANO_ORDEM_COMPRA, VALOR_TOTAL, DATA_BAIXA, SITUACAO, SITUACAO_INTEGRAL, "
                    "SITUACAO_AGUARDANDO, QUANTIDADE_ITENS)")
            + QStringLiteral(" ORDER BY PREVISAO_ENTREGA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                             "NUMERO_ORDEM_COMPRA");
}

QHash<QString, Value> request()
{
    return { { QStringLiteral("DATA_INICIAL"), date(2024, 3, 10) },
             { QStringLiteral("DATA_FINAL"), date(2024, 3, 11) },
             { QStringLiteral("CODIGO_EMPRESA"), Value::real(0) },
             { QStringLiteral("CODIGO_FORNECEDOR"), Value::real(0) },
             { QStringLiteral("CODIGO_FAMILIA"), Value::real(0) },
             { QStringLiteral("CODIGO_MATERIAL"), Value::real(0) },
             { QStringLiteral("USUARIO"), Value::text(QStringLiteral("Todos")) },
             { QStringLiteral("INTEGRAL"), Value::real(1) },
             { QStringLiteral("PARCIAL"), Value::real(1) },
             { QStringLiteral("AGUARDANDO"), Value::real(1) } };
}

TEST_F(ModuleStatements, SyntheticReportShape)
{
    const QStringList wanted{ QStringLiteral("NUMERO_ORDEM_COMPRA"),
                              QStringLiteral("CODIGO_EMPRESA"),
                              QStringLiteral("SITUACAO"),
                              QStringLiteral("SITUACAO_INTEGRAL"),
                              QStringLiteral("SITUACAO_AGUARDANDO"),
                              QStringLiteral("QUANTIDADE_ITENS"),
                              QStringLiteral("TOTAL_GERAL") };
    struct Case
    {
        const char *name;
        QHash<QString, Value> changes;
        const char *expected;
    };
    // Worked numbers for "all": order 1 has three approved items, so A = 3. Two are fully received
    // (B = 2) and one is not started (D = 1, C = 0), so only parcial takes it and shows 0 | 2 | 1
    // | null. Item 102 has no family, so the join leaves it out of the list while the counts still
    // include it. TOTAL_GERAL is 80 + 150 + 40 + 20 + 10 = 300.
    const Case cases[] = {
        // Closed order: full receipt only. Partial (one received, one not, and an item without
        // family that counts but is not listed). Quantity-0 items: full and awaiting, folded.
        // Order numbers sort as text. Company 3 has no grant, order 4 is late on the last day,
        // order 5 was not sent.
        { "all",
          {},
          "'2024/2' | 1 | 0 | null | null | 1 | 300; '2024/1' | 1 | 0 | 2 | 1 | null | 300; "
          "'2024/6' | 1 | 2 | null | null | 2 | 300; '2024/10' | 2 | 1 | null | null | 1 | 300; "
          "'2024/9' | 2 | 1 | null | null | 1 | 300" },
        { "no flag",
          { { QStringLiteral("INTEGRAL"), Value::real(0) },
            { QStringLiteral("PARCIAL"), Value::real(0) },
            { QStringLiteral("AGUARDANDO"), Value::real(0) } },
          "" },
        { "partial only",
          { { QStringLiteral("INTEGRAL"), Value::real(0) },
            { QStringLiteral("AGUARDANDO"), Value::real(0) } },
          "'2024/1' | 1 | 0 | 2 | 1 | null | 150" },
        { "company 3 chosen",
          { { QStringLiteral("CODIGO_EMPRESA"), Value::real(3) } },
          "'2024/3' | 3 | 1 | null | null | 1 | 999" },
        { "supplier",
          { { QStringLiteral("CODIGO_FORNECEDOR"), Value::real(9) } },
          "'2024/2' | 1 | 0 | null | null | 1 | 80" },
        { "family",
          { { QStringLiteral("CODIGO_FAMILIA"), Value::real(2) } },
          "'2024/1' | 1 | 0 | 2 | 1 | null | 210; '2024/6' | 1 | 2 | null | null | 2 | 210; "
          "'2024/10' | 2 | 1 | null | null | 1 | 210" },
        { "material", { { QStringLiteral("CODIGO_MATERIAL"), Value::real(999) } }, "" },
        // The buyer without regard to case; orders without creator always pass.
        { "buyer",
          { { QStringLiteral("USUARIO"), Value::text(QStringLiteral("JSilva")) } },
          "'2024/2' | 1 | 0 | null | null | 1 | 270; '2024/1' | 1 | 0 | 2 | 1 | null | 270; "
          "'2024/6' | 1 | 2 | null | null | 2 | 270" },
        { "one day",
          { { QStringLiteral("DATA_INICIAL"), date(2024, 3, 11) } },
          "'2024/10' | 2 | 1 | null | null | 1 | 30; '2024/9' | 2 | 1 | null | null | 1 | 30" },
    };
    // Each case starts from request() and overrides only the listed keys. In "buyer", JSilva keeps
    // orders 1 (jsilva) and 2 and 6, which have no creator, so NVL puts in the chosen user; the
    // total is 150 + 80 + 40 = 270. In "family", 2 keeps orders that list material 101, with their
    // counts unchanged: 150 + 40 + 20 = 210.
    for (const Case &c : cases) {
        QHash<QString, Value> named = request();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            named.insert(it.key(), it.value());
        EXPECT_EQ(select(synthetic(), named, wanted), QString::fromUtf8(c.expected)) << c.name;
    }
    // Checks, on the first row (order 2), columns the cases above leave out. DATA_INICIAL echoes
    // the bound parameter, while DATA_BAIXA and RAZAO_EMPRESA come from the order and its company.
    EXPECT_EQ(select(synthetic(), request(),
                     { QStringLiteral("DATA_INICIAL"), QStringLiteral("PREVISAO_ENTREGA"),
                       QStringLiteral("DATA_BAIXA"), QStringLiteral("RAZAO_EMPRESA") })
                      .section(QLatin1String("; "), 0, 0),
              QStringLiteral(
                      "#2024-03-10 00:00:00# | #2024-03-10 00:00:00# | #2024-03-05 00:00:00# | "
                      "'Ação Comercial Ltda'"));
}

TEST_F(ModuleStatements, AnalyticSumsPerOrderAndDateSubtotal)
{
    // For order 1, with DESCONTO 10, TOTAL_COM_IPI is 100 × 1.10 = 110, 50 × 1.05 = 52.5 and 10.
    // VALOR_DESCONTO is (110 + 52.5 + 10) × 0.10 = 17.25 on each of its rows. Order 9 lists only
    // its approved item and has DESCONTO 0.
    const QString analytic =
            QStringLiteral("SELECT TMP.*, sum(TOTAL_COM_IPI * (DESCONTO/100) ) OVER(PARTITION BY "
                           "NUMERO_ORDEM_COMPRA) "
                           "VALOR_DESCONTO FROM ("
                           "SELECT OC.ANO_ORDEM_COMPRA||'/'||OC.NUMERO_ORDEM_COMPRA "
                           "NUMERO_ORDEM_COMPRA, IC.VALOR_UNITARIO, "
                           "IC.VALOR_TOTAL, (IC.VALOR_TOTAL * (IC.PERCENTUAL_IPI/100) ) VALOR_IPI, "
                           "(IC.VALOR_TOTAL * ( 1 +(IC.PERCENTUAL_IPI/100) ) )TOTAL_COM_IPI, "
                           "OC.DESCONTO, :USUARIO \"usuario\" "
                           "FROM NORVA_MAT.ORDEM_COMPRA OC, NORVA_MAT.ITEM_COMPRA IC "
                           "WHERE IC.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND "
                           "IC.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA "
                           "AND OC.NUMERO_ORDEM_COMPRA IN (1, 9) AND IC.APROVADO = 1) TMP "
                           "ORDER BY NUMERO_ORDEM_COMPRA, VALOR_TOTAL DESC");
    EXPECT_EQ(select(analytic,
                     { { QStringLiteral("USUARIO"), Value::text(QStringLiteral("Todos")) } },
                     { QStringLiteral("NUMERO_ORDEM_COMPRA"), QStringLiteral("VALOR_UNITARIO"),
                       QStringLiteral("VALOR_IPI"), QStringLiteral("TOTAL_COM_IPI"),
                       QStringLiteral("VALOR_DESCONTO"), QStringLiteral("usuario") }),
              QStringLiteral("'2024/1' | 10 | 10 | 110 | 17.25 | 'Todos'; "
                             "'2024/1' | 10 | 2.5 | 52.5 | 17.25 | 'Todos'; "
                             "'2024/1' | 10 | 0 | 10 | 17.25 | 'Todos'; "
                             "'2024/9' | 3.3333333 | 0 | 10 | 0 | 'Todos'"));

    // The join repeats an order once per item, and the GROUP BY folds it back before the window
    // sum. Company 2 on the second day keeps orders 9 and 10, one row each, so both show 10 + 20 =
    // 30. A day with no orders yields no rows.
    const QString subtotal = QStringLiteral(
            "SELECT SUM(VALOR_TOTAL) OVER (PARTITION BY PREVISAO_ENTREGA) TOTAL_PREVISAO FROM ("
            "SELECT OC.NUMERO_ORDEM_COMPRA, OC.VALOR_TOTAL, OC.PREVISAO_ENTREGA "
            "FROM NORVA_MAT.ORDEM_COMPRA OC, NORVA_MAT.ITEM_COMPRA IC "
            "WHERE IC.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND IC.NUMERO_ORDEM_COMPRA = "
            "OC.NUMERO_ORDEM_COMPRA "
            "AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA "
            "GROUP BY OC.NUMERO_ORDEM_COMPRA, OC.VALOR_TOTAL, OC.PREVISAO_ENTREGA) "
            "WHERE PREVISAO_ENTREGA = :PREVISAO_ENTREGA");
    const QStringList total{ QStringLiteral("TOTAL_PREVISAO") };
    EXPECT_EQ(select(subtotal,
                     { { QStringLiteral("CODIGO_EMPRESA"), Value::real(2) },
                       { QStringLiteral("PREVISAO_ENTREGA"), date(2024, 3, 11) } },
                     total),
              QStringLiteral("30; 30"));
    EXPECT_EQ(select(subtotal,
                     { { QStringLiteral("CODIGO_EMPRESA"), Value::real(2) },
                       { QStringLiteral("PREVISAO_ENTREGA"), date(2024, 3, 12) } },
                     total),
              QString());

    const QString grandTotal = QStringLiteral(
            "SELECT SUM(VALOR_TOTAL)TOTAL_GERAL FROM (SELECT OC.NUMERO_ORDEM_COMPRA, "
            "OC.VALOR_TOTAL "
            "FROM NORVA_MAT.ORDEM_COMPRA OC WHERE OC.CODIGO_EMPRESA = :CODIGO_EMPRESA "
            "GROUP BY OC.NUMERO_ORDEM_COMPRA, OC.VALOR_TOTAL)");
    // SUM over no rows still yields one row, whose value is null; company 7 has no orders.
    EXPECT_EQ(select(grandTotal, { { QStringLiteral("CODIGO_EMPRESA"), Value::real(7) } },
                     { QStringLiteral("TOTAL_GERAL") }),
              QStringLiteral("null"));
}

TEST_F(ModuleStatements, CompanyListWithAllCompaniesFirst)
{
    // The fixed 0 row comes first, then the companies NORVA has a grant on. ORDER BY 1 sorts on
    // the numeric first column, so the 0 row leads and company 3 is absent.
    EXPECT_EQ(
            rows(*connection,
                 QStringLiteral(
                         "SELECT 0 \"Empresa\", '0 - <Todas>' \"Razão Social\" FROM DUAL UNION ALL "
                         "SELECT empresa.codigo_empresa \"Empresa\", empresa.codigo_empresa || ' - "
                         "' "
                         "|| empresa.razao_social \"Razão Social\" FROM NORVA_FIS.EMPRESA "
                         "WHERE norva.permissao_empresa(empresa.codigo_empresa) = 1 ORDER BY 1")),
            QStringLiteral("0 | '0 - <Todas>'; 1 | '1 - Ação Comercial Ltda'; 2 | '2 - Beta "
                           "Indústria S.A.'"));
}

} // namespace
} // namespace norva::erpdb::test

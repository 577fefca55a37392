// Statement texts of the purchase-order report and the binding of a request.
//
// Every branch of the four report statements selects the approved items of sent orders through
// one common core (joins and filters), computes per-order counts of the order's approved items
// by receipt class, and keeps the rows of its receipt situation; the three situation branches
// are joined with UNION ALL and switched on and off by the flags INTEGRAL, PARCIAL and
// AGUARDANDO. The main statements and the totals share the same core and the same branch
// tests, so that a delivery-date subtotal and the grand total are exactly the totals of the
// orders the analytic report lists.
//
// The branch tests overlap at their edges: an open order whose approved items all have
// quantity 0 passes both the full-receipt and the awaiting test, and one with an item of
// quantity 0 (which counts as fully received) beside an unreceived one passes both the partial
// and the awaiting test. The main statements therefore list each order by one branch only: the
// first chosen branch in the order full receipt, awaiting, partial receipt whose test the order
// passes (see leaveOutOrdersOfEarlierBranches). Otherwise the synthetic report printed such an
// order on two rows and counted it twice in its total, and the analytic report printed each of
// its items twice and doubled its discount and additions. The totals need no such rule: they
// fold the rows of an order by its key, so an order that two branches produce counts once.
#include "RelatorioQueries.h"

#include <QStringList>

namespace norva::report {

namespace {

// Count of the approved items of the row's order that satisfy extra (an SQL condition on the
// item alias I), null turned into 0.
QString itemCount(const QString &extra = {})
{
    return QStringLiteral("NVL( (SELECT COUNT(1) FROM NORVA_MAT.ITEM_COMPRA I"
                          " WHERE I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA"
                          " AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA"
                          " AND I.APROVADO = 1")
            + extra + QStringLiteral(" ), 0)");
}

// Item classes. An over-received item counts as fully received; the partial-receipt test needs
// unreceived items of non-zero quantity.
const QString countAll = itemCount();
const QString countFull = itemCount(QStringLiteral(" AND I.QUANTIDADE <= I.QUANTIDADE_RECEBIDA"));
const QString countPartly = itemCount(
        QStringLiteral(" AND I.QUANTIDADE > I.QUANTIDADE_RECEBIDA AND I.QUANTIDADE_RECEBIDA <> 0"));
const QString countUnreceivedNonZero =
        itemCount(QStringLiteral(" AND I.QUANTIDADE_RECEBIDA = 0 AND I.QUANTIDADE <> 0"));
const QString countUnreceived = itemCount(QStringLiteral(" AND I.QUANTIDADE_RECEBIDA = 0"));

// The joins and filters common to every branch: one row per approved item of a sent order that
// passes the request's filters. Company 0 admits every company the user may see.
const QString core = QStringLiteral(
        "          FROM NORVA_MAT.ORDEM_COMPRA OC,\n"
        "               NORVA_MAT.ITEM_COMPRA IC,\n"
        "               NORVA_FIS.EMPRESA E,\n"
        "               NORVA_MAT.FORNECEDOR F,\n"
        "               NORVA_MAT.MATERIAL M\n"
        "         WHERE OC.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
        "           AND OC.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
        "           AND IC.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n"
        "           AND IC.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
        "           AND IC.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "           AND ( ( :CODIGO_EMPRESA = 0 AND norva.permissao_empresa(OC.CODIGO_EMPRESA) = 1 "
        ")\n"
        "                 OR OC.CODIGO_EMPRESA = :CODIGO_EMPRESA )\n"
        "           AND OC.PREVISAO_ENTREGA BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
        "           AND F.CODIGO_FORNECEDOR = DECODE(:CODIGO_FORNECEDOR, 0, F.CODIGO_FORNECEDOR, "
        ":CODIGO_FORNECEDOR)\n"
        "           AND M.CODIGO_FAMILIA = DECODE(:CODIGO_FAMILIA, 0, M.CODIGO_FAMILIA, "
        ":CODIGO_FAMILIA)\n"
        "           AND IC.CODIGO_MATERIAL = DECODE(:CODIGO_MATERIAL, 0, IC.CODIGO_MATERIAL, "
        ":CODIGO_MATERIAL)\n"
        "           AND OC.ENVIADA = 1\n"
        "           AND IC.APROVADO = 1\n"
        "           AND UPPER(NVL(OC.USUARIO_CRIACAO,:USUARIO)) = UPPER(DECODE(:USUARIO, 'Todos', "
        "NVL(OC.USUARIO_CRIACAO,:USUARIO), :USUARIO))\n");

enum class Branch { Integral, Parcial, Aguardando };

// The four situation columns of a branch, in the order SITUACAO, SITUACAO_INTEGRAL,
// SITUACAO_AGUARDANDO, QUANTIDADE_ITENS.
QString situationColumns(Branch branch)
{
    switch (branch) {
    case Branch::Integral:
        return countFull
                + QStringLiteral(" SITUACAO,\n               NULL SITUACAO_INTEGRAL,\n"
                                 "               NULL SITUACAO_AGUARDANDO,\n               ")
                + countAll + QStringLiteral(" QUANTIDADE_ITENS");
    case Branch::Parcial:
        return countPartly + QStringLiteral(" SITUACAO,\n               ") + countFull
                + QStringLiteral(" SITUACAO_INTEGRAL,\n               ") + countUnreceivedNonZero
                + QStringLiteral(" SITUACAO_AGUARDANDO,\n               NULL QUANTIDADE_ITENS");
    case Branch::Aguardando:
        return countUnreceived
                + QStringLiteral(" SITUACAO,\n               NULL SITUACAO_INTEGRAL,\n"
                                 "               NULL SITUACAO_AGUARDANDO,\n               ")
                + countAll + QStringLiteral(" QUANTIDADE_ITENS");
    }
    return {};
}

// Which rows of the branch's situation pass, and the branch's flag. A closed order counts as
// received in full, never as partial or awaiting.
QString branchTest(Branch branch)
{
    switch (branch) {
    case Branch::Integral:
        return QStringLiteral(
                " WHERE ( (TMP.SITUACAO = TMP.QUANTIDADE_ITENS) OR (TMP.DATA_BAIXA IS NOT NULL) )\n"
                "   AND :INTEGRAL = 1\n");
    case Branch::Parcial:
        return QStringLiteral(" WHERE ( (TMP.SITUACAO > 0) OR ( (TMP.SITUACAO_INTEGRAL > 0) AND "
                              "(TMP.SITUACAO_AGUARDANDO > 0) ) )\n"
                              "   AND TMP.DATA_BAIXA IS NULL\n"
                              "   AND :PARCIAL = 1\n");
    case Branch::Aguardando:
        return QStringLiteral(" WHERE (TMP.SITUACAO = TMP.QUANTIDADE_ITENS)\n"
                              "   AND TMP.DATA_BAIXA IS NULL\n"
                              "   AND :AGUARDANDO = 1\n");
    }
    return {};
}

// The same tests as branchTest, written over the counts of the order itself so that they can
// narrow the core of another branch (where OC is in scope, the branch's own columns are not).
// Only the two branches that take precedence over others need one.
QString orderPassesTest(Branch branch)
{
    switch (branch) {
    case Branch::Integral:
        return QStringLiteral("( OC.DATA_BAIXA IS NOT NULL OR ") + countFull + QStringLiteral(" = ")
                + countAll + QStringLiteral(" )");
    case Branch::Aguardando:
        return QStringLiteral("( OC.DATA_BAIXA IS NULL AND ") + countUnreceived
                + QStringLiteral(" = ") + countAll + QStringLiteral(" )");
    case Branch::Parcial:
        break;
    }
    return {};
}

// Lines narrowing the core of a main statement's branch so that it leaves out the orders that
// a branch of higher precedence lists when its flag is chosen; an order that passes only a
// branch the user did not choose still stays out. Precedence: full receipt first (a closed
// order, or every approved item received; an open order of quantities 0 gives the same row in
// the full-receipt and awaiting branches, so nothing is lost), then awaiting, then partial
// receipt. Awaiting goes before partial because the open orders that pass both tests have
// received nothing at all: their "fully received" items are items of quantity 0 (or less). The
// awaiting row (SITUACAO = QUANTIDADE_ITENS: every item still to come) describes such an order;
// the partial row would count as received an item that never arrived. The layouts print none of
// the four situation columns (their situation check boxes show the request), so the choice
// shows only in the result's columns.
QString leaveOutOrdersOfEarlierBranches(Branch branch)
{
    const QString integral = QStringLiteral("           AND NOT ( :INTEGRAL = 1 AND ")
            + orderPassesTest(Branch::Integral) + QStringLiteral(" )\n");
    const QString aguardando = QStringLiteral("           AND NOT ( :AGUARDANDO = 1 AND ")
            + orderPassesTest(Branch::Aguardando) + QStringLiteral(" )\n");
    switch (branch) {
    case Branch::Integral:
        return {};
    case Branch::Aguardando:
        return integral;
    case Branch::Parcial:
        return integral + aguardando;
    }
    return {};
}

// Whether an order that passes the tests of several chosen branches is produced by each of
// them (the totals, which fold an order's rows by its key) or by one of them only (the main
// statements, whose rows are printed).
enum class Overlap { EveryBranch, OneBranchPerOrder };

// The three branches joined with UNION ALL, in the order full receipt, partial receipt,
// awaiting, each producing the orders that overlap allows; columns(branch) is the select list of
// the core rows of a branch, which must include DATA_BAIXA and the four situation columns.
// extraCondition narrows the core further (a line starting with AND), or is empty.
template<typename Columns>
QString unionOfBranches(Overlap overlap, Columns columns, const QString &extraCondition = {})
{
    QStringList branches;
    for (Branch branch : { Branch::Integral, Branch::Parcial, Branch::Aguardando }) {
        branches << QStringLiteral("SELECT TMP.*\n  FROM (SELECT ") + columns(branch)
                        + QStringLiteral("\n") + core + extraCondition
                        + (overlap == Overlap::OneBranchPerOrder
                                   ? leaveOutOrdersOfEarlierBranches(branch)
                                   : QString())
                        + QStringLiteral("       ) TMP\n") + branchTest(branch);
    }
    return branches.join(QStringLiteral("UNION ALL\n"));
}

const QString orderLabel =
        QStringLiteral("OC.ANO_ORDEM_COMPRA||'/'||OC.NUMERO_ORDEM_COMPRA NUMERO_ORDEM_COMPRA");

const QString reportOrder = QStringLiteral(
        "ORDER BY PREVISAO_ENTREGA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_ORDEM_COMPRA");

const QString syntheticColumns = QStringLiteral(
        "NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, RAZAO_EMPRESA, DATA_INICIAL, DATA_FINAL,\n"
        "       PREVISAO_ENTREGA, CODIGO_FORNECEDOR, RAZAO_FORNECEDOR, ANO_ORDEM_COMPRA,\n"
        "       VALOR_TOTAL, DATA_BAIXA, SITUACAO, SITUACAO_INTEGRAL, SITUACAO_AGUARDANDO,\n"
        "       QUANTIDADE_ITENS");

// The core rows of the totals: the order's key and total, its delivery date and what the
// branch tests read.
QString totalsBranchColumns(Branch branch)
{
    return QStringLiteral("OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, OC.VALOR_TOTAL,\n"
                          "               OC.DATA_BAIXA, OC.PREVISAO_ENTREGA,\n               ")
            + situationColumns(branch);
}

} // namespace

QString RelatorioQueries::empresaSql()
{
    return QStringLiteral(
            "SELECT EMPRESA.CODIGO_EMPRESA \"Empresa\",\n"
            "       EMPRESA.CODIGO_EMPRESA||' - '||EMPRESA.RAZAO_SOCIAL \"Razão Social\"\n"
            "  FROM NORVA_FIS.EMPRESA EMPRESA\n"
            " WHERE norva.permissao_empresa(empresa.codigo_empresa) = 1\n"
            "UNION ALL\n"
            "SELECT 0 \"Empresa\", '0 - <Todas>' \"Razão Social\" FROM DUAL\n"
            "ORDER BY 1");
}

QString RelatorioQueries::sinteticoSql()
{
    return QStringLiteral("SELECT ") + syntheticColumns
            + QStringLiteral(",\n       SUM(VALOR_TOTAL) OVER() TOTAL_GERAL\n"
                             "  FROM (SELECT ")
            + syntheticColumns + QStringLiteral("\n          FROM (\n")
            + unionOfBranches(
                    Overlap::OneBranchPerOrder,
                    [](Branch branch) {
                        return QStringLiteral(
                                       "OC.CODIGO_EMPRESA, E.RAZAO_SOCIAL RAZAO_EMPRESA,\n"
                                       "               :DATA_INICIAL DATA_INICIAL, :DATA_FINAL "
                                       "DATA_FINAL,\n"
                                       "               OC.PREVISAO_ENTREGA, OC.CODIGO_FORNECEDOR,\n"
                                       "               F.RAZAO_SOCIAL RAZAO_FORNECEDOR, "
                                       "OC.ANO_ORDEM_COMPRA,\n"
                                       "               ")
                                + orderLabel
                                + QStringLiteral(",\n               OC.VALOR_TOTAL, "
                                                 "OC.DATA_BAIXA,\n               ")
                                + situationColumns(branch);
                    })
            + QStringLiteral("               ) UNIAO\n         GROUP BY ") + syntheticColumns
            + QStringLiteral(")\n") + reportOrder;
}

QString RelatorioQueries::analiticoSql()
{
    return QStringLiteral("SELECT TMP2.*,\n"
                          "       sum(TOTAL_COM_IPI * (DESCONTO/100) ) OVER(PARTITION BY "
                          "NUMERO_ORDEM_COMPRA) VALOR_DESCONTO,\n"
                          "       sum(TOTAL_COM_IPI * (ACRESCIMOS/100) ) OVER(PARTITION BY "
                          "NUMERO_ORDEM_COMPRA) VALOR_ACRESCIMO\n"
                          "  FROM (\n")
            + unionOfBranches(
                    Overlap::OneBranchPerOrder,
                    [](Branch branch) {
                        return QStringLiteral(
                                       "OC.CODIGO_EMPRESA, E.RAZAO_SOCIAL RAZAO_EMPRESA,\n"
                                       "               :DATA_INICIAL DATA_INICIAL, :DATA_FINAL "
                                       "DATA_FINAL,\n"
                                       "               OC.PREVISAO_ENTREGA, OC.CODIGO_FORNECEDOR,\n"
                                       "               F.RAZAO_SOCIAL RAZAO_FORNECEDOR, F.FONE, "
                                       "OC.ANO_ORDEM_COMPRA,\n"
                                       "               ")
                                + orderLabel
                                + QStringLiteral(
                                        ",\n               OC.DATA_EMISSAO, OC.DATA_BAIXA, "
                                        "IC.CODIGO_MATERIAL, M.NOME,\n"
                                        "               IC.QUANTIDADE, IC.QUANTIDADE_RECEBIDA, "
                                        "IC.VALOR_UNITARIO, IC.VALOR_TOTAL,\n"
                                        "               :INTEGRAL INTEGRAL, :PARCIAL PARCIAL, "
                                        ":AGUARDANDO AGUARDANDO,\n"
                                        "               ")
                                + situationColumns(branch)
                                + QStringLiteral(
                                        ",\n               (IC.VALOR_TOTAL * "
                                        "(IC.PERCENTUAL_IPI/100) ) VALOR_IPI, IC.PERCENTUAL_IPI,\n"
                                        "               (IC.VALOR_TOTAL * ( 1 "
                                        "+(IC.PERCENTUAL_IPI/100) ) )TOTAL_COM_IPI,\n"
                                        "               OC.FRETE, OC.DESCONTO, OC.ACRESCIMOS, "
                                        "OC.VALOR_TOTAL VALOR_ORDEM_COMPRA,\n"
                                        "               :USUARIO \"usuario\"");
                    })
            + QStringLiteral("       ) TMP2\n") + reportOrder;
}

QString RelatorioQueries::totalGeralSql()
{
    // Each order counts once, identified by its key, however many items and branches produce
    // it.
    return QStringLiteral("SELECT SUM(VALOR_TOTAL)TOTAL_GERAL\n"
                          "  FROM (SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, VALOR_TOTAL\n"
                          "          FROM (\n")
            + unionOfBranches(Overlap::EveryBranch, totalsBranchColumns)
            + QStringLiteral(
                    "               ) UNIAO\n"
                    "         GROUP BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, VALOR_TOTAL)");
}

QString RelatorioQueries::totalPrevisaoSql()
{
    return QStringLiteral(
                   "SELECT SUM(VALOR_TOTAL) OVER (PARTITION BY PREVISAO_ENTREGA) TOTAL_PREVISAO\n"
                   "  FROM (SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, VALOR_TOTAL, "
                   "PREVISAO_ENTREGA\n"
                   "          FROM (\n")
            // The date also narrows the core itself, so that each subtotal reads the orders of
            // its own date only instead of the whole period (the outer test alone gives the
            // same rows, after classifying every order of the period).
            + unionOfBranches(
                    Overlap::EveryBranch, totalsBranchColumns,
                    QStringLiteral("           AND OC.PREVISAO_ENTREGA = :PREVISAO_ENTREGA\n"))
            + QStringLiteral("               ) UNIAO\n"
                             "         GROUP BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, "
                             "VALOR_TOTAL, PREVISAO_ENTREGA)\n"
                             " WHERE PREVISAO_ENTREGA = :PREVISAO_ENTREGA");
}

RelatorioQueries::RelatorioQueries(const QString &databaseName)
    : Q_Empresa(databaseName),
      Q_RelatorioSintetico(databaseName),
      Q_RelatorioAnalitico(databaseName),
      Q_TotalGeral(databaseName),
      Q_TotalPrevisao(databaseName)
{
    Q_Empresa.setText(empresaSql());
    Q_RelatorioSintetico.setText(sinteticoSql());
    Q_RelatorioAnalitico.setText(analiticoSql());
    Q_TotalGeral.setText(totalGeralSql());
    Q_TotalPrevisao.setText(totalPrevisaoSql());
}

void RelatorioQueries::bind(norva::db::Query &query, const RelatorioRequest &request)
{
    auto &params = query.params();
    auto setFloat = [&params](const char *name, double value) {
        if (auto *p = params.find(QString::fromLatin1(name)))
            p->setFloat(value);
    };
    auto setDate = [&params](const char *name, const QDate &value) {
        if (auto *p = params.find(QString::fromLatin1(name)))
            p->setDate(value);
    };
    setFloat("CODIGO_EMPRESA", request.codigoEmpresa);
    setDate("DATA_INICIAL", request.dataInicial);
    setDate("DATA_FINAL", request.dataFinal);
    setFloat("CODIGO_FORNECEDOR", request.codigoFornecedor);
    setFloat("CODIGO_FAMILIA", request.codigoFamilia);
    setFloat("CODIGO_MATERIAL", request.codigoMaterial);
    if (auto *p = params.find(QStringLiteral("USUARIO")))
        p->setText(request.usuario);
    setFloat("INTEGRAL", request.integral ? 1 : 0);
    setFloat("PARCIAL", request.parcial ? 1 : 0);
    setFloat("AGUARDANDO", request.aguardando ? 1 : 0);
}

void RelatorioQueries::openSintetico(const RelatorioRequest &request)
{
    Q_RelatorioSintetico.close();
    bind(Q_RelatorioSintetico, request);
    Q_RelatorioSintetico.open();
}

void RelatorioQueries::openAnalitico(const RelatorioRequest &request)
{
    Q_RelatorioAnalitico.close();
    bind(Q_RelatorioAnalitico, request);
    Q_RelatorioAnalitico.open();
}

void RelatorioQueries::openTotalGeral(const RelatorioRequest &request)
{
    Q_TotalGeral.close();
    bind(Q_TotalGeral, request);
    Q_TotalGeral.open();
}

void RelatorioQueries::openTotalPrevisao(const RelatorioRequest &request,
                                         const QDateTime &previsaoEntrega)
{
    Q_TotalPrevisao.close();
    bind(Q_TotalPrevisao, request);
    Q_TotalPrevisao.param(QStringLiteral("PREVISAO_ENTREGA")).setDateTime(previsaoEntrega);
    Q_TotalPrevisao.open();
}

} // namespace norva::report

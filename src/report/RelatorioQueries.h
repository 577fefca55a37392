// The five statements of the purchase-order report and the binding of one request.
//
// The report service owns one RelatorioQueries: the company list of the form, the two main
// statements (one per format) and the two totals statements that the analytic layout runs
// before each delivery-date footer and before its summary. The statement texts are fixed at
// construction; a request only sets parameter values, never edits the text.
#pragma once

#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace norva::report {

// What the user asked for, as the parameter form collects it.
struct RelatorioRequest
{
    double codigoEmpresa = 0; // 0: every company the user may see
    QDate dataInicial;
    QDate dataFinal;
    double codigoFornecedor = 0; // 0: any supplier
    double codigoFamilia = 0; // 0: any family
    double codigoMaterial = 0; // 0: any material
    QString usuario = QStringLiteral("Todos"); // the buyer's user name, or "Todos"
    bool integral = true;
    bool parcial = true;
    bool aguardando = true;
};

class RelatorioQueries
{
public:
    // All five statements run on the database named databaseName ("Data_Base" in the module).
    explicit RelatorioQueries(const QString &databaseName = QStringLiteral("Data_Base"));

    norva::db::Query Q_Empresa;
    norva::db::Query Q_RelatorioSintetico;
    norva::db::Query Q_RelatorioAnalitico;
    norva::db::Query Q_TotalGeral;
    norva::db::Query Q_TotalPrevisao;

    // Binds the request to the main statement of the chosen format and opens it (the previous
    // result is closed first).
    // Each order is listed once, by one of the chosen situations that it satisfies, even where
    // it satisfies several: one row per order in the synthetic result, each of its items once
    // in the analytic one. So the synthetic TOTAL_GERAL, and the sum of a date's orders, are
    // the totals of openTotalGeral and openTotalPrevisao for the same request.
    void openSintetico(const RelatorioRequest &request);
    void openAnalitico(const RelatorioRequest &request);

    // The totals of the analytic report. They take the request as the user made it (company 0
    // stands for every company the user may see, as in the main statements), so the subtotal of
    // a date and the grand total are the totals of the orders the analytic result lists.
    // previsaoEntrega is the delivery date exactly as the analytic row holds it.
    void openTotalGeral(const RelatorioRequest &request);
    void openTotalPrevisao(const RelatorioRequest &request, const QDateTime &previsaoEntrega);

    // Binds every parameter of the request that the statement has.
    static void bind(norva::db::Query &query, const RelatorioRequest &request);

    // The statement texts, for tests and the SQL shell.
    static QString empresaSql();
    static QString sinteticoSql();
    static QString analiticoSql();
    static QString totalGeralSql();
    static QString totalPrevisaoSql();
};

} // namespace norva::report

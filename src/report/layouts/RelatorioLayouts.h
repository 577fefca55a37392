// The two layouts of the purchase-order delivery forecast report on the banded report engine:
// ppReport2, the synthetic listing (one line per order, a running subtotal per delivery date and
// a grand total), and ppReport3, the analytic listing (every approved item, grouped by delivery
// date, supplier and order, with subtotals and a grand total taken from the totals statements).
//
// Both layouts print the request's filters in their page headers. They know neither the form
// nor the request: what they need (the filter lines, the logo, the user name, the number
// separators) comes through LayoutServices. Every element that a handler or a test looks for
// carries its component name (ppImage1, ppEmpresa, ppLabel6, myCheckBox4, ppNomeUsuario1, ...);
// find it with Report::find<T>(name). All geometry is in millimetres (see
// platform/reporting/Geometry.h).
#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/reporting/QueryDataSource.h"
#include "platform/reporting/Report.h"
#include "report/RelatorioQueries.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace norva::report {

// The request's filters that the page header prints, read before every page header: the codes
// of the form's fields and their names as its name labels show them.
struct FiltrosCabecalho
{
    double fornecedor = 0; // NumEdit1
    QString nomeFornecedor = QStringLiteral("<Todos>"); // as Label6
    double material = 0; // NumEdit2
    QString nomeMaterial = QStringLiteral("<Todos>"); // as Label10
    QString comprador; // Edit1, text as typed (not trimmed)
    QString nomeComprador = QStringLiteral("<Todos>"); // as Label11
    double familia = 0; // NumEdit3
    QString nomeFamilia = QStringLiteral("<Todas>"); // as Label13
    QString empresa; // the "Razão Social" text of the company list's current entry
};

// The five filter lines of a page header, as the report prints them (the period and the
// situations are printed from the request's dates and the situation marks).
struct LinhasFiltro
{
    QString fornecedor;
    QString material;
    QString comprador;
    QString familia;
    QString empresa;
};

// Code, " - ", name; the buyer line carries the buyer's text as typed, or "0" when none was.
// Codes print as plain numbers in the given separators ("0" when there is no filter). The
// exports of the report's data write the same lines above their rows.
LinhasFiltro linhasFiltro(const FiltrosCabecalho &filtros,
                          const norva::format::FormatSettings &settings);

// What the layouts ask of the module.
struct LayoutServices
{
    std::function<FiltrosCabecalho()> filtros; // before every page header
    std::function<std::optional<QImage>()> logotipo; // LogotipoEmpresa; may throw (swallowed)
    std::function<QString()> usuario; // UsuarioAtual; at every report start
    norva::format::FormatSettings formatSettings; // the module's separators
};

// ppReport2 over queries.Q_RelatorioSintetico. The subtotals and the grand total are summed by
// the report from the printed rows. The queries must outlive the layout; the service opens
// Q_RelatorioSintetico before each run.
class RelatorioSinteticoLayout
{
public:
    RelatorioSinteticoLayout(RelatorioQueries &queries, LayoutServices services);
    RelatorioSinteticoLayout(const RelatorioSinteticoLayout &) = delete;
    RelatorioSinteticoLayout &operator=(const RelatorioSinteticoLayout &) = delete;

    norva::reporting::Report &ppReport2() { return m_report; }
    // Ticks myCheckBox4 (awaiting receipt), myCheckBox5 (partial) and myCheckBox6 (full).
    void setSituacoes(bool aguardando, bool parcial, bool integral);

private:
    void ppReport2BeforePrint();
    void ppHeaderBand2BeforePrint();

    LayoutServices m_services;
    norva::reporting::QueryDataSource m_ppDBPipeline2;
    norva::reporting::Report m_report;
    bool m_logoCarregado = false; // the marker of ppImage1: set once, never reset
};

// ppReport3 over queries.Q_RelatorioAnalitico. Before each delivery-date footer it runs
// Q_TotalPrevisao, before the summary Q_TotalGeral, both bound from the request set with
// setRequest; a failure of either ends the generation (it is not caught here).
class RelatorioAnaliticoLayout
{
public:
    RelatorioAnaliticoLayout(RelatorioQueries &queries, LayoutServices services);
    RelatorioAnaliticoLayout(const RelatorioAnaliticoLayout &) = delete;
    RelatorioAnaliticoLayout &operator=(const RelatorioAnaliticoLayout &) = delete;

    norva::reporting::Report &ppReport3() { return m_report; }
    // Ticks myCheckBox7 (awaiting receipt), myCheckBox8 (partial) and myCheckBox9 (full).
    void setSituacoes(bool aguardando, bool parcial, bool integral);
    // The request the totals bind (the service sets it before each run).
    void setRequest(const RelatorioRequest &request) { m_request = request; }

private:
    void ppReport3BeforePrint();
    void ppHeaderBand3BeforePrint();
    void ppGroupFooterBand5BeforePrint();
    void ppSummaryBand3BeforePrint();

    RelatorioQueries &m_queries;
    LayoutServices m_services;
    RelatorioRequest m_request;
    norva::reporting::QueryDataSource m_ppDBPipeline1; // Q_RelatorioAnalitico
    norva::reporting::QueryDataSource m_ppDBPipeline3; // Q_TotalGeral
    norva::reporting::QueryDataSource m_ppDBPipeline4; // Q_TotalPrevisao
    norva::reporting::Report m_report;
    bool m_logoCarregado = false; // the marker of ppImage2: set once, never reset
};

} // namespace norva::report

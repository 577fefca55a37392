// RelatorioServico: the request of the purchase-order delivery forecast report, apart from any
// window. A PedidoRelatorio holds what the user chose; the service checks it (the refusal and the
// field it refers to), resolves the names the page headers print, binds the chosen statement,
// opens it and hands back the laid-out report. The report window maps its controls to a
// PedidoRelatorio and shows what the checks return; the batch export builds one from its
// caller's structure and writes the report to PDF.
//
// The service owns the report's statements (RelatorioQueries) and both layouts; the layouts'
// page headers read the filter lines of the last request built, so the service must outlive
// the generation of the report it returned. The names, the company list, the server's date,
// the logo and the user name come from the module's server routines on "Data_Base".
#pragma once

#include "report/RelatorioQueries.h"
#include "report/layouts/RelatorioLayouts.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace norva::reporting {
class Report;
}

namespace norva::report {

// A date field as the user left it: blank (no digit typed), typed but no real date (an
// incomplete date, 31/02/2026), or a date.
class DataDigitada
{
public:
    static DataDigitada vazia() { return DataDigitada(); }
    static DataDigitada invalida();
    // A null or impossible date counts as typed but invalid.
    static DataDigitada de(const QDate &date);

    bool isBlank() const { return m_estado == Estado::Vazia; }
    bool isValid() const { return m_estado == Estado::Valida; }
    // The date; a null QDate unless isValid().
    QDate date() const { return m_data; }

    friend bool operator==(const DataDigitada &, const DataDigitada &) = default;

private:
    enum class Estado { Vazia, Invalida, Valida };
    Estado m_estado = Estado::Vazia;
    QDate m_data;
};

// What the user chose, field by field, as the report window shows it.
struct PedidoRelatorio
{
    // The code of the company list's chosen entry; none when no entry is chosen, and the list's
    // first entry (0, every company the user may see) then counts.
    std::optional<double> empresa;
    DataDigitada dataInicial;
    DataDigitada dataFinal;
    double fornecedor = 0; // 0: any supplier
    double familia = 0; // 0: any family
    double material = 0; // 0: any material
    // The buyer field's text as it stands (capitals, blanks kept); blank: any buyer.
    QString comprador;
    bool analitico = true; // "Analítico"; false: "Sintético"
    // The situation boxes. With "Todas" ticked every situation is asked for, whatever the three
    // others hold; the check for a situation reads the three others alone.
    bool aguardando = true;
    bool parcial = true;
    bool integral = true;
    bool todas = true;
};

// The fields a refused request refers to: the window moves the focus there.
enum class CampoPedido {
    DataInicial, // cxDateEdit1, also for a period that runs backwards
    DataFinal, // cxDateEdit2
    Situacoes, // cxCB1Aguardando, the first situation box
};

struct RecusaPedido
{
    QString mensagem;
    CampoPedido campo;

    friend bool operator==(const RecusaPedido &, const RecusaPedido &) = default;
};

// A request refused by the checks, with the message the user would have seen.
class ErroValidacao : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An entry of the company list: the code and the "Razão Social" text the list shows
// ("1 - EMPRESA UM", or "0 - <Todas>").
struct EmpresaListada
{
    double codigo = 0;
    QString razaoSocial;
};

class RelatorioServico
{
public:
    // The statements run on "Data_Base"; nothing is read until a call needs it.
    RelatorioServico();
    ~RelatorioServico();
    RelatorioServico(const RelatorioServico &) = delete;
    RelatorioServico &operator=(const RelatorioServico &) = delete;

    RelatorioQueries &queries() { return *m_queries; }
    norva::reporting::Report &ppReport2();
    norva::reporting::Report &ppReport3();

    // What showing the report window sets, in this order: both dates the server's date (read
    // once for each), the company list read afresh (kept for the calls below), the host's
    // current company chosen when the list holds it, every situation; no supplier, family,
    // material or buyer, and the analytic format.
    PedidoRelatorio pedidoInicial();

    // The company list as last read by pedidoInicial or carregaEmpresas; empty before.
    const QList<EmpresaListada> &empresas() const { return m_empresas; }
    // Reads the company list afresh (Q_Empresa closed and opened again).
    const QList<EmpresaListada> &carregaEmpresas();
    // The entry of the list for code; none when the list lacks it.
    std::optional<EmpresaListada> empresaListada(double codigo) const;
    // The company a request binds: the chosen entry, else the list's first entry; an entry of
    // code 0 and no text when the list is empty.
    EmpresaListada empresaDoPedido(const PedidoRelatorio &pedido) const;

    // (1) The first check the request fails, none when it passes. In this order: the first
    // date blank, then not a date; the last date blank, then not a date; the last date before
    // the first; no situation box ticked among the three single ones.
    static std::optional<RecusaPedido> valida(const PedidoRelatorio &pedido);

    // (2) The names of the codes, as the window's name labels show them: a code of 0 gives
    // "<Todos>" ("<Todas>" for the family), a code no row has gives an empty name. The buyer is
    // looked up by the field's text without the blanks around it ("<Todos>" when that is
    // empty). Database failures propagate.
    static QString nomeFornecedor(double codigo);
    static QString nomeMaterial(double codigo);
    static QString nomeFamilia(double codigo);
    static QString nomeComprador(const QString &comprador);
    // The filter lines of the page headers for the request: the codes, the names above, the
    // buyer's text as it stands and the company's list text.
    FiltrosCabecalho resolveFiltros(const PedidoRelatorio &pedido) const;

    // The statement parameters of a request: the situation flags (all with "Todas"), the
    // company of empresaDoPedido, the dates, the codes, and the buyer's text without blanks
    // around it, or "Todos".
    RelatorioRequest parametros(const PedidoRelatorio &pedido) const;

    // (3) Checks the request (a refusal throws ErroValidacao and nothing is opened), resolves
    // its filter lines, binds and opens the statement of its format, ticks the layout's
    // situation marks and returns the layout: ppReport3 (analytic) or ppReport2 (synthetic),
    // ready to be shown, printed or written. Database failures propagate.
    norva::reporting::Report &monta(const PedidoRelatorio &pedido);

private:
    std::unique_ptr<RelatorioQueries> m_queries;
    QList<EmpresaListada> m_empresas;
    FiltrosCabecalho m_filtros; // of the last request built; read by every page header
    std::unique_ptr<RelatorioSinteticoLayout> m_sintetico;
    std::unique_ptr<RelatorioAnaliticoLayout> m_analitico;
};

} // namespace norva::report

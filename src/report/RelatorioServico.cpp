// RelatorioServico: the checks of a report request, the names of its filter lines, the company
// list, and the binding and layout choice that turn it into a report.
#include "report/RelatorioServico.h"

#include "module/ModuleFormat.h"
#include "module/U_NORVA.h"
#include "platform/reporting/Report.h"

#include <utility>

namespace norva::report {

namespace {

// Texts of the refused requests. The four for an empty or impossible date are this report's
// own: a date field can be left empty, and such a request must not reach the server.
const char *const MsgDataInicialVazia = "Informe a data inicial do período!";
const char *const MsgDataFinalVazia = "Informe a data final do período!";
const char *const MsgDataInicialInvalida = "A data inicial do período não é uma data válida!";
const char *const MsgDataFinalInvalida = "A data final do período não é uma data válida!";
// The period-order refusal is given with the focus on the first date field, not the last.
const char *const MsgOrdemDatas = "Data de Inicio não pode ser maior que a data final!";
const char *const MsgSituacao = "É preciso selecionar uma situação!";

// Wraps one of the texts above as the refusal the window shows; the bytes are decoded as UTF-8, so
// the accented letters of the messages come through.
std::optional<RecusaPedido> recusa(const char *mensagem, CampoPedido campo)
{
    return RecusaPedido{ QString::fromUtf8(mensagem), campo };
}

// The name of a code in table, or vazio for code 0; an empty name when no row matches.
QString nomeDoCodigo(double codigo, const char *tabela, const char *campoResultado,
                     const char *campoChave, const QString &vazio)
{
    if (codigo == 0)
        return vazio;
    const norva::db::Value nome =
            norva::module::BuscaValor(QLatin1String(tabela), QLatin1String(campoResultado),
                                      QLatin1String(campoChave), norva::db::Value::real(codigo));
    // A null value, when no row matched, becomes an empty name rather than the placeholder, so a
    // header shows a blank instead of claiming every row.
    return nome.isNull() ? QString() : nome.asText();
}

} // namespace

// ---- DataDigitada

DataDigitada DataDigitada::invalida()
{
    DataDigitada data;
    // m_data stays a null QDate, so date() of an invalid field gives a null date.
    data.m_estado = Estado::Invalida;
    return data;
}

DataDigitada DataDigitada::de(const QDate &date)
{
    // A null QDate is not valid either and lands here, so de() never yields a blank field; only
    // vazia() does.
    if (!date.isValid())
        return invalida();
    DataDigitada data;
    data.m_estado = Estado::Valida;
    data.m_data = date;
    return data;
}

// ---- RelatorioServico

RelatorioServico::RelatorioServico() : m_queries(std::make_unique<RelatorioQueries>())
{
    LayoutServices services;
    // The lambda reads m_filtros each time a page header asks, so headers print the lines of the
    // latest monta, not those present at construction.
    services.filtros = [this] {
        return m_filtros;
    };
    services.logotipo = [] {
        return norva::module::LogotipoEmpresa();
    };
    services.usuario = [] {
        return norva::module::UsuarioAtual();
    };
    services.formatSettings = norva::module::moduleFormatSettings();
    // Both layouts keep a reference to *m_queries; m_queries is declared before m_sintetico and
    // m_analitico, so it is built first and destroyed last.
    m_sintetico = std::make_unique<RelatorioSinteticoLayout>(*m_queries, services);
    m_analitico = std::make_unique<RelatorioAnaliticoLayout>(*m_queries, services);
}

RelatorioServico::~RelatorioServico() = default;

norva::reporting::Report &RelatorioServico::ppReport2()
{
    return m_sintetico->ppReport2();
}

norva::reporting::Report &RelatorioServico::ppReport3()
{
    return m_analitico->ppReport3();
}

PedidoRelatorio RelatorioServico::pedidoInicial()
{
    PedidoRelatorio pedido;
    pedido.dataInicial = DataDigitada::de(norva::module::DataHoraServidor().date());
    pedido.dataFinal = DataDigitada::de(norva::module::DataHoraServidor().date());
    // The list must be read before the check below, because empresaListada searches m_empresas.
    carregaEmpresas();
    // The host's current company; when the list lacks it, no entry is chosen.
    const double atual = norva::module::EmpresaAtual();
    // Example: the current company is 3 and the list holds only 0 and 1, so pedido.empresa stays
    // empty and empresaDoPedido later falls back to the first entry.
    if (empresaListada(atual))
        pedido.empresa = atual;
    return pedido;
}

const QList<EmpresaListada> &RelatorioServico::carregaEmpresas()
{
    norva::db::Query &empresas = m_queries->Q_Empresa;
    // Closing first makes open run the statement again, so the rows are current and the loop
    // starts at the first row.
    empresas.close();
    empresas.open();
    QList<EmpresaListada> lista;
    for (; !empresas.eof(); empresas.next())
        lista.append({ empresas.value(QStringLiteral("Empresa")).asFloat(),
                       empresas.value(QStringLiteral("Razão Social")).asText() });
    // The list is replaced only after every row is read; if open or a read throws, m_empresas
    // keeps the previous list.
    m_empresas = std::move(lista);
    return m_empresas;
}

std::optional<EmpresaListada> RelatorioServico::empresaListada(double codigo) const
{
    // Codes are compared as doubles with exact equality; for a duplicate code the first entry
    // wins.
    for (const EmpresaListada &empresa : m_empresas)
        if (empresa.codigo == codigo)
            return empresa;
    return std::nullopt;
}

EmpresaListada RelatorioServico::empresaDoPedido(const PedidoRelatorio &pedido) const
{
    if (pedido.empresa) {
        // A code the list lacks (the window offers none) binds as asked, with no text.
        if (std::optional<EmpresaListada> listada = empresaListada(*pedido.empresa))
            return *listada;
        // Example: empresa 7, not in the list, gives {7, ""}; company 7 is bound and the header's
        // company line is empty.
        return EmpresaListada{ *pedido.empresa, QString() };
    }
    // No chosen entry with list [0 - <Todas>, 1 - EMPRESA UM] gives code 0; an empty list gives
    // {0, ""}.
    return m_empresas.isEmpty() ? EmpresaListada{} : m_empresas.first();
}

std::optional<RecusaPedido> RelatorioServico::valida(const PedidoRelatorio &pedido)
{
    // An empty or impossible date is refused before the order of the dates is checked, with
    // the focus on the field at fault.
    if (pedido.dataInicial.isBlank())
        return recusa(MsgDataInicialVazia, CampoPedido::DataInicial);
    if (!pedido.dataInicial.isValid())
        return recusa(MsgDataInicialInvalida, CampoPedido::DataInicial);
    if (pedido.dataFinal.isBlank())
        return recusa(MsgDataFinalVazia, CampoPedido::DataFinal);
    if (!pedido.dataFinal.isValid())
        return recusa(MsgDataFinalInvalida, CampoPedido::DataFinal);
    // Written so that equal dates pass: 05/03 to 05/03 is accepted, while a first date of 05/03
    // with a last of 04/03 is refused.
    if (!(pedido.dataFinal.date() >= pedido.dataInicial.date()))
        return recusa(MsgOrdemDatas, CampoPedido::DataInicial);
    if (!pedido.aguardando && !pedido.parcial && !pedido.integral)
        return recusa(MsgSituacao, CampoPedido::Situacoes);
    return std::nullopt;
}

QString RelatorioServico::nomeFornecedor(double codigo)
{
    return nomeDoCodigo(codigo, "NORVA_MAT.Fornecedor", "razao_social", "codigo_fornecedor",
                        QStringLiteral("<Todos>"));
}

QString RelatorioServico::nomeMaterial(double codigo)
{
    return nomeDoCodigo(codigo, "NORVA_MAT.MATERIAL", "nome", "codigo_material",
                        QStringLiteral("<Todos>"));
}

QString RelatorioServico::nomeFamilia(double codigo)
{
    return nomeDoCodigo(codigo, "NORVA_MAT.FAMILIA", "nome", "codigo_familia",
                        QStringLiteral("<Todas>"));
}

QString RelatorioServico::nomeComprador(const QString &comprador)
{
    // Only the surrounding blanks are stripped; the text is matched against UPPER(username) as it
    // stands, capitals and all.
    const QString usuario = comprador.trimmed();
    if (usuario.isEmpty())
        return QStringLiteral("<Todos>");
    const norva::db::Value nome = norva::module::BuscaValor(
            QStringLiteral("NORVA_RH.FUNCIONARIO"), QStringLiteral("nome"),
            QStringLiteral("UPPER(username)"), norva::db::Value::text(usuario));
    return nome.isNull() ? QString() : nome.asText();
}

FiltrosCabecalho RelatorioServico::resolveFiltros(const PedidoRelatorio &pedido) const
{
    FiltrosCabecalho filtros;
    filtros.fornecedor = pedido.fornecedor;
    // Each non-zero code and a non-blank buyer cost one lookup, so up to four queries run here; a
    // failure propagates before m_filtros is assigned.
    filtros.nomeFornecedor = nomeFornecedor(pedido.fornecedor);
    filtros.familia = pedido.familia;
    filtros.nomeFamilia = nomeFamilia(pedido.familia);
    filtros.material = pedido.material;
    filtros.nomeMaterial = nomeMaterial(pedido.material);
    // The header keeps the buyer's text untrimmed, while parametros binds the trimmed text.
    filtros.comprador = pedido.comprador;
    filtros.nomeComprador = nomeComprador(pedido.comprador);
    filtros.empresa = empresaDoPedido(pedido).razaoSocial;
    return filtros;
}

RelatorioRequest RelatorioServico::parametros(const PedidoRelatorio &pedido) const
{
    RelatorioRequest request;
    // Example: todas ticked with the three single boxes clear still binds all three situations as
    // true.
    request.aguardando = pedido.todas || pedido.aguardando;
    request.parcial = pedido.todas || pedido.parcial;
    request.integral = pedido.todas || pedido.integral;
    // Code 0 from the first entry binds as every company the user may see.
    request.codigoEmpresa = empresaDoPedido(pedido).codigo;
    request.dataInicial = pedido.dataInicial.date();
    request.dataFinal = pedido.dataFinal.date();
    request.codigoFornecedor = pedido.fornecedor;
    request.codigoFamilia = pedido.familia;
    request.codigoMaterial = pedido.material;
    const QString usuario = pedido.comprador.trimmed();
    request.usuario = usuario.isEmpty() ? QStringLiteral("Todos") : usuario;
    return request;
}

norva::reporting::Report &RelatorioServico::monta(const PedidoRelatorio &pedido)
{
    // A refusal throws before any statement is closed or opened, so the previous result of both
    // formats is left as it was.
    if (const std::optional<RecusaPedido> recusada = valida(pedido))
        throw ErroValidacao(recusada->mensagem.toStdString());

    (pedido.analitico ? m_queries->Q_RelatorioAnalitico : m_queries->Q_RelatorioSintetico).close();
    // Set before the statement opens, so every page header of this report reads this request's
    // lines.
    m_filtros = resolveFiltros(pedido);
    const RelatorioRequest request = parametros(pedido);
    if (pedido.analitico) {
        m_analitico->setSituacoes(request.aguardando, request.parcial, request.integral);
        // Only the analytic layout gets the request, since it opens the totals statements before
        // each delivery-date footer and its summary with the same values.
        m_analitico->setRequest(request);
        m_queries->openAnalitico(request);
        return m_analitico->ppReport3();
    }
    m_sintetico->setSituacoes(request.aguardando, request.parcial, request.integral);
    // The synthetic layout receives no request; its totals come from the main statement's rows.
    m_queries->openSintetico(request);
    return m_sintetico->ppReport2();
}

} // namespace norva::report

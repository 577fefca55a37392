// The walk through the report's statement that both exports write from.
#include "DadosExportados_p.h"

#include "module/ModuleFormat.h"
#include "platform/format/DateTimeFormat.h"
#include "platform/format/Decimal.h"
#include "report/RelatorioServico.h"

#include <QStringList>

#include <array>
#include <stdexcept>

namespace norva::report::exportacao {

namespace {

using norva::db::Value;

// The columns of the synthetic listing: its detail line, with the delivery date that its
// group header prints in front.
constexpr std::array colunasSinteticas{
    Coluna{ "Previsão Entrega", "PREVISAO_ENTREGA", TipoColuna::Data, 12 },
    Coluna{ "Emp", "CODIGO_EMPRESA", TipoColuna::Codigo, 6 },
    Coluna{ "Ordem Compra", "NUMERO_ORDEM_COMPRA", TipoColuna::Texto, 14 },
    Coluna{ "Fornecedor", "CODIGO_FORNECEDOR", TipoColuna::Codigo, 11 },
    Coluna{ "Razão Social", "RAZAO_FORNECEDOR", TipoColuna::Texto, 45 },
    Coluna{ "Valor Total", "VALOR_TOTAL", TipoColuna::Valor, 16 },
};
constexpr int totalSintetico = 5;

// The columns of the analytic listing: its three group headers, the item line and the order
// footer, whose last figure (the order's value, which the report prints without a caption)
// is what the subtotals and the grand total add up.
constexpr std::array colunasAnaliticas{
    Coluna{ "Previsão Entrega", "PREVISAO_ENTREGA", TipoColuna::Data, 12 },
    Coluna{ "Fornecedor", "CODIGO_FORNECEDOR", TipoColuna::Codigo, 11 },
    Coluna{ "Razão Social", "RAZAO_FORNECEDOR", TipoColuna::Texto, 35 },
    Coluna{ "Telefone", "FONE", TipoColuna::Texto, 14 },
    Coluna{ "Empresa", "CODIGO_EMPRESA", TipoColuna::Codigo, 8 },
    Coluna{ "Ordem Compra", "NUMERO_ORDEM_COMPRA", TipoColuna::Texto, 14 },
    Coluna{ "Emissão", "DATA_EMISSAO", TipoColuna::Data, 11 },
    Coluna{ "Material", "CODIGO_MATERIAL", TipoColuna::Codigo, 9 },
    Coluna{ "Nome", "NOME", TipoColuna::Texto, 35 },
    Coluna{ "Quantidade Comprada", "QUANTIDADE", TipoColuna::Valor, 12 },
    Coluna{ "Quantidade Recebida", "QUANTIDADE_RECEBIDA", TipoColuna::Valor, 12 },
    Coluna{ "Valor IPI", "VALOR_IPI", TipoColuna::Valor, 12 },
    Coluna{ "Valor Unitário", "VALOR_UNITARIO", TipoColuna::Unitario, 15 },
    Coluna{ "Valor Total", "TOTAL_COM_IPI", TipoColuna::Valor, 14 },
    Coluna{ "Frete", "FRETE", TipoColuna::Valor, 12, true },
    Coluna{ "Desconto", "VALOR_DESCONTO", TipoColuna::Valor, 12, true },
    Coluna{ "Acréscimo", "VALOR_ACRESCIMO", TipoColuna::Valor, 12, true },
    Coluna{ "Valor Ordem Compra", "VALOR_ORDEM_COMPRA", TipoColuna::Valor, 16, true },
};
constexpr int totalAnalitico = 17;

QString texto(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The situations ticked on the page header, by their captions there.
QString situacoes(const RelatorioRequest &request)
{
    QStringList marcadas;
    if (request.aguardando)
        marcadas << QStringLiteral("Aguardando Recebimento");
    if (request.parcial)
        marcadas << QStringLiteral("Recebimento Parcial");
    if (request.integral)
        marcadas << QStringLiteral("Recebimento Integral");
    return marcadas.join(QStringLiteral(", "));
}

// The texts of the page header, in the order they are read there: left, then right, line by
// line.
QList<QPair<QString, QString>> filtrosDoCabecalho(const LinhasFiltro &linhas,
                                                  const RelatorioRequest &request,
                                                  const norva::format::FormatSettings &settings)
{
    const auto data = [&](const QDate &date) {
        return norva::format::formatDateTime(QStringLiteral("dd/mm/yyyy"),
                                             QDateTime(date, QTime(0, 0), Qt::UTC), settings);
    };
    return {
        { QStringLiteral("Empresa:"), linhas.empresa },
        { texto("Família:"), linhas.familia },
        { texto("Período:"),
          data(request.dataInicial) + QStringLiteral(" a ") + data(request.dataFinal) },
        { QStringLiteral("Material:"), linhas.material },
        { QStringLiteral("Fornecedor:"), linhas.fornecedor },
        { QStringLiteral("Comprador:"), linhas.comprador },
        { texto("Situação:"), situacoes(request) },
    };
}

int indiceDe(const norva::db::Query &query, const char *campo)
{
    const int index = query.fieldIndex(QLatin1String(campo));
    if (index < 0)
        throw std::logic_error(std::string("the report's statement lacks ") + campo);
    return index;
}

// Summed as the report's running sums do: exactly in decimal, nulls left out.
void soma(norva::format::DecimalSum &sum, const Value &value)
{
    switch (value.type()) {
    case norva::db::ValueType::Null:
        break;
    case norva::db::ValueType::Integer:
        sum.add(value.asInteger());
        break;
    default:
        sum.add(value.asFloat());
        break;
    }
}

Value valorDe(norva::format::DecimalSum &sum)
{
    return Value::real(sum.isExact() ? sum.value().toDouble() : sum.approximate());
}

} // namespace

int percorre(RelatorioServico &servico, const PedidoRelatorio &pedido, Destino &destino,
             const std::function<void(int linhas)> &progresso)
{
    if (const std::optional<RecusaPedido> recusada = RelatorioServico::valida(pedido))
        throw ErroValidacao(recusada->mensagem.toStdString());
    const FiltrosCabecalho filtros = servico.resolveFiltros(pedido);
    const RelatorioRequest request = servico.parametros(pedido);
    const norva::format::FormatSettings settings = norva::module::moduleFormatSettings();
    const bool analitico = pedido.analitico;

    Cabecalho cabecalho;
    cabecalho.titulo = analitico ? texto("Ordens de Compra por Previsão de Entrega (Analítico)")
                                 : texto("Ordens de Compra por Previsão de Entrega (Sintético)");
    cabecalho.nomeFolha = analitico ? texto("Analítico") : texto("Sintético");
    cabecalho.filtros = filtrosDoCabecalho(linhasFiltro(filtros, settings), request, settings);
    if (analitico) {
        cabecalho.colunas = colunasAnaliticas;
        cabecalho.colunaTotal = totalAnalitico;
    } else {
        cabecalho.colunas = colunasSinteticas;
        cabecalho.colunaTotal = totalSintetico;
    }

    RelatorioQueries &queries = servico.queries();
    norva::db::Query &query =
            analitico ? queries.Q_RelatorioAnalitico : queries.Q_RelatorioSintetico;
    if (analitico)
        queries.openAnalitico(request);
    else
        queries.openSintetico(request);
    destino.cabecalho(cabecalho);

    std::vector<int> indices;
    for (const Coluna &coluna : cabecalho.colunas)
        indices.push_back(indiceDe(query, coluna.campo));
    const int previsao = indiceDe(query, "PREVISAO_ENTREGA");
    const int fornecedor = indiceDe(query, "CODIGO_FORNECEDOR");
    const int ordem = indiceDe(query, "NUMERO_ORDEM_COMPRA");
    const int valorTotal = indices[static_cast<std::size_t>(cabecalho.colunaTotal)];

    norva::format::DecimalSum somaData;
    norva::format::DecimalSum somaGeral;
    std::vector<Value> valores(indices.size());
    int linhas = 0;
    for (; !query.eof(); query.next()) {
        // The report's groups end where their value changes in the next row, an inner group
        // also where an outer one ends: delivery date, then supplier, then order.
        const bool mais = query.hasNext();
        const auto muda = [&](int column) {
            return !(query.value(column) == query.peek(column));
        };
        const bool fimData = !mais || muda(previsao);
        const bool fimOrdem = fimData || muda(fornecedor) || muda(ordem);
        for (std::size_t i = 0; i < indices.size(); ++i)
            valores[i] =
                    cabecalho.colunas[i].daOrdem && !fimOrdem ? Value() : query.value(indices[i]);
        destino.linha(valores);
        ++linhas;
        if (progresso)
            progresso(linhas);
        if (!analitico) {
            soma(somaData, query.value(valorTotal));
            soma(somaGeral, query.value(valorTotal));
        }
        if (!fimData)
            continue;
        // The figure of the report's date footer: the running sum of the synthetic listing,
        // the totals statement of the analytic one, bound with the date as the row holds it.
        const Value data = query.value(previsao);
        if (analitico) {
            queries.openTotalPrevisao(request, data.asDateTime());
            destino.subtotal(data, queries.Q_TotalPrevisao.value(QStringLiteral("TOTAL_PREVISAO")));
        } else {
            destino.subtotal(data, valorDe(somaData));
            somaData.reset();
        }
    }
    if (analitico) {
        queries.openTotalGeral(request);
        destino.total(queries.Q_TotalGeral.value(QStringLiteral("TOTAL_GERAL")));
    } else {
        destino.total(valorDe(somaGeral));
    }
    return linhas;
}

} // namespace norva::report::exportacao

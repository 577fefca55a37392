// ppReport3: the analytic listing, one line per approved item of Q_RelatorioAnalitico, in
// three groups (delivery date, supplier, order). The order footer prints columns of the row;
// the date subtotal and the grand total come from Q_TotalPrevisao and Q_TotalGeral, run
// before their bands print.
#include "LayoutCommon_p.h"

namespace norva::report {

using namespace norva::reporting;
using namespace norva::report::layouts;

// Members are built in declaration order: queries, services, request, the three pipelines, then
// the report. The report is therefore destroyed before the pipelines it points to. `queries` is
// held by reference.
RelatorioAnaliticoLayout::RelatorioAnaliticoLayout(RelatorioQueries &queries,
                                                   LayoutServices services)
    : m_queries(queries),
      m_services(std::move(services)),
      m_ppDBPipeline1(queries.Q_RelatorioAnalitico),
      m_ppDBPipeline3(queries.Q_TotalGeral),
      m_ppDBPipeline4(queries.Q_TotalPrevisao)
{
    // Fields given no source read this listing. Only the two totals fields name another pipeline.
    m_report.setDataSource(&m_ppDBPipeline1);
    m_report.setPageSetup(PageSetup{}); // A4 portrait, 6.35 mm margins
    m_report.setFormatSettings(m_services.formatSettings);
    // What a PDF of the report states as its title; its author is the user (before print).
    m_report.setTitle(QStringLiteral("Ordens de Compra por Previsão de Entrega (Analítico)"));

    Band &ppHeaderBand3 = m_report.pageHeader();
    // The height equals the y of the last rule (38.9), so that rule sits on the band's bottom
    // edge.
    ppHeaderBand3.setHeight(38.9);
    {
        BandBuilder b(ppHeaderBand3);
        // The picture is loaded later, by ppReport3BeforePrint, not here.
        b.image(QStringLiteral("ppImage2"));
        b.text(69.6, 12.7, 128.4, 5.8,
               QStringLiteral("Ordens de Compra por Previsão de Entrega (Analítico)"), F14Bold(),
               Align::Right);
        b.rule(0.8, 19.1, 197.6);
        b.text(7.5, 22.8, 12.1, 3.3, QStringLiteral("Empresa:"), F8Italic(), Align::Right);
        // The filter labels start empty and are filled by ppHeaderBand3BeforePrint. Each keeps its
        // 77.3 mm width and cuts longer text.
        b.label(QStringLiteral("ppEmpresa2"), 20.9, 22.8, 77.3, 3.3, QString(), F8Italic());
        b.text(105.8, 22.8, 10.1, 3.3, QStringLiteral("Família:"), F8Italic(), Align::Right);
        b.label(QStringLiteral("ppLabel16"), 117.2, 22.8, 77.3, 3.3, QString(), F8Italic());
        b.text(8.9, 26.2, 10.7, 3.3, QStringLiteral("Período:"), F8Italic(), Align::Right);
        // The period comes from columns of the listing, not from LayoutServices.
        b.field(20.9, 26.2, 17.2, 3.3, QStringLiteral("DATA_INICIAL"), FormatoData(), F8Italic());
        b.text(38.6, 26.2, 3.2, 3.3, QStringLiteral(" a "), F8Italic());
        b.field(43.1, 26.2, 20.4, 3.3, QStringLiteral("DATA_FINAL"), FormatoData(), F8Italic());
        b.text(105.0, 26.2, 10.9, 3.3, QStringLiteral("Material:"), F8Italic(), Align::Right);
        b.label(QStringLiteral("ppLabel8"), 117.2, 26.2, 77.3, 3.3, QString(), F8Italic());
        b.text(4.3, 29.6, 15.2, 3.3, QStringLiteral("Fornecedor:"), F8Italic(), Align::Right);
        b.label(QStringLiteral("ppLabel4"), 20.9, 29.6, 77.3, 3.3, QString(), F8Italic());
        b.text(101.0, 29.6, 14.9, 3.3, QStringLiteral("Comprador:"), F8Italic(), Align::Right);
        b.label(QStringLiteral("ppLabel11"), 117.2, 29.6, 77.3, 3.3, QString(), F8Italic());
        b.text(7.7, 33.1, 11.9, 3.3, QStringLiteral("Situação:"), F8Italic(), Align::Right);
        // The three boxes change only through setSituacoes; no print handler touches them.
        b.checkBox(QStringLiteral("myCheckBox7"), 20.9, 32.5);
        b.text(25.7, 33.1, 34.4, 3.3, QStringLiteral("Aguardando Recebimento"), F8Italic());
        b.checkBox(QStringLiteral("myCheckBox8"), 61.1, 32.5);
        b.text(65.9, 33.1, 28.0, 3.3, QStringLiteral("Recebimento Parcial"), F8Italic());
        b.checkBox(QStringLiteral("myCheckBox9"), 95.5, 32.5);
        b.text(100.3, 33.1, 28.8, 3.3, QStringLiteral("Recebimento Integral"), F8Italic());
        b.rule(0.0, 38.9, 197.6);
    }
    // Runs before every page header, so the filter lines are read again for each page.
    ppHeaderBand3.setBeforePrint([this] { ppHeaderBand3BeforePrint(); });

    // The groups are added in this order: delivery date, supplier, order.
    Group &ppGroup5 = m_report.addGroup(QStringLiteral("PREVISAO_ENTREGA"));
    // The date header prints again at the top of a page the date continues onto.
    ppGroup5.setRepeatHeader(true);
    // Each delivery date is an entry of the outline: the preview's index, the PDF's bookmarks.
    ppGroup5.setOutline(QStringLiteral("dd/mm/yyyy"));
    Group &ppGroup6 = m_report.addGroup(QStringLiteral("CODIGO_FORNECEDOR"));
    Group &ppGroup7 = m_report.addGroup(QStringLiteral("NUMERO_ORDEM_COMPRA"));

    Band &ppGroupHeaderBand5 = ppGroup5.header();
    ppGroupHeaderBand5.setHeight(6.1);
    {
        BandBuilder b(ppGroupHeaderBand5);
        b.text(0.0, 0.8, 29.6, 4.2, QStringLiteral("Previsão Entrega:"), F10Bold());
        b.field(31.8, 0.8, 28.6, 4.2, QStringLiteral("PREVISAO_ENTREGA"), FormatoData(), F10Bold());
    }

    Band &ppGroupHeaderBand6 = ppGroup6.header();
    ppGroupHeaderBand6.setHeight(5.8);
    {
        BandBuilder b(ppGroupHeaderBand6);
        b.text(0.0, 1.3, 15.6, 3.7, QStringLiteral("Fornecedor:"), F8());
        b.field(16.9, 1.3, 11.6, 3.7, QStringLiteral("CODIGO_FORNECEDOR"), QString(), F8(),
                Align::Center);
        b.text(29.4, 1.3, 2.6, 3.7, QStringLiteral(" - "), F8());
        b.field(33.1, 1.3, 92.9, 3.7, QStringLiteral("RAZAO_FORNECEDOR"), QString(), F8());
        b.text(145.8, 1.3, 11.9, 3.7, QStringLiteral("Telefone:"), F8());
        b.field(158.8, 1.3, 26.2, 3.7, QStringLiteral("FONE"), QString(), F8());
    }
    // ppGroupFooterBand6 keeps its zero height and prints nothing.

    Band &ppGroupHeaderBand7 = ppGroup7.header();
    // The column headings live in the order header, so they print again for each order rather than
    // once per page.
    ppGroupHeaderBand7.setHeight(14.8);
    {
        BandBuilder b(ppGroupHeaderBand7);
        b.text(0.0, 1.1, 12.2, 3.3, QStringLiteral("Empresa:"), F8());
        b.field(12.7, 1.1, 17.2, 3.7, QStringLiteral("CODIGO_EMPRESA"), QString(), F8());
        b.text(46.6, 0.8, 19.8, 3.7, QStringLiteral("Ordem Compra:"), F8());
        b.field(67.7, 0.8, 22.0, 3.7, QStringLiteral("NUMERO_ORDEM_COMPRA"), QString(), F8(),
                Align::Center);
        b.text(110.6, 1.1, 11.4, 3.7, QStringLiteral("Emissão:"), F8());
        b.field(123.0, 1.1, 17.2, 3.7, QStringLiteral("DATA_EMISSAO"), FormatoData(), F8());
        b.rule(0.0, 5.6, 197.6);
        // The box spans 88.6 to 127.8 mm, which covers the "Comprada" (88.4–105.1) and "Recebida"
        // (110.6–128.1) captions, so this heading centres over both.
        b.text(88.6, 6.3, 39.2, 3.7, QStringLiteral("Quantidade"), F8Bold(), Align::Center);
        b.text(3.4, 10.6, 11.6, 3.7, QStringLiteral("Material"), F8Bold(), Align::Right);
        b.text(16.9, 10.6, 8.5, 3.7, QStringLiteral("Nome"), F8Bold());
        b.text(88.4, 10.6, 16.7, 3.4, QStringLiteral("Comprada"), F8Bold(), Align::Right);
        b.text(110.6, 10.6, 17.5, 3.4, QStringLiteral("Recebida"), F8Bold(), Align::Right);
        b.text(133.1, 10.6, 12.7, 3.4, QStringLiteral("Valor IPI"), F8Bold(), Align::Right);
        b.text(149.8, 10.6, 19.6, 3.7, QStringLiteral("Valor Unitário"), F8Bold(), Align::Right);
        b.text(181.0, 10.6, 15.6, 3.7, QStringLiteral("Valor Total"), F8Bold(), Align::Right);
        b.rule(0.0, 14.8, 197.6);
    }

    Band &ppDetailBand3 = m_report.detail();
    // The height matches the 3.7 mm height of every field in the row.
    ppDetailBand3.setHeight(3.7);
    {
        BandBuilder b(ppDetailBand3);
        b.field(0.0, 0.0, 15.1, 3.7, QStringLiteral("CODIGO_MATERIAL"), QString(), F8(),
                Align::Right);
        b.field(16.9, 0.0, 70.6, 3.7, QStringLiteral("NOME"), QString(), F8());
        b.field(89.7, 0.0, 15.3, 3.7, QStringLiteral("QUANTIDADE"), FormatoValor(), F8(),
                Align::Right);
        b.field(108.0, 0.0, 20.1, 3.7, QStringLiteral("QUANTIDADE_RECEBIDA"), FormatoValor(), F8(),
                Align::Right);
        b.field(130.4, 0.0, 15.3, 3.7, QStringLiteral("VALOR_IPI"), FormatoValor(), F8(),
                Align::Right);
        // Unit values get six decimals and show negatives in parentheses, unlike the other money
        // columns, which use a leading minus sign.
        b.field(148.4, 0.0, 20.9, 3.7, QStringLiteral("VALOR_UNITARIO"), FormatoUnitario(), F8(),
                Align::Right);
        b.field(175.7, 0.0, 20.9, 3.7, QStringLiteral("TOTAL_COM_IPI"), FormatoValor(), F8(),
                Align::Right);
    }

    // Values of the order's last row; the query gives every row of an order the same ones.
    Band &ppGroupFooterBand7 = ppGroup7.footer();
    // The captioned rows sit 3.7 mm apart (1.1, 4.8, 8.5). The bold order value at 13.0 has no
    // caption.
    ppGroupFooterBand7.setHeight(16.4);
    {
        BandBuilder b(ppGroupFooterBand7);
        b.rule(0.0, 0.0, 197.6);
        b.text(160.9, 1.1, 7.9, 3.4, QStringLiteral("Frete:"), F8Bold());
        b.field(175.7, 1.1, 20.9, 3.2, QStringLiteral("FRETE"), FormatoValor(), F8(), Align::Right);
        b.text(155.0, 4.8, 13.8, 3.4, QStringLiteral("Desconto:"), F8Bold());
        b.field(175.7, 4.8, 20.9, 3.2, QStringLiteral("VALOR_DESCONTO"), FormatoValor(), F8(),
                Align::Right);
        b.text(153.5, 8.5, 15.3, 3.4, QStringLiteral("Acréscimo:"), F8Bold());
        b.field(175.7, 8.5, 20.9, 3.2, QStringLiteral("VALOR_ACRESCIMO"), FormatoValor(), F8(),
                Align::Right);
        b.field(175.7, 13.0, 20.9, 3.4, QStringLiteral("VALOR_ORDEM_COMPRA"), FormatoValor(),
                F8Bold(), Align::Right);
    }

    // The subtotal is not summed by the report. It is read from Q_TotalPrevisao, which
    // ppGroupFooterBand5BeforePrint reopens for each date just before this band prints.
    Band &ppGroupFooterBand5 = ppGroup5.footer();
    ppGroupFooterBand5.setHeight(10.3);
    {
        BandBuilder b(ppGroupFooterBand5);
        b.rule(0.0, 0.0, 197.6);
        b.text(1.6, 0.8, 12.7, 3.7, QStringLiteral("SubTotal"), F8Bold());
        // The explicit source makes this field read the totals pipeline instead of the listing's
        // current row.
        b.field(175.7, 0.8, 20.9, 3.4, QStringLiteral("TOTAL_PREVISAO"), FormatoValor(), F8Bold(),
                Align::Right, &m_ppDBPipeline4);
    }
    ppGroupFooterBand5.setBeforePrint([this] { ppGroupFooterBand5BeforePrint(); });

    // The grand total also comes from a statement, Q_TotalGeral, reopened by
    // ppSummaryBand3BeforePrint.
    Band &ppSummaryBand3 = m_report.summary();
    ppSummaryBand3.setHeight(6.9);
    {
        BandBuilder b(ppSummaryBand3);
        b.rule(0.0, 0.0, 197.6);
        b.text(1.6, 1.1, 15.6, 3.7, QStringLiteral("Total Geral"), F8Bold());
        // Bound to m_ppDBPipeline3, the pipeline over Q_TotalGeral.
        b.field(179.4, 1.1, 17.2, 3.4, QStringLiteral("TOTAL_GERAL"), FormatoValor(), F8Bold(),
                Align::Right, &m_ppDBPipeline3);
        b.rule(0.0, 5.3, 197.6);
    }
    ppSummaryBand3.setBeforePrint([this] { ppSummaryBand3BeforePrint(); });

    // The values are height 5.0, brand width 28.6, user at 63.8, page caption at 184.2 and page
    // number at 194.5. That page number box ends at 196.1, inside the 197.6 mm rule.
    montaRodape(m_report.pageFooter(), { 5.0, 28.6, 63.8, 184.2, 194.5 },
                QStringLiteral("ppNomeUsuario2"));

    // Runs at every report start: the logo (first visible run only) and the user name.
    m_report.setBeforePrint([this] { ppReport3BeforePrint(); });
}

// The ticks stay as set across runs until called again, so the caller sets them before each print.
void RelatorioAnaliticoLayout::setSituacoes(bool aguardando, bool parcial, bool integral)
{
    m_report.find<CheckBoxElement>(QStringLiteral("myCheckBox7"))->setChecked(aguardando);
    m_report.find<CheckBoxElement>(QStringLiteral("myCheckBox8"))->setChecked(parcial);
    m_report.find<CheckBoxElement>(QStringLiteral("myCheckBox9"))->setChecked(integral);
}

void RelatorioAnaliticoLayout::ppReport3BeforePrint()
{
    // The shared marker makes the logo fetch happen at most once for this layout object, however
    // many times it prints.
    carregaLogotipo(*m_report.find<ImageElement>(QStringLiteral("ppImage2")), m_logoCarregado,
                    m_services.logotipo);
    // With no `usuario` service, the footer keeps its placeholder text and no author is set.
    if (m_services.usuario) {
        const QString usuario = m_services.usuario();
        m_report.find<TextElement>(QStringLiteral("ppNomeUsuario2"))->setText(usuario);
        m_report.setAuthor(usuario);
    }
}

void RelatorioAnaliticoLayout::ppHeaderBand3BeforePrint()
{
    const LinhasFiltro linhas =
            linhasFiltro(m_services.filtros ? m_services.filtros() : FiltrosCabecalho{},
                         m_services.formatSettings);
    m_report.find<TextElement>(QStringLiteral("ppLabel4"))->setText(linhas.fornecedor);
    m_report.find<TextElement>(QStringLiteral("ppLabel8"))->setText(linhas.material);
    m_report.find<TextElement>(QStringLiteral("ppLabel11"))->setText(linhas.comprador);
    m_report.find<TextElement>(QStringLiteral("ppLabel16"))->setText(linhas.familia);
    m_report.find<TextElement>(QStringLiteral("ppEmpresa2"))->setText(linhas.empresa);
}

// Runs with the date group's last row current. The totals take the request as the user made it
// (company 0 covers every company the user may see, as the listing does), and the row's
// delivery date exactly as the row holds it, time of day included, so that the statement's
// equality test finds that very date. A database error ends the generation.
void RelatorioAnaliticoLayout::ppGroupFooterBand5BeforePrint()
{
    // Binds `m_request`, so setRequest must run before printing; otherwise a default-constructed
    // request is used. asDateTime keeps the time of day, as the comment above requires.
    m_queries.openTotalPrevisao(
            m_request, m_ppDBPipeline1.value(QStringLiteral("PREVISAO_ENTREGA")).asDateTime());
}

void RelatorioAnaliticoLayout::ppSummaryBand3BeforePrint()
{
    // Opens the grand total from the same request. A failure propagates and ends the generation.
    m_queries.openTotalGeral(m_request);
}

} // namespace norva::report

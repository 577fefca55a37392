// ppReport2: the synthetic listing, one line per order of Q_RelatorioSintetico, grouped by
// delivery date (ppGroup4, header repeated on following pages) with a running subtotal per date
// and a running grand total.
#include "LayoutCommon_p.h"

namespace norva::report {

using namespace norva::reporting;
using namespace norva::report::layouts;

// Unlike the analytic layout, it keeps no reference to `queries`, only a pipeline over
// Q_RelatorioSintetico, because its totals are summed from the printed rows.
RelatorioSinteticoLayout::RelatorioSinteticoLayout(RelatorioQueries &queries,
                                                   LayoutServices services)
    : m_services(std::move(services)), m_ppDBPipeline2(queries.Q_RelatorioSintetico)
{
    // Every field and both running sums read this single pipeline.
    m_report.setDataSource(&m_ppDBPipeline2);
    m_report.setPageSetup(PageSetup{}); // A4 portrait, 6.35 mm margins
    m_report.setFormatSettings(m_services.formatSettings);
    // What a PDF of the report states as its title; its author is the user (before print).
    m_report.setTitle(QStringLiteral("Ordens de Compra por Previsão de Entrega (Sintético)"));

    Band &ppHeaderBand2 = m_report.pageHeader();
    // The height equals the y of the closing rule (37.8), which puts that rule on the band's
    // bottom edge.
    ppHeaderBand2.setHeight(37.8);
    {
        BandBuilder b(ppHeaderBand2);
        // The picture is filled in later by ppReport2BeforePrint through carregaLogotipo.
        b.image(QStringLiteral("ppImage1"));
        b.text(68.5, 12.7, 128.5, 5.8,
               QStringLiteral("Ordens de Compra por Previsão de Entrega (Sintético)"), F14Bold(),
               Align::Right);
        b.rule(0.0, 19.1, 197.6);
        b.text(7.5, 21.4, 12.1, 3.3, QStringLiteral("Empresa:"), F8Italic(), Align::Right);
        // The filter labels start empty and are filled before each page header. The right-hand
        // ones are 78.1 mm wide against 77.3 in the analytic layout.
        b.label(QStringLiteral("ppEmpresa"), 20.9, 21.4, 77.3, 3.3, QString(), F8Italic());
        b.text(106.1, 21.4, 10.1, 3.3, QStringLiteral("Família:"), F8Italic(), Align::Right);
        b.label(QStringLiteral("ppLabel18"), 117.5, 21.4, 78.1, 3.3, QString(), F8Italic());
        b.text(8.9, 25.1, 10.7, 3.3, QStringLiteral("Período:"), F8Italic(), Align::Right);
        b.field(20.9, 25.1, 17.5, 3.3, QStringLiteral("DATA_INICIAL"), FormatoData(), F8Italic());
        b.text(38.6, 25.1, 3.2, 3.3, QStringLiteral(" a "), F8Italic());
        b.field(42.6, 25.1, 19.1, 3.3, QStringLiteral("DATA_FINAL"), FormatoData(), F8Italic());
        b.text(105.3, 25.1, 10.9, 3.3, QStringLiteral("Material:"), F8Italic(), Align::Right);
        b.label(QStringLiteral("ppLabel10"), 117.5, 25.1, 78.1, 3.3, QString(), F8Italic());
        b.text(4.3, 28.8, 15.2, 3.3, QStringLiteral("Fornecedor:"), F8Italic(), Align::Right);
        b.label(QStringLiteral("ppLabel6"), 20.9, 28.8, 77.3, 3.3, QString(), F8Italic());
        b.text(101.3, 28.8, 14.9, 3.3, QStringLiteral("Comprador:"), F8Italic(), Align::Right);
        b.label(QStringLiteral("ppLabel14"), 117.5, 28.8, 78.1, 3.3, QString(), F8Italic());
        b.text(7.7, 32.5, 11.9, 3.3, QStringLiteral("Situação:"), F8Italic(), Align::Right);
        // Ticked only through setSituacoes, never by a print handler.
        b.checkBox(QStringLiteral("myCheckBox4"), 20.9, 32.3);
        b.text(25.7, 32.8, 34.4, 3.3, QStringLiteral("Aguardando Recebimento"), F8Italic());
        b.checkBox(QStringLiteral("myCheckBox5"), 61.1, 32.3);
        b.text(65.9, 32.8, 28.0, 3.3, QStringLiteral("Recebimento Parcial"), F8Italic());
        b.checkBox(QStringLiteral("myCheckBox6"), 95.8, 32.3);
        b.text(100.5, 32.8, 28.8, 3.3, QStringLiteral("Recebimento Integral"), F8Italic());
        b.rule(0.0, 37.8, 197.6);
    }
    // Runs before every page header, so the filter lines are read again for each page.
    ppHeaderBand2.setBeforePrint([this] { ppHeaderBand2BeforePrint(); });

    Group &ppGroup4 = m_report.addGroup(QStringLiteral("PREVISAO_ENTREGA"));
    // The date header holds the column captions, so repeating it also repeats the captions on
    // continuation pages.
    ppGroup4.setRepeatHeader(true);
    // Each delivery date is an entry of the outline: the preview's index, the PDF's bookmarks.
    ppGroup4.setOutline(QStringLiteral("dd/mm/yyyy"));

    Band &ppGroupHeaderBand4 = ppGroup4.header();
    // The captions start at 7.1, under the rule at 6.3. The closing rule at 11.9 equals the band
    // height.
    ppGroupHeaderBand4.setHeight(11.9);
    {
        BandBuilder b(ppGroupHeaderBand4);
        b.text(0.0, 1.1, 29.6, 4.2, QStringLiteral("Previsão Entrega:"), F10Bold());
        b.field(31.8, 1.1, 40.7, 4.2, QStringLiteral("PREVISAO_ENTREGA"), FormatoData(), F10Bold());
        b.rule(0.0, 6.3, 197.6);
        b.text(0.5, 7.1, 7.9, 3.3, QStringLiteral("Emp"), F8(), Align::Right);
        b.text(15.6, 7.1, 19.1, 3.7, QStringLiteral("Ordem Compra"), F8(), Align::Right);
        b.text(40.7, 7.1, 14.8, 3.7, QStringLiteral("Fornecedor"), F8(), Align::Right);
        b.text(63.2, 7.1, 16.7, 3.7, QStringLiteral("Razão Social"), F8());
        b.text(181.5, 7.1, 13.8, 3.7, QStringLiteral("Valor Total"), F8(), Align::Right);
        b.rule(0.0, 11.9, 197.6);
    }

    Band &ppDetailBand2 = m_report.detail();
    // One order per row; the height matches the 3.7 mm fields.
    ppDetailBand2.setHeight(3.7);
    {
        BandBuilder b(ppDetailBand2);
        b.field(0.5, 0.0, 7.9, 3.7, QStringLiteral("CODIGO_EMPRESA"), QString(), F8(),
                Align::Right);
        b.field(12.7, 0.0, 22.0, 3.7, QStringLiteral("NUMERO_ORDEM_COMPRA"), QString(), F8(),
                Align::Right);
        b.field(40.2, 0.0, 15.3, 3.7, QStringLiteral("CODIGO_FORNECEDOR"), QString(), F8(),
                Align::Right);
        b.field(63.2, 0.0, 99.1, 3.7, QStringLiteral("RAZAO_FORNECEDOR"), QString(), F8());
        // VALOR_TOTAL feeds both running sums below.
        b.field(171.7, 0.0, 23.5, 3.7, QStringLiteral("VALOR_TOTAL"), FormatoValor(), F8(),
                Align::Right);
    }

    Band &ppGroupFooterBand4 = ppGroup4.footer();
    ppGroupFooterBand4.setHeight(5.0);
    {
        BandBuilder b(ppGroupFooterBand4);
        b.rule(0.0, 0.0, 197.6);
        b.text(0.0, 0.8, 12.7, 3.7, QStringLiteral("SubTotal"), F8Bold(), Align::Right);
        // Scoped to ppGroup4, this sum of VALOR_TOTAL gives the per-date subtotal.
        ppGroupFooterBand4.add<RunningSumElement>(Box{ 170.4, 0.8, 24.9, 3.7 },
                                                  QStringLiteral("VALOR_TOTAL"), &ppGroup4,
                                                  FormatoValor(), F8Bold(), Align::Right);
    }

    Band &ppSummaryBand2 = m_report.summary();
    ppSummaryBand2.setHeight(6.1);
    {
        BandBuilder b(ppSummaryBand2);
        b.rule(0.0, 0.0, 197.6);
        b.text(0.0, 0.8, 15.6, 3.7, QStringLiteral("Total Geral"), F8Bold(), Align::Right);
        // No group is passed (nullptr), so this sum covers every printed row of the run and gives
        // the grand total.
        ppSummaryBand2.add<RunningSumElement>(Box{ 170.4, 0.8, 24.9, 3.7 },
                                              QStringLiteral("VALOR_TOTAL"), nullptr,
                                              FormatoValor(), F8Bold(), Align::Right);
        b.rule(0.0, 4.8, 197.6);
    }

    // The geometry differs slightly from the analytic footer. The page number box runs from 195.3
    // to 196.9 mm, still inside the 197.6 mm rule.
    montaRodape(m_report.pageFooter(), { 4.8, 28.0, 64.0, 184.7, 195.3 },
                QStringLiteral("ppNomeUsuario1"));

    // Runs at each report start, setting the logo once and the user name each time.
    m_report.setBeforePrint([this] { ppReport2BeforePrint(); });
}

// The ticks persist between runs, so the caller sets them before each print.
void RelatorioSinteticoLayout::setSituacoes(bool aguardando, bool parcial, bool integral)
{
    m_report.find<CheckBoxElement>(QStringLiteral("myCheckBox4"))->setChecked(aguardando);
    m_report.find<CheckBoxElement>(QStringLiteral("myCheckBox5"))->setChecked(parcial);
    m_report.find<CheckBoxElement>(QStringLiteral("myCheckBox6"))->setChecked(integral);
}

void RelatorioSinteticoLayout::ppReport2BeforePrint()
{
    // Because m_logoCarregado is never reset, a failed or empty fetch is not retried on later
    // runs.
    carregaLogotipo(*m_report.find<ImageElement>(QStringLiteral("ppImage1")), m_logoCarregado,
                    m_services.logotipo);
    // With no `usuario` service, the footer keeps the placeholder "NomeUsuario" and no author is
    // set.
    if (m_services.usuario) {
        const QString usuario = m_services.usuario();
        m_report.find<TextElement>(QStringLiteral("ppNomeUsuario1"))->setText(usuario);
        m_report.setAuthor(usuario);
    }
}

void RelatorioSinteticoLayout::ppHeaderBand2BeforePrint()
{
    const LinhasFiltro linhas =
            linhasFiltro(m_services.filtros ? m_services.filtros() : FiltrosCabecalho{},
                         m_services.formatSettings);
    m_report.find<TextElement>(QStringLiteral("ppLabel6"))->setText(linhas.fornecedor);
    m_report.find<TextElement>(QStringLiteral("ppLabel10"))->setText(linhas.material);
    m_report.find<TextElement>(QStringLiteral("ppLabel14"))->setText(linhas.comprador);
    m_report.find<TextElement>(QStringLiteral("ppLabel18"))->setText(linhas.familia);
    m_report.find<TextElement>(QStringLiteral("ppEmpresa"))->setText(linhas.empresa);
}

} // namespace norva::report

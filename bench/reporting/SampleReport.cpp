// The synthetic purchase-order listing: its rows and its layout.
#include "SampleReport.h"

#include "platform/reporting/Element.h"

#include <QDate>
#include <QPainter>

namespace norva::reporting::bench {

namespace {

// Every cell of the synthetic listing is computed from its row index and column rather than
// stored, so memory stays the same for any row count. The layout built by buildSampleReport reads
// those cells by column name. It groups rows by delivery date, which changes every 37 rows, closes
// each group with a subtotal of VALOR_TOTAL and ends with a grand total. A new SyntheticOrders
// starts with m_atEnd true, so it reads as finished until restart is called. The twelve supplier
// names are picked by the same mixed index as the supplier code.
const char *const Suppliers[] = {
    "Aços Paulista Indústria e Comércio Ltda",
    "Distribuidora de Parafusos São Jorge S.A.",
    "Embalagens Nordeste Ltda - ME",
    "Ferragens Irmãos Conceição",
    "Química Fina do Vale do Paraíba Ltda",
    "Papelaria e Suprimentos Ipiranga",
    "Transportes e Logística Serra Gaúcha Ltda",
    "Eletro Componentes Curitiba Eireli",
    "Madeireira Amazônia Sustentável Ltda",
    "Tintas e Vernizes Minas Gerais S.A.",
    "Borrachas Técnicas Joinville Ltda",
    "Usinagem de Precisão Campinas Ltda",
};

// Each value is a column index, so this order must match the names returned by columnNames;
// ColumnCount counts the eight columns.
enum Column {
    Empresa,
    Ordem,
    Fornecedor,
    Razao,
    Valor,
    Previsao,
    DataInicial,
    DataFinal,
    ColumnCount
};

// First delivery date, and also the value of DATA_INICIAL on every row.
const QDate FirstDate(2024, 3, 4);

} // namespace

QStringList SyntheticOrders::columnNames() const
{
    return { QStringLiteral("CODIGO_EMPRESA"),    QStringLiteral("NUMERO_ORDEM_COMPRA"),
             QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("RAZAO_FORNECEDOR"),
             QStringLiteral("VALOR_TOTAL"),       QStringLiteral("PREVISAO_ENTREGA"),
             QStringLiteral("DATA_INICIAL"),      QStringLiteral("DATA_FINAL") };
}

// With zero rows atEnd is true at once, so no row is offered.
void SyntheticOrders::restart()
{
    m_index = 0;
    m_atEnd = m_rows == 0;
}

// On the last row m_index is left where it is and only m_atEnd is set, so value() still reads that
// row. For example, with 3 rows, calling next on index 2 sets m_atEnd.
void SyntheticOrders::next()
{
    if (hasNext())
        ++m_index;
    else
        m_atEnd = true;
}

db::Value SyntheticOrders::valueOf(std::int64_t row, int column) const
{
    // This is also what peek returns on the last row, because it asks for m_index + 1.
    if (row < 0 || row >= m_rows)
        return {};
    // Scrambles the row so suppliers and amounts do not follow the row order. For example, row 1
    // gives 7919, and 7919 % 12 = 11 selects supplier 1011.
    const std::int64_t mix = (row * 7919) % 100003;
    switch (column) {
    case Empresa:
        // Companies 1, 2 and 3 take turns in blocks of five rows: rows 0–4 get 1, rows 5–9 get 2,
        // rows 10–14 get 3, and row 15 starts again at 1.
        return db::Value::integer(1 + (row / 5) % 3);
    case Ordem:
        // Row 0 gives "2024/000001". Numbers above 999999 just grow past the six-digit width.
        return db::Value::text(QStringLiteral("2024/%1").arg(row + 1, 6, 10, QLatin1Char('0')));
    case Fornecedor:
        // The code and the name (next case) both use mix % 12, so code 1000 + k always pairs with
        // Suppliers[k].
        return db::Value::integer(1000 + mix % 12);
    case Razao:
        return db::Value::text(QString::fromUtf8(Suppliers[mix % 12]));
    // The value ranges from 0 to 24,999.99. When mix is a multiple of 97 it drops by 30,000.00.
    // Row 0 has mix 0, so it gives -30,000.00.
    case Valor:
        // Cents, with a negative order (a credit note) now and then.
        return db::Value::real(
                static_cast<double>((mix * 37) % 2500000 - (mix % 97 == 0 ? 3000000 : 0)) / 100.0);
    case Previsao:
        // Rows 0–36 get FirstDate and row 37 the next day, which makes every date group 37 rows
        // except possibly the last.
        return db::Value::date(FirstDate.addDays(row / 37));
    case DataInicial:
        return db::Value::date(FirstDate);
    case DataFinal:
        // This is the date of the last row. For example, 100 rows give (99) / 37 = 2, so FirstDate
        // + 2 days.
        return db::Value::date(FirstDate.addDays((m_rows - 1) / 37));
    default:
        return {};
    }
}

// 410 × 161 pixels is ten pixels per unit of the 41.0 × 16.1 box the header gives the logo.
QImage sampleLogo()
{
    QImage logo(410, 161, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 70, 140));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(10, 10, 140, 140));
    p.setBrush(QColor(240, 160, 0));
    p.drawRect(QRectF(60, 60, 40, 40));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(64);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 70, 140));
    p.drawText(QRectF(165, 40, 240, 90), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("NORVA"));
    p.end();
    return logo;
}

// Every rule spans 197.6, the band width the layout uses throughout.
void buildSampleReport(Report &report, SyntheticOrders &data, const QImage &logo)
{
    const FontSpec f8 = FontSpec::regular(8);
    const FontSpec f8b = FontSpec::bolded(8);
    const FontSpec f8i = FontSpec::italicised(8);
    const FontSpec f10b = FontSpec::bolded(10);
    const QString money = QStringLiteral("#,0.00;-#,0.00");
    report.setDataSource(&data);

    Band &header = report.pageHeader();
    header.setHeight(37.8);
    header.add<ImageElement>(Box{ 1.6, 1.3, 41.0, 16.1 }, logo);
    header.add<TextElement>(Box{ 68.5, 12.7, 128.5, 5.8 },
                            QStringLiteral("Ordens de Compra por Previsão de Entrega (Sintético)"),
                            FontSpec::bolded(14), Align::Right);
    header.add<RuleElement>(0.0, 19.1, 197.6);
    // Labels are right-aligned so their right edges line up just before the value columns. For
    // example, 7.5 + 12.1 and 8.9 + 10.7 both end at 19.6, before values at 20.9. On the right
    // side, 106.1 + 10.1 and 101.3 + 14.9 both end at 116.2, before 117.5.
    const auto caption = [&](double left, double top, double width, const char *text) {
        header.add<TextElement>(Box{ left, top, width, 3.3 }, QString::fromUtf8(text), f8i,
                                Align::Right);
    };
    const auto line = [&](double left, double top, double width, const QString &text) {
        auto &t = header.add<TextElement>(Box{ left, top, width, 3.3 }, text, f8i, Align::Left);
        t.setAutoSize(false);
    };
    caption(7.5, 21.4, 12.1, "Empresa:");
    line(20.9, 21.4, 77.3, QStringLiteral("0 - <Todas>"));
    caption(106.1, 21.4, 10.1, "Família:");
    line(117.5, 21.4, 78.1, QStringLiteral("0 - <Todas>"));
    caption(8.9, 25.1, 10.7, "Período:");
    // DATA_INICIAL and DATA_FINAL are the same on every row, so the header shows the whole period
    // whichever row is current.
    header.add<FieldElement>(Box{ 20.9, 25.1, 17.5, 3.3 }, QStringLiteral("DATA_INICIAL"),
                             QStringLiteral("dd/mm/yyyy"), f8i);
    header.add<TextElement>(Box{ 38.6, 25.1, 3.2, 3.3 }, QStringLiteral(" a "), f8i);
    header.add<FieldElement>(Box{ 42.6, 25.1, 19.1, 3.3 }, QStringLiteral("DATA_FINAL"),
                             QStringLiteral("dd/mm/yyyy"), f8i);
    caption(105.3, 25.1, 10.9, "Material:");
    line(117.5, 25.1, 78.1, QStringLiteral("0 - <Todos>"));
    caption(4.3, 28.8, 15.2, "Fornecedor:");
    line(20.9, 28.8, 77.3, QStringLiteral("0 - <Todos>"));
    caption(101.3, 28.8, 14.9, "Comprador:");
    line(117.5, 28.8, 78.1, QStringLiteral("0 - <Todos>"));
    caption(7.7, 32.5, 11.9, "Situação:");
    header.add<CheckBoxElement>(Box{ 20.9, 32.3, 4.0, 4.5 }, true);
    header.add<TextElement>(Box{ 25.7, 32.8, 34.4, 3.3 }, QStringLiteral("Aguardando Recebimento"),
                            f8i);
    header.add<CheckBoxElement>(Box{ 61.1, 32.3, 4.0, 4.5 }, true);
    header.add<TextElement>(Box{ 65.9, 32.8, 28.0, 3.3 }, QStringLiteral("Recebimento Parcial"),
                            f8i);
    header.add<CheckBoxElement>(Box{ 95.8, 32.3, 4.0, 4.5 }, false);
    header.add<TextElement>(Box{ 100.5, 32.8, 28.8, 3.3 }, QStringLiteral("Recebimento Integral"),
                            f8i);
    // A Bottom edge on a box covering the full 37.8 height draws the header's closing line at the
    // band's bottom.
    header.add<RuleElement>(Box{ 0.0, 0.0, 197.6, 37.8 }, RuleElement::Edge::Bottom);

    // The group is keyed on PREVISAO_ENTREGA, the column that changes every 37 rows.
    Group &date = report.addGroup(QStringLiteral("PREVISAO_ENTREGA"));
    date.setRepeatHeader(true);
    Band &dateHeader = date.header();
    dateHeader.setHeight(11.9);
    dateHeader.add<TextElement>(Box{ 0.0, 1.1, 29.6, 4.2 }, QStringLiteral("Previsão Entrega:"),
                                f10b);
    dateHeader.add<FieldElement>(Box{ 31.8, 1.1, 40.7, 4.2 }, QStringLiteral("PREVISAO_ENTREGA"),
                                 QStringLiteral("dd/mm/yyyy"), f10b);
    dateHeader.add<RuleElement>(0.0, 6.3, 197.6);
    dateHeader.add<TextElement>(Box{ 0.5, 7.1, 7.9, 3.3 }, QStringLiteral("Emp"), f8, Align::Right);
    dateHeader.add<TextElement>(Box{ 15.6, 7.1, 19.1, 3.7 }, QStringLiteral("Ordem Compra"), f8,
                                Align::Right);
    dateHeader.add<TextElement>(Box{ 40.7, 7.1, 14.8, 3.7 }, QStringLiteral("Fornecedor"), f8,
                                Align::Right);
    dateHeader.add<TextElement>(Box{ 63.2, 7.1, 16.7, 3.7 }, QStringLiteral("Razão Social"), f8);
    dateHeader.add<TextElement>(Box{ 181.5, 7.1, 13.8, 3.7 }, QStringLiteral("Valor Total"), f8,
                                Align::Right);
    dateHeader.add<RuleElement>(Box{ 0.0, 0.0, 197.6, 11.9 }, RuleElement::Edge::Bottom);

    Band &detail = report.detail();
    detail.setHeight(3.7);
    detail.add<FieldElement>(Box{ 0.5, 0.0, 7.9, 3.7 }, QStringLiteral("CODIGO_EMPRESA"), QString(),
                             f8, Align::Right);
    detail.add<FieldElement>(Box{ 12.7, 0.0, 22.0, 3.7 }, QStringLiteral("NUMERO_ORDEM_COMPRA"),
                             QString(), f8, Align::Right);
    detail.add<FieldElement>(Box{ 40.2, 0.0, 15.3, 3.7 }, QStringLiteral("CODIGO_FORNECEDOR"),
                             QString(), f8, Align::Right);
    detail.add<FieldElement>(Box{ 63.2, 0.0, 99.1, 3.7 }, QStringLiteral("RAZAO_FORNECEDOR"),
                             QString(), f8);
    detail.add<FieldElement>(Box{ 171.7, 0.0, 23.5, 3.7 }, QStringLiteral("VALOR_TOTAL"), money, f8,
                             Align::Right);

    Band &dateFooter = date.footer();
    dateFooter.setHeight(5.0);
    dateFooter.add<RuleElement>(0.0, 0.0, 197.6);
    dateFooter.add<TextElement>(Box{ 0.0, 0.8, 12.7, 3.7 }, QStringLiteral("SubTotal"), f8b,
                                Align::Right);
    // Passing &date scopes the sum to the current date group.
    dateFooter.add<RunningSumElement>(Box{ 170.4, 0.8, 24.9, 3.7 }, QStringLiteral("VALOR_TOTAL"),
                                      &date, money, f8b);

    Band &summary = report.summary();
    summary.setHeight(6.1);
    summary.add<RuleElement>(0.0, 0.0, 197.6);
    summary.add<TextElement>(Box{ 0.0, 0.8, 15.6, 3.7 }, QStringLiteral("Total Geral"), f8b,
                             Align::Right);
    // nullptr as the scope makes this total run over every row of the report.
    summary.add<RunningSumElement>(Box{ 170.4, 0.8, 24.9, 3.7 }, QStringLiteral("VALOR_TOTAL"),
                                   nullptr, money, f8b);
    summary.add<RuleElement>(0.0, 4.8, 197.6);

    Band &footer = report.pageFooter();
    footer.setHeight(4.8);
    footer.add<RuleElement>(0.0, 0.0, 197.6);
    auto &vendor = footer.add<TextElement>(Box{ 0.0, 0.8, 28.0, 3.3 },
                                           QStringLiteral("QUIRVANT Software"), f8);
    vendor.setAutoSize(false);
    footer.add<TextElement>(Box{ 52.7, 0.8, 10.5, 3.3 }, QStringLiteral("Usuário:"), f8);
    auto &user =
            footer.add<TextElement>(Box{ 64.0, 0.8, 17.3, 3.3 }, QStringLiteral("NomeUsuario"), f8);
    // The name is how the before-print callback below finds this element.
    user.setName(QStringLiteral("user"));
    footer.add<TextElement>(Box{ 112.2, 0.8, 11.8, 3.3 }, QStringLiteral("Emissão:"), f8);
    footer.add<PrintDateTimeElement>(Box{ 124.6, 0.8, 22.0, 3.3 },
                                     QStringLiteral("dd/mm/yyyy hh:nn"), f8);
    footer.add<TextElement>(Box{ 184.7, 0.8, 9.6, 3.3 }, QStringLiteral("Página:"), f8);
    footer.add<PageNumberElement>(Box{ 195.3, 0.8, 1.6, 3.2 }, f8);

    // The callback replaces the "NomeUsuario" placeholder with the user name before printing. It
    // looks the element up by the name "user" set above.
    report.setBeforePrint([&report] {
        report.find<TextElement>(QStringLiteral("user"))->setText(QStringLiteral("COMPRAS01"));
    });
}

} // namespace norva::reporting::bench

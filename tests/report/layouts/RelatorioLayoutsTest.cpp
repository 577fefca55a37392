// The synthetic (ppReport2) and analytic (ppReport3) layouts of the purchase-order report, run
// over small embedded databases to PDF and read back with pdftotext: the places and texts of the
// page headers' filter lines and of the other elements, the date header repeated on a new page,
// the totals, the formats of negative values, a long supplier name cut at its column, the blank
// page of an empty result; and through the page cache: the logo fetched once, the check boxes.
#include "ReportTestDatabase.h"
#include "layouts/PdfWords.h"

#include "erpdb/demo/DemoDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SettingsFile.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Element.h"
#include "platform/reporting/Output.h"
#include "report/layouts/RelatorioLayouts.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>

using norva::format::FormatSettings;
using norva::report::FiltrosCabecalho;
using norva::report::LayoutServices;
using norva::report::RelatorioAnaliticoLayout;
using norva::report::RelatorioQueries;
using norva::report::RelatorioRequest;
using norva::report::RelatorioSinteticoLayout;
using norva::report::testing::PdfPage;
using norva::report::testing::PdfPhrase;
using norva::reporting::Document;
using norva::reporting::Report;

namespace {

// Fonts and painting need a Qt application (offscreen platform in the test runs); the one of
// the report window's tests in the same program serves both.
[[maybe_unused]] ::testing::Environment *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::test::QtApplicationEnvironment);

// 6.35 mm is a quarter inch. Expected x positions below are written from this margin and have it
// added when compared.
constexpr double Margin = 6.35; // mm, every side
// Used by expectAt for both coordinates, and by the long-text test to pick the words of one line.
constexpr double Tolerance = 0.3; // mm
// A4 height in mm; page footer tops are counted back from it.
constexpr double PageHeight = 297.0;
// Advance of a space in Arial (Liberation Sans) 8 pt: 569/2048 em. A word's box leaves out
// the spaces that a caption such as " a " carries before it.
constexpr double Space8 = 569.0 / 2048.0 * 8.0 * 25.4 / 72.0;

// What the module hands the layouts, with a count of the calls.
struct Modulo
{
    // Counted by the services below, so tests can check how often the layouts ask for the logo and
    // the user name.
    int logoCalls = 0;
    int usuarioCalls = 0;
    FiltrosCabecalho filtros;
    // Default logo: an 82 x 32 pixel dark blue image, giving the layout something to draw. Tests
    // swap this function to return nothing or to throw.
    std::function<std::optional<QImage>()> logotipo = [] {
        QImage logo(82, 32, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        return std::optional<QImage>(logo);
    };
    QString usuario = QStringLiteral("COMPRAS01");

    // The lambdas capture `this` and read the fields at each call. The Modulo must therefore
    // outlive the layout built from these services, and changing `usuario` or `logotipo` later
    // changes what the next call returns.
    LayoutServices services()
    {
        LayoutServices s;
        s.filtros = [this] {
            return filtros;
        };
        s.logotipo = [this] {
            ++logoCalls;
            return logotipo();
        };
        s.usuario = [this] {
            ++usuarioCalls;
            return usuario;
        };
        // Comma for decimals and dot for thousands, so amounts print as "1.234,56", the form
        // numeroBr parses.
        s.formatSettings = FormatSettings::withSeparators(QLatin1Char(','), QLatin1Char('.'));
        return s;
    }
};

enum class Formato { Sintetico, Analitico };

// The layout name for SCOPED_TRACE messages.
const char *nome(Formato f)
{
    return f == Formato::Sintetico ? "ppReport2" : "ppReport3";
}

// One report form's worth: the statements and the layout of one format, run to PDF.
class Relatorio
{
public:
    // Only one of the two layouts is created; report() and open() branch on which pointer is set.
    // The fixed clock keeps the issue time printed in the page footer the same on every run.
    Relatorio(Formato formato, Modulo &modulo) : m_formato(formato)
    {
        if (formato == Formato::Sintetico)
            m_sintetico = std::make_unique<RelatorioSinteticoLayout>(m_queries, modulo.services());
        else
            m_analitico = std::make_unique<RelatorioAnaliticoLayout>(m_queries, modulo.services());
        report().setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(17, 45)); });
    }

    // The report object of whichever layout this Relatorio built.
    Report &report() { return m_sintetico ? m_sintetico->ppReport2() : m_analitico->ppReport3(); }
    RelatorioQueries &queries() { return m_queries; }

    // Hands the chosen situations to the layout, and for the analytic layout also the whole
    // request, before opening that format's statements.
    void open(const RelatorioRequest &r)
    {
        if (m_sintetico) {
            m_sintetico->setSituacoes(r.aguardando, r.parcial, r.integral);
            m_queries.openSintetico(r);
        } else {
            m_analitico->setSituacoes(r.aguardando, r.parcial, r.integral);
            m_analitico->setRequest(r);
            m_queries.openAnalitico(r);
        }
    }

    // Opens the statements and lays the report out into a Document. It writes report.pdf in this
    // object's temporary directory, overwriting any earlier run, and returns the words pdftotext
    // finds in it.
    std::vector<PdfPage> pdf(const RelatorioRequest &r)
    {
        open(r);
        Document document(report());
        const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
        norva::reporting::writePdf(document, path);
        return norva::report::testing::readPdfWords(path);
    }

private:
    Formato m_formato;
    // Lives as long as the Relatorio, so the PDF of the last run stays readable until then.
    QTemporaryDir m_dir;
    RelatorioQueries m_queries;
    std::unique_ptr<RelatorioSinteticoLayout> m_sintetico;
    std::unique_ptr<RelatorioAnaliticoLayout> m_analitico;
};

// A request for one day; every other field keeps its default.
RelatorioRequest march10()
{
    RelatorioRequest r;
    r.dataInicial = QDate(2026, 3, 10);
    r.dataFinal = QDate(2026, 3, 10);
    return r;
}

// Page header height, and the top of the first band under it, per format (mm from the paper's
// top edge).
double headerBottom(Formato f)
{
    // Example: synthetic 6.35 + 37.8 = 44.15 mm, analytic 6.35 + 38.9 = 45.25 mm.
    return Margin + (f == Formato::Sintetico ? 37.8 : 38.9);
}

enum class Edge { Left, Right, Centre };

// Expects `phrase` on `page` with its left, right or centre at `x` and its top at `top` (mm
// from the paper's edges), within the tolerance.
void expectAt(const PdfPage &page, const QString &phrase, Edge edge, double x, double top)
{
    SCOPED_TRACE(phrase.toStdString());
    const std::vector<PdfPhrase> all = page.findAll(phrase);
    ASSERT_FALSE(all.empty()) << page.texts().join(QLatin1Char(' ')).toStdString();
    // Of the places where the phrase prints, the one nearest to where it should be.
    const auto distance = [&](const PdfPhrase &p) {
        const double px = edge == Edge::Left ? p.left
                : edge == Edge::Right        ? p.right
                                             : (p.left + p.right) / 2;
        return std::abs(px - x) + std::abs(p.top - top);
    };
    const PdfPhrase &p =
            *std::min_element(all.begin(), all.end(), [&](const auto &a, const auto &b) {
                return distance(a) < distance(b);
            });
    // Recomputes the chosen edge for the selected phrase so the two checks report x and top
    // separately.
    const double px = edge == Edge::Left ? p.left
            : edge == Edge::Right        ? p.right
                                         : (p.left + p.right) / 2;
    EXPECT_NEAR(px, x, Tolerance);
    EXPECT_NEAR(p.top, top, Tolerance);
}

// "1.234,56" or "(1,500000)" as a number.
double numeroBr(QString text)
{
    const bool parenthesised = text.startsWith(QLatin1Char('('));
    text.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        throw std::runtime_error("not a number: " + text.toStdString());
    return parenthesised ? -v : v;
}

// The database of most cases: on 10/03/2026 two orders of company 1 and one of company 2.
void tresOrdens(ReportDatabase &db)
{
    db.order({ .numero = 1,
               .empresa = 1,
               .fornecedor = 10,
               .total = 1000,
               .frete = 12.5,
               .desconto = 10,
               .acrescimos = 5 });
    db.item(2026, 1,
            { .material = 1000, .quantidade = 2, .recebida = 0, .unitario = 100, .ipi = 10 });
    db.item(2026, 1, { .material = 1001, .quantidade = 8, .recebida = 0, .unitario = 50 });
    db.order({ .numero = 2, .empresa = 1, .fornecedor = 20, .total = 200 });
    db.item(2026, 2, { .material = 1000, .quantidade = 4, .recebida = 4, .unitario = 50 });
    db.order({ .numero = 3, .empresa = 2, .fornecedor = 10, .total = 34.56 });
    db.item(2026, 3, { .material = 1001, .quantidade = 1, .recebida = 0, .unitario = 34.56 });
}

// --- Page header -----------------------------------------------------------------------------

struct LinhaFiltro
{
    const char *name; // component name
    double left, top; // mm in the page header
};

struct CabecalhoGeometria
{
    LinhaFiltro fornecedor, material, comprador, familia, empresa;
};

// Each value's left edge and top in mm, left from the margin and top from the page header's top.
// `name` is the text element that holds the whole line.
CabecalhoGeometria cabecalho(Formato f)
{
    if (f == Formato::Sintetico)
        return { { "ppLabel6", 20.9, 28.8 },
                 { "ppLabel10", 117.5, 25.1 },
                 { "ppLabel14", 117.5, 28.8 },
                 { "ppLabel18", 117.5, 21.4 },
                 { "ppEmpresa", 20.9, 21.4 } };
    return { { "ppLabel4", 20.9, 29.6 },
             { "ppLabel8", 117.2, 26.2 },
             { "ppLabel11", 117.2, 29.6 },
             { "ppLabel16", 117.2, 22.8 },
             { "ppEmpresa2", 20.9, 22.8 } };
}

// For each format, and with no filters and with every filter, each of the five filter values must
// print at its place, appear on its line, and be the text of its named element.
TEST(RelatorioLayouts, PageHeaderPrintsTheFilterLinesOfTheForm)
{
    ReportDatabase db;
    tresOrdens(db);
    FiltrosCabecalho todos;
    todos.empresa = QStringLiteral("0 - <Todas>");
    FiltrosCabecalho cada;
    cada.fornecedor = 10;
    cada.nomeFornecedor = QStringLiteral("Fornecedor Dez");
    cada.material = 1000;
    cada.nomeMaterial = QStringLiteral("Parafuso");
    cada.comprador = QStringLiteral("ana");
    cada.nomeComprador = QStringLiteral("Ana Souza");
    cada.familia = 100;
    cada.nomeFamilia = QStringLiteral("Família Cem");
    cada.empresa = QStringLiteral("1 - Empresa Um");
    const struct
    {
        const char *name;
        FiltrosCabecalho filtros;
        QString fornecedor, material, comprador, familia, empresa;
    } cases[] = {
        { "no filter", todos, "0 - <Todos>", "0 - <Todos>", "0 - <Todos>", "0 - <Todas>",
          "0 - <Todas>" },
        { "every filter", cada, "10 - Fornecedor Dez", "1000 - Parafuso", "ana - Ana Souza",
          "100 - Família Cem", "1 - Empresa Um" },
    };
    for (Formato formato : { Formato::Sintetico, Formato::Analitico }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(nome(formato)) + ", " + c.name);
            Modulo modulo;
            modulo.filtros = c.filtros;
            Relatorio relatorio(formato, modulo);
            // One day of three orders must fit on one page.
            const std::vector<PdfPage> pages = relatorio.pdf(march10());
            ASSERT_EQ(pages.size(), 1u);
            const CabecalhoGeometria g = cabecalho(formato);
            // Pairs of references into `g` and `c`, which both outlive this loop body.
            const std::pair<const LinhaFiltro &, const QString &> linhas[] = {
                { g.fornecedor, c.fornecedor },
                { g.material, c.material },
                { g.comprador, c.comprador },
                { g.familia, c.familia },
                { g.empresa, c.empresa }
            };
            for (const auto &[linha, texto] : linhas) {
                SCOPED_TRACE(linha.name);
                // Default tolerance of 0.3 mm around the label's top.
                const PdfPhrase printed = pages[0].lineAt(Margin + linha.top);
                // The line is the phrase that starts at the label's left edge.
                expectAt(pages[0], texto, Edge::Left, Margin + linha.left, Margin + linha.top);
                // The check is contains rather than equality, because the line also carries its
                // label and the other filter printed beside it.
                EXPECT_TRUE(printed.text.contains(texto)) << printed.text.toStdString();
                EXPECT_EQ(
                        relatorio.report().find<norva::reporting::TextElement>(linha.name)->text(),
                        texto);
            }
        }
    }
}

// --- Every band and element at its place -----------------------------------------------------

struct Lugar
{
    QString text;
    Edge edge;
    double x; // mm from the left margin: the left edge, the right edge or the centre
    double top; // mm from the paper's top edge
};

// One order on one page, both formats. Every listed text must print at its place, from the title
// to the page footer.
TEST(RelatorioLayouts, ElementsPrintAtTheirPlaces)
{
    ReportDatabase db;
    // The subtotal and total lines print the order total 1234.56, while the analytic item line
    // prints 2 x 100 + 10 % IPI = 220,00.
    db.order({ .numero = 1, .total = 1234.56, .frete = 12.5, .desconto = 10, .acrescimos = 5 });
    db.item(2026, 1,
            { .material = 1000, .quantidade = 2, .recebida = 1, .unitario = 100, .ipi = 10 });
    // Page footer tops: 297 - 6.35 - 4.8 = 285.85 mm for the synthetic layout and 285.65 mm for
    // the analytic one.
    const double pageFooter2 = PageHeight - Margin - 4.8;
    const double pageFooter3 = PageHeight - Margin - 5.0;
    // Synthetic bands from the top: page header, date header, detail, date footer, summary.
    const double h2 = Margin, g4 = h2 + 37.8, d2 = g4 + 11.9, f4 = d2 + 3.7, s2 = f4 + 5.0;
    // Analytic: page header, date, supplier and order headers, detail, order and date footers,
    // summary.
    const double h3 = Margin, g5 = h3 + 38.9, g6 = g5 + 6.1, g7 = g6 + 5.8, d3 = g7 + 14.8,
                 f7 = d3 + 3.7, f5 = f7 + 16.4, s3 = f5 + 10.3;
    // For Edge::Right, x is written as the element's left plus its width. Example: the title's
    // right edge is 68.5 + 128.5 = 197.0 mm from the margin, which is 203.35 mm on paper.
    const std::vector<Lugar> sintetico = {
        { "Ordens de Compra por Previsão de Entrega (Sintético)", Edge::Right, 68.5 + 128.5,
          h2 + 12.7 },
        { "Empresa:", Edge::Right, 7.5 + 12.1, h2 + 21.4 },
        { "Família:", Edge::Right, 106.1 + 10.1, h2 + 21.4 },
        { "Período:", Edge::Right, 8.9 + 10.7, h2 + 25.1 },
        { "10/03/2026", Edge::Left, 20.9, h2 + 25.1 },
        { "a", Edge::Left, 38.6 + Space8, h2 + 25.1 },
        { "10/03/2026", Edge::Left, 42.6, h2 + 25.1 },
        { "Material:", Edge::Right, 105.3 + 10.9, h2 + 25.1 },
        { "Fornecedor:", Edge::Right, 4.3 + 15.2, h2 + 28.8 },
        { "Comprador:", Edge::Right, 101.3 + 14.9, h2 + 28.8 },
        { "Situação:", Edge::Right, 7.7 + 11.9, h2 + 32.5 },
        { "Aguardando Recebimento", Edge::Left, 25.7, h2 + 32.8 },
        { "Recebimento Parcial", Edge::Left, 65.9, h2 + 32.8 },
        { "Recebimento Integral", Edge::Left, 100.5, h2 + 32.8 },
        { "Previsão Entrega:", Edge::Left, 0.0, g4 + 1.1 },
        { "10/03/2026", Edge::Left, 31.8, g4 + 1.1 },
        { "Emp", Edge::Right, 0.5 + 7.9, g4 + 7.1 },
        { "Ordem Compra", Edge::Right, 15.6 + 19.1, g4 + 7.1 },
        { "Fornecedor", Edge::Right, 40.7 + 14.8, g4 + 7.1 },
        { "Razão Social", Edge::Left, 63.2, g4 + 7.1 },
        { "Valor Total", Edge::Right, 181.5 + 13.8, g4 + 7.1 },
        { "1", Edge::Right, 0.5 + 7.9, d2 },
        { "2026/1", Edge::Right, 12.7 + 22.0, d2 },
        { "10", Edge::Right, 40.2 + 15.3, d2 },
        { "Fornecedor Dez", Edge::Left, 63.2, d2 },
        { "1.234,56", Edge::Right, 171.7 + 23.5, d2 },
        { "SubTotal", Edge::Right, 12.7, f4 + 0.8 },
        { "1.234,56", Edge::Right, 170.4 + 24.9, f4 + 0.8 },
        { "Total Geral", Edge::Right, 15.6, s2 + 0.8 },
        { "1.234,56", Edge::Right, 170.4 + 24.9, s2 + 0.8 },
        { "QUIRVANT Software", Edge::Left, 0.0, pageFooter2 + 0.8 },
        { "Usuário:", Edge::Left, 52.7, pageFooter2 + 0.8 },
        { "COMPRAS01", Edge::Left, 64.0, pageFooter2 + 0.8 },
        { "Emissão:", Edge::Left, 112.2, pageFooter2 + 0.8 },
        { "09/03/2026 17:45", Edge::Left, 124.6, pageFooter2 + 0.8 },
        { "Página:", Edge::Left, 184.7, pageFooter2 + 0.8 },
        { "1", Edge::Left, 195.3, pageFooter2 + 0.8 },
    };
    // For Edge::Centre, x is the left plus half the width. Example: "2026/1" centres at 67.7 +
    // 11.0 = 78.7 mm from the margin.
    const std::vector<Lugar> analitico = {
        { "Ordens de Compra por Previsão de Entrega (Analítico)", Edge::Right, 69.6 + 128.4,
          h3 + 12.7 },
        { "Empresa:", Edge::Right, 7.5 + 12.1, h3 + 22.8 },
        { "Família:", Edge::Right, 105.8 + 10.1, h3 + 22.8 },
        { "Período:", Edge::Right, 8.9 + 10.7, h3 + 26.2 },
        { "10/03/2026", Edge::Left, 20.9, h3 + 26.2 },
        { "a", Edge::Left, 38.6 + Space8, h3 + 26.2 },
        { "10/03/2026", Edge::Left, 43.1, h3 + 26.2 },
        { "Material:", Edge::Right, 105.0 + 10.9, h3 + 26.2 },
        { "Fornecedor:", Edge::Right, 4.3 + 15.2, h3 + 29.6 },
        { "Comprador:", Edge::Right, 101.0 + 14.9, h3 + 29.6 },
        { "Situação:", Edge::Right, 7.7 + 11.9, h3 + 33.1 },
        { "Aguardando Recebimento", Edge::Left, 25.7, h3 + 33.1 },
        { "Recebimento Parcial", Edge::Left, 65.9, h3 + 33.1 },
        { "Recebimento Integral", Edge::Left, 100.3, h3 + 33.1 },
        { "Previsão Entrega:", Edge::Left, 0.0, g5 + 0.8 },
        { "10/03/2026", Edge::Left, 31.8, g5 + 0.8 },
        { "Fornecedor:", Edge::Left, 0.0, g6 + 1.3 },
        { "10", Edge::Centre, 16.9 + 11.6 / 2, g6 + 1.3 },
        { "-", Edge::Left, 29.4 + Space8, g6 + 1.3 },
        { "Fornecedor Dez", Edge::Left, 33.1, g6 + 1.3 },
        { "Telefone:", Edge::Left, 145.8, g6 + 1.3 },
        { "(11) 1234-5678", Edge::Left, 158.8, g6 + 1.3 },
        { "Empresa:", Edge::Left, 0.0, g7 + 1.1 },
        { "1", Edge::Left, 12.7, g7 + 1.1 },
        { "Ordem Compra:", Edge::Left, 46.6, g7 + 0.8 },
        { "2026/1", Edge::Centre, 67.7 + 22.0 / 2, g7 + 0.8 },
        { "Emissão:", Edge::Left, 110.6, g7 + 1.1 },
        { "05/01/2026", Edge::Left, 123.0, g7 + 1.1 },
        { "Quantidade", Edge::Centre, 88.6 + 39.2 / 2, g7 + 6.3 },
        { "Material", Edge::Right, 3.4 + 11.6, g7 + 10.6 },
        { "Nome", Edge::Left, 16.9, g7 + 10.6 },
        { "Comprada", Edge::Right, 88.4 + 16.7, g7 + 10.6 },
        { "Recebida", Edge::Right, 110.6 + 17.5, g7 + 10.6 },
        { "Valor IPI", Edge::Right, 133.1 + 12.7, g7 + 10.6 },
        { "Valor Unitário", Edge::Right, 149.8 + 19.6, g7 + 10.6 },
        { "Valor Total", Edge::Right, 181.0 + 15.6, g7 + 10.6 },
        { "1000", Edge::Right, 15.1, d3 },
        { "Parafuso", Edge::Left, 16.9, d3 },
        { "2,00", Edge::Right, 89.7 + 15.3, d3 },
        { "1,00", Edge::Right, 108.0 + 20.1, d3 },
        { "20,00", Edge::Right, 130.4 + 15.3, d3 },
        { "100,000000", Edge::Right, 148.4 + 20.9, d3 },
        { "220,00", Edge::Right, 175.7 + 20.9, d3 },
        { "Frete:", Edge::Left, 160.9, f7 + 1.1 },
        { "12,50", Edge::Right, 175.7 + 20.9, f7 + 1.1 },
        { "Desconto:", Edge::Left, 155.0, f7 + 4.8 },
        { "22,00", Edge::Right, 175.7 + 20.9, f7 + 4.8 },
        { "Acréscimo:", Edge::Left, 153.5, f7 + 8.5 },
        { "11,00", Edge::Right, 175.7 + 20.9, f7 + 8.5 },
        { "1.234,56", Edge::Right, 175.7 + 20.9, f7 + 13.0 },
        { "SubTotal", Edge::Left, 1.6, f5 + 0.8 },
        { "1.234,56", Edge::Right, 175.7 + 20.9, f5 + 0.8 },
        { "Total Geral", Edge::Left, 1.6, s3 + 1.1 },
        { "1.234,56", Edge::Right, 179.4 + 17.2, s3 + 1.1 },
        { "QUIRVANT Software", Edge::Left, 0.0, pageFooter3 + 0.8 },
        { "Usuário:", Edge::Left, 52.7, pageFooter3 + 0.8 },
        { "COMPRAS01", Edge::Left, 63.8, pageFooter3 + 0.8 },
        { "Emissão:", Edge::Left, 112.2, pageFooter3 + 0.8 },
        { "09/03/2026 17:45", Edge::Left, 124.6, pageFooter3 + 0.8 },
        { "Página:", Edge::Left, 184.2, pageFooter3 + 0.8 },
        { "1", Edge::Left, 194.5, pageFooter3 + 0.8 },
    };
    // Each format gets a fresh Modulo and Relatorio, and its single page must be A4, 210 x 297 mm.
    for (Formato formato : { Formato::Sintetico, Formato::Analitico }) {
        SCOPED_TRACE(nome(formato));
        Modulo modulo;
        Relatorio relatorio(formato, modulo);
        const std::vector<PdfPage> pages = relatorio.pdf(march10());
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NEAR(pages[0].width, 210.0, 0.1);
        EXPECT_NEAR(pages[0].height, 297.0, 0.1);
        // Only x needs the margin added; the tops in the tables are already from the paper's top
        // edge.
        for (const Lugar &l : formato == Formato::Sintetico ? sintetico : analitico)
            expectAt(pages[0], l.text, l.edge, Margin + l.x, l.top);
    }
}

// --- Pages and groups ------------------------------------------------------------------------

TEST(RelatorioLayouts, DateHeaderRepeatsAtTheTopOfANewPage)
{
    // Enough rows of one delivery date to overflow the first page in both formats.
    ReportDatabase db;
    // One delivery date: 90 orders (the synthetic lines), the first with 90 items of which the
    // analytic report, filtered by material 1001, lists the 89 of that material.
    for (int numero = 1; numero <= 90; ++numero) {
        // Each order gets one item with default values; order 1 receives 89 more below.
        db.order({ .numero = numero, .total = 10 });
        db.item(2026, numero, {});
    }
    for (int i = 1; i < 90; ++i)
        db.item(2026, 1, { .material = 1001 });
    for (Formato formato : { Formato::Sintetico, Formato::Analitico }) {
        SCOPED_TRACE(nome(formato));
        Modulo modulo;
        modulo.filtros.empresa = QStringLiteral("0 - <Todas>");
        Relatorio relatorio(formato, modulo);
        RelatorioRequest r = march10();
        if (formato == Formato::Analitico)
            r.codigoMaterial = 1001;
        const std::vector<PdfPage> pages = relatorio.pdf(r);
        // At least two pages; only the second is checked.
        ASSERT_GE(pages.size(), 2u);
        const PdfPage &second = pages[1];
        // The new page's first band is the date header, directly under the page header. Its text
        // sits 1.1 or 0.8 mm down, the same offsets as g4 + 1.1 and g5 + 0.8 in the placement
        // test.
        const double top = headerBottom(formato) + (formato == Formato::Sintetico ? 1.1 : 0.8);
        expectAt(second, QStringLiteral("Previsão Entrega:"), Edge::Left, Margin, top);
        expectAt(second, QStringLiteral("10/03/2026"), Edge::Left, Margin + 31.8, top);
        // The page header and its filter lines print on the new page too.
        expectAt(second, QStringLiteral("0 - <Todas>"), Edge::Left, Margin + 20.9,
                 Margin + cabecalho(formato).empresa.top);
        // find matches "Página:" and "2" as two neighbouring words on one line.
        EXPECT_TRUE(second.find(QStringLiteral("Página: 2")).has_value());
        if (formato == Formato::Sintetico) {
            // The column titles belong to the date header; the lines go on right below them.
            expectAt(second, QStringLiteral("Razão Social"), Edge::Left, Margin + 63.2,
                     headerBottom(formato) + 7.1);
            // 11.9 mm is the synthetic date header's height. Its first detail line starts with
            // company 1 and an order number beginning "2026/".
            EXPECT_TRUE(second.lineAt(headerBottom(formato) + 11.9)
                                .text.startsWith(QStringLiteral("1 2026/")));
        } else {
            // The supplier and order headers print only where their groups start: the item lines
            // go on right below the date header.
            EXPECT_FALSE(second.find(QStringLiteral("Telefone:")).has_value());
            EXPECT_FALSE(second.find(QStringLiteral("Ordem Compra:")).has_value());
            // 6.1 mm is the analytic date header's height, so an item line of material 1001 must
            // follow immediately.
            EXPECT_EQ(second.lineAt(headerBottom(formato) + 6.1).text,
                      QStringLiteral("1001 Porca 5,00 0,00 0,00 10,000000 50,00"));
            // The order footer of order 1 is still expected on this second page.
            EXPECT_TRUE(second.find(QStringLiteral("Frete:")).has_value());
        }
    }
}

// --- Totals ----------------------------------------------------------------------------------

// The values printed right of "SubTotal" and of "Total Geral", in page order, with the text of
// the delivery date whose group each subtotal closes.
struct Impressos
{
    QList<QPair<QString, double>> subtotais;
    std::optional<double> totalGeral;
};

// Walks each page's date, subtotal and total-line markers from top to bottom. `data` persists
// across pages, so a subtotal on a later page still belongs to the last date header seen.
Impressos totaisImpressos(const std::vector<PdfPage> &pages)
{
    Impressos out;
    QString data;
    for (const PdfPage &page : pages) {
        struct Marca
        {
            double top;
            QString kind;
            PdfPhrase where;
        };
        std::vector<Marca> marcas;
        for (const PdfPhrase &p : page.findAll(QStringLiteral("Previsão Entrega:")))
            marcas.push_back({ p.top, QStringLiteral("data"), p });
        for (const PdfPhrase &p : page.findAll(QStringLiteral("SubTotal")))
            marcas.push_back({ p.top, QStringLiteral("subtotal"), p });
        for (const PdfPhrase &p : page.findAll(QStringLiteral("Total Geral")))
            marcas.push_back({ p.top, QStringLiteral("geral"), p });
        std::sort(marcas.begin(), marcas.end(),
                  [](const Marca &a, const Marca &b) { return a.top < b.top; });
        for (const Marca &m : marcas) {
            // lineAt collects the whole line left to right, so the amount at its right end is the
            // last word. For "Previsão Entrega: 10/03/2026" the date is the third word.
            const QStringList words = page.lineAt(m.top).text.split(QLatin1Char(' '));
            if (m.kind == QStringLiteral("data"))
                data = words.at(2);
            else if (m.kind == QStringLiteral("subtotal"))
                out.subtotais.append({ data, numeroBr(words.last()) });
            else
                out.totalGeral = numeroBr(words.last());
        }
    }
    return out;
}

// Two days in one request. The first day's subtotal must be 1234.56 from tresOrdens, the second
// 100 + 50 = 150, and the grand total 1384.56.
TEST(RelatorioLayouts, SubtotalsAndGrandTotalAreThoseOfTheListedOrders)
{
    ReportDatabase db;
    tresOrdens(db);
    // The next day: two orders that two branches produce (full receipt and awaiting; partial
    // receipt and awaiting), each printed once and counted once.
    db.order({ .numero = 4, .previsao = QStringLiteral("2026-03-11 00:00:00"), .total = 100 });
    db.item(2026, 4, { .quantidade = 0 });
    db.order({ .numero = 5, .previsao = QStringLiteral("2026-03-11 00:00:00"), .total = 50 });
    db.item(2026, 5, { .quantidade = 0 });
    db.item(2026, 5, { .quantidade = 4 });
    RelatorioRequest r = march10();
    r.dataFinal = QDate(2026, 3, 11);
    for (Formato formato : { Formato::Sintetico, Formato::Analitico }) {
        SCOPED_TRACE(nome(formato));
        Modulo modulo;
        Relatorio relatorio(formato, modulo);
        const std::vector<PdfPage> pages = relatorio.pdf(r);
        const Impressos impressos = totaisImpressos(pages);
        const QList<QPair<QString, double>> expected = { { "10/03/2026", 1234.56 },
                                                         { "11/03/2026", 150 } };
        // Exact comparison works because numeroBr parses the same decimal text that the literals
        // spell.
        EXPECT_EQ(impressos.subtotais, expected);
        EXPECT_EQ(impressos.totalGeral, 1384.56);
        EXPECT_TRUE(pages.back().find(QStringLiteral("1.384,56")).has_value());
        // Counts occurrences of a phrase over all pages.
        const auto printedTimes = [&pages](const QString &phrase) {
            std::size_t n = 0;
            for (const PdfPage &page : pages)
                n += page.findAll(phrase).size();
            return n;
        };
        // One line per order in the synthetic report, one per item in the analytic one (the
        // material 1000, "Parafuso", of orders 1, 2 and 4 and of both items of order 5).
        if (formato == Formato::Sintetico) {
            EXPECT_EQ(printedTimes(QStringLiteral("2026/4")), 1u);
            EXPECT_EQ(printedTimes(QStringLiteral("2026/5")), 1u);
        } else {
            EXPECT_EQ(printedTimes(QStringLiteral("Parafuso")), 5u);
        }
    }
}

// Over generated data (every company the user may see, deliveries at a time of day among
// them): each printed subtotal is the sum of the totals of the distinct orders listed under its
// delivery date, and the grand total their sum, in both layouts.
TEST(RelatorioLayouts, TotalsMatchTheListedOrdersOnGeneratedData)
{
    // A generated database spanning 20 days either side of the reference date. The expected totals
    // are computed from the report's own rows, then compared with what the PDF prints.
    QTemporaryDir dir;
    norva::erpdb::DemoOptions options;
    options.seed = 11;
    options.items = 400;
    options.referenceDate = QDate(2026, 6, 15);
    const auto summary =
            norva::erpdb::createDemoDatabase(dir.filePath(QStringLiteral("erp.db")), options);
    const QStringList settings = norva::db::readSettings(summary.settingsPath);
    // Connection parameters are built as "NAME=value" from the settings file the generator wrote.
    norva::db::Database database(QStringLiteral("Data_Base"));
    QStringList params;
    for (const char *name : { "SERVER NAME", "USER NAME", "PASSWORD" })
        params << QString::fromLatin1(name) + QLatin1Char('=')
                        + norva::db::settingValue(settings, QString::fromLatin1(name));
    database.setParams(params);

    RelatorioRequest r;
    r.dataInicial = options.referenceDate.addDays(-20);
    r.dataFinal = options.referenceDate.addDays(20);
    for (Formato formato : { Formato::Sintetico, Formato::Analitico }) {
        SCOPED_TRACE(nome(formato));
        Modulo modulo;
        Relatorio relatorio(formato, modulo);
        // Expected: per delivery date (as the rows hold it, in their order), the distinct orders.
        QList<QPair<QString, double>> expected;
        double grand = 0;
        {
            // Reads the same rows the layout will get. pdf() reopens the statements later for the
            // actual generation.
            relatorio.open(r);
            norva::db::Query &q = formato == Formato::Sintetico
                    ? relatorio.queries().Q_RelatorioSintetico
                    : relatorio.queries().Q_RelatorioAnalitico;
            // Synthetic rows are summed as they come. Analytic rows repeat the order value on each
            // item, so the map keeps one value per order number: two items of one order at 300
            // count 300 once.
            const QString valor = formato == Formato::Sintetico
                    ? QStringLiteral("VALOR_TOTAL")
                    : QStringLiteral("VALOR_ORDEM_COMPRA");
            QDateTime previsao;
            QMap<QString, double> orders; // analytic: one entry per order of the date
            double sum = 0; // synthetic: every row of the date
            // Closes one delivery date: records its text and total and adds the total to the grand
            // total.
            const auto close = [&] {
                double total = sum;
                if (formato == Formato::Analitico) {
                    total = 0;
                    for (double v : orders)
                        total += v;
                }
                expected.append({ previsao.toString(QStringLiteral("dd/MM/yyyy")), total });
                grand += total;
            };
            for (; !q.eof(); q.next()) {
                const QDateTime d = q.value(QStringLiteral("PREVISAO_ENTREGA")).asDateTime();
                // A change of date closes the previous group. The first row closes nothing,
                // because `previsao` is still invalid then.
                if (d != previsao && previsao.isValid()) {
                    close();
                    orders.clear();
                    sum = 0;
                }
                previsao = d;
                orders[q.value(QStringLiteral("NUMERO_ORDEM_COMPRA")).asText()] =
                        q.value(valor).asFloat();
                sum += q.value(valor).asFloat();
            }
            // At least one row is required, or there would be no group to close.
            ASSERT_TRUE(previsao.isValid());
            close();
        }
        // Three or more dates, so subtotals across several groups are exercised.
        ASSERT_GE(expected.size(), 3);
        const Impressos impressos = totaisImpressos(relatorio.pdf(r));
        ASSERT_EQ(impressos.subtotais.size(), expected.size());
        double printedSum = 0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].first.toStdString());
            EXPECT_EQ(impressos.subtotais[i].first, expected[i].first);
            // Half a cent, since printed amounts are rounded to cents.
            EXPECT_NEAR(impressos.subtotais[i].second, expected[i].second, 0.005);
            printedSum += impressos.subtotais[i].second;
        }
        ASSERT_TRUE(impressos.totalGeral.has_value());
        EXPECT_NEAR(*impressos.totalGeral, grand, 0.005);
        // The grand total must also equal the sum of the subtotals actually printed.
        EXPECT_NEAR(*impressos.totalGeral, printedSum, 0.005);
    }
}

// A failing totals statement is not caught by the layout: it ends the generation and reaches
// whoever asked for the pages.
TEST(RelatorioLayouts, AFailingTotalsStatementEndsTheGeneration)
{
    ReportDatabase db;
    tresOrdens(db);
    const struct
    {
        const char *name;
        // A pointer to member chooses which totals statement the case breaks.
        norva::db::Query RelatorioQueries::*query;
    } cases[] = { { "date subtotal", &RelatorioQueries::Q_TotalPrevisao },
                  { "grand total", &RelatorioQueries::Q_TotalGeral } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Modulo modulo;
        // The chosen statement's text is replaced, and the test expects running it to raise a
        // DatabaseError.
        Relatorio relatorio(Formato::Analitico, modulo);
        (relatorio.queries().*c.query)
                .setText(QStringLiteral(
                        "SELECT :PREVISAO_ENTREGA TOTAL FROM NORVA.TABELA_INEXISTENTE"));
        relatorio.open(march10());
        Document document(relatorio.report());
        try {
            // pageCount runs the generation; reaching the next line means nothing was thrown.
            document.pageCount();
            ADD_FAILURE() << "the generation went on";
        } catch (const norva::db::DatabaseError &e) {
            EXPECT_NE(std::string(e.what()).find("ORA-00942"), std::string::npos) << e.what();
        }
    }
}

TEST(RelatorioLayouts, NegativeValuesPrintWithASignOrInParentheses)
{
    ReportDatabase db;
    // A negative order total, freight and unit price on one item.
    db.order({ .numero = 1, .total = -1234.56, .frete = -3 });
    db.item(2026, 1, { .material = 1000, .quantidade = 1, .unitario = -1.5 });
    const struct
    {
        Formato formato;
        std::vector<Lugar> values;
    } cases[] = {
        { Formato::Sintetico,
          { { "-1.234,56", Edge::Right, 171.7 + 23.5, headerBottom(Formato::Sintetico) + 11.9 } } },
        { Formato::Analitico,
          { { "(1,500000)", Edge::Right, 148.4 + 20.9,
              headerBottom(Formato::Analitico) + 6.1 + 5.8 + 14.8 },
            { "-1,50", Edge::Right, 175.7 + 20.9,
              headerBottom(Formato::Analitico) + 6.1 + 5.8 + 14.8 },
            { "-3,00", Edge::Right, 175.7 + 20.9,
              headerBottom(Formato::Analitico) + 6.1 + 5.8 + 14.8 + 3.7 + 1.1 },
            { "-1.234,56", Edge::Right, 175.7 + 20.9,
              headerBottom(Formato::Analitico) + 6.1 + 5.8 + 14.8 + 3.7 + 13.0 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(nome(c.formato));
        Modulo modulo;
        Relatorio relatorio(c.formato, modulo);
        const std::vector<PdfPage> pages = relatorio.pdf(march10());
        ASSERT_EQ(pages.size(), 1u);
        for (const Lugar &l : c.values)
            expectAt(pages[0], l.text, l.edge, Margin + l.x, l.top);
        // Subtotal and grand total of the one order.
        EXPECT_EQ(totaisImpressos(pages).totalGeral, -1234.56);
    }
}

// A supplier name longer than its column must stop near the column's right edge, both in the
// detail and in the supplier filter line.
TEST(RelatorioLayouts, LongTextsAreCutAtTheRightEdgeOfTheirBox)
{
    ReportDatabase db;
    const QString longo =
            QStringLiteral("COMPANHIA BRASILEIRA DE DISTRIBUICAO DE MATERIAIS ELETRICOS FIM");
    // Inserts supplier 30 with the long name and a NULL phone, for the order below to use.
    db.exec(QStringLiteral(
                    "INSERT INTO \"NORVA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, RAZAO_SOCIAL, FONE)"
                    " VALUES (30, '%1', NULL)")
                    .arg(longo)
                    .toUtf8()
                    .constData());
    db.order({ .numero = 1, .fornecedor = 30 });
    db.item(2026, 1, {});
    const struct
    {
        Formato formato;
        double left, width, top; // the supplier name's box: mm from the margin, top from the paper
    } cases[] = {
        { Formato::Sintetico, 63.2, 99.1, headerBottom(Formato::Sintetico) + 11.9 },
        { Formato::Analitico, 33.1, 92.9, headerBottom(Formato::Analitico) + 6.1 + 1.3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(nome(c.formato));
        Modulo modulo;
        // The filter line of the supplier, too long for its 77.3 mm box.
        modulo.filtros.fornecedor = 30;
        modulo.filtros.nomeFornecedor = longo;
        Relatorio relatorio(c.formato, modulo);
        const std::vector<PdfPage> pages = relatorio.pdf(march10());
        ASSERT_EQ(pages.size(), 1u);
        const auto start = pages[0].find(QStringLiteral("COMPANHIA BRASILEIRA"));
        ASSERT_TRUE(start.has_value());
        // The line at the name's band top, in left-to-right order.
        const PdfPhrase name = pages[0].lineAt(c.top);
        EXPECT_TRUE(name.text.contains(QStringLiteral("COMPANHIA BRASILEIRA DE")))
                << name.text.toStdString();
        EXPECT_FALSE(name.text.contains(QStringLiteral("FIM"))) << name.text.toStdString();
        // Only the character that straddles the edge may print beyond it (clipped on paper).
        double right = 0;
        for (const auto &w : pages[0].words)
            if (std::abs(w.top - c.top) < Tolerance && w.left < Margin + c.left + c.width)
                right = std::max(right, w.right);
        EXPECT_LE(right, Margin + c.left + c.width + 2.5);
        EXPECT_GT(right, Margin + c.left + c.width - 3.0);

        // The filter line shows the long name too and must also be cut before "FIM".
        const double filtroTop = Margin + cabecalho(c.formato).fornecedor.top;
        const PdfPhrase filtro = pages[0].lineAt(filtroTop);
        EXPECT_TRUE(filtro.text.contains(QStringLiteral("30 - COMPANHIA")))
                << filtro.text.toStdString();
        EXPECT_FALSE(filtro.text.contains(QStringLiteral("FIM"))) << filtro.text.toStdString();
    }
}

// With no rows, both formats must give one page with no words, and neither totals statement is
// ever opened.
TEST(RelatorioLayouts, EmptyResultGivesOneBlankPageWithoutTotals)
{
    ReportDatabase db;
    for (Formato formato : { Formato::Sintetico, Formato::Analitico }) {
        SCOPED_TRACE(nome(formato));
        Modulo modulo;
        Relatorio relatorio(formato, modulo);
        const std::vector<PdfPage> pages = relatorio.pdf(march10());
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(pages[0].words.empty())
                << pages[0].texts().join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(relatorio.queries().Q_TotalGeral.isOpen());
        EXPECT_FALSE(relatorio.queries().Q_TotalPrevisao.isOpen());
        Document document(relatorio.report());
        EXPECT_EQ(document.pageCount(), 1);
        EXPECT_TRUE(document.page(0).isBlank());
    }
}

// --- Through the page cache ------------------------------------------------------------------

// The images and the check boxes' rectangles and tick lines of a page.
struct Desenho
{
    std::vector<norva::reporting::Box> images;
    std::vector<norva::reporting::Box> boxes;
    std::vector<norva::reporting::LineItem> lines;
};

// Sorts the page's display items by kind, keeping their order; other kinds are ignored. The check
// box test indexes the rectangles by this order.
Desenho desenho(const norva::reporting::Page &page)
{
    Desenho d;
    page.forEach([&](const norva::reporting::DisplayItem &item) {
        if (const auto *image = std::get_if<norva::reporting::ImageItem>(&item))
            d.images.push_back(image->box);
        else if (const auto *rect = std::get_if<norva::reporting::RectItem>(&item))
            d.boxes.push_back(rect->box);
        else if (const auto *line = std::get_if<norva::reporting::LineItem>(&item))
            d.lines.push_back(*line);
    });
    return d;
}

// Each case runs twice on one Relatorio with different user names. The logo must be asked for once
// over both runs, even when it returns nothing or throws, and the user name once per run.
TEST(RelatorioLayouts, LogoIsFetchedOnceAndTheUserNameAtEveryStart)
{
    ReportDatabase db;
    tresOrdens(db);
    const struct
    {
        const char *name;
        std::function<std::optional<QImage>()> logotipo;
        bool printed;
    } cases[] = {
        { "logo", Modulo().logotipo, true },
        { "no logo stored", [] { return std::optional<QImage>(); }, false },
        { "failure",
          []() -> std::optional<QImage> {
              throw norva::db::DatabaseError("ORA-01403: no data found");
          },
          false },
    };
    for (Formato formato : { Formato::Sintetico, Formato::Analitico }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(nome(formato)) + ", " + c.name);
            Modulo modulo;
            modulo.logotipo = c.logotipo;
            Relatorio relatorio(formato, modulo);
            const QString userName = QString::fromLatin1(
                    formato == Formato::Sintetico ? "ppNomeUsuario1" : "ppNomeUsuario2");
            for (const char *usuario : { "COMPRAS01", "COMPRAS02" }) {
                // The service reads this at call time, so the second run must print the new name.
                modulo.usuario = QString::fromLatin1(usuario);
                relatorio.open(march10());
                Document document(relatorio.report());
                // Even the throwing logo case must still produce its page.
                ASSERT_EQ(document.pageCount(), 1);
                const Desenho d = desenho(document.page(0));
                if (c.printed) {
                    ASSERT_EQ(d.images.size(), 1u);
                    // The 82 x 32 pixel logo is expected at 41.0 x 16.1 mm, 1.6 mm right of and
                    // 1.3 mm below the margin corner.
                    const norva::reporting::Box expected{ Margin + 1.6, Margin + 1.3, 41.0, 16.1 };
                    EXPECT_NEAR(d.images[0].left, expected.left, 0.01);
                    EXPECT_NEAR(d.images[0].top, expected.top, 0.01);
                    EXPECT_NEAR(d.images[0].width, expected.width, 0.01);
                    EXPECT_NEAR(d.images[0].height, expected.height, 0.01);
                } else {
                    EXPECT_TRUE(d.images.empty());
                }
                EXPECT_EQ(relatorio.report().find<norva::reporting::TextElement>(userName)->text(),
                          modulo.usuario);
            }
            // Counted over both runs of this format and case.
            EXPECT_EQ(modulo.logoCalls, 1);
            EXPECT_EQ(modulo.usuarioCalls, 2);
        }
    }
}

// Four combinations of the three situations, with partial receipt always chosen so the order is
// listed. Each box must sit at its place and hold a tick only when its situation is chosen.
TEST(RelatorioLayouts, CheckBoxesShowTheChosenSituations)
{
    ReportDatabase db;
    db.order({});
    db.item(2026, 1,
            { .recebida = 2 }); // partly received: listed whenever partial receipt is chosen
    const struct
    {
        Formato formato;
        double aguardando, parcial, integral; // left edges, mm from the margin
        double top, height; // of the boxes, mm from the page header's top
    } layouts[] = { { Formato::Sintetico, 20.9, 61.1, 95.8, 32.3, 4.5 },
                    { Formato::Analitico, 20.9, 61.1, 95.5, 32.5, 4.5 } };
    const bool choices[][3] = {
        { true, true, true }, { false, true, false }, { true, true, false }, { false, true, true }
    };
    for (const auto &l : layouts) {
        for (const auto &choice : choices) {
            SCOPED_TRACE(std::string(nome(l.formato)) + " " + std::to_string(choice[0])
                         + std::to_string(choice[1]) + std::to_string(choice[2]));
            Modulo modulo;
            Relatorio relatorio(l.formato, modulo);
            RelatorioRequest r = march10();
            r.aguardando = choice[0];
            r.parcial = choice[1];
            r.integral = choice[2];
            relatorio.open(r);
            Document document(relatorio.report());
            const Desenho d = desenho(document.page(0));
            // Exactly three rectangles on the page, so the three check boxes are the only ones
            // drawn.
            ASSERT_EQ(d.boxes.size(), 3u);
            const double lefts[] = { l.aguardando, l.parcial, l.integral };
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(i);
                const norva::reporting::Box &box = d.boxes[std::size_t(i)];
                // A 3.0 mm square centred in its 4.5 mm frame: offset (4.5 - 3.0) / 2 = 0.75. The
                // synthetic top is therefore 6.35 + 32.3 + 0.75 = 39.4 mm.
                const double side = 0.75 * 4.0;
                EXPECT_NEAR(box.left, Margin + lefts[i], 0.01);
                EXPECT_NEAR(box.top, Margin + l.top + (l.height - side) / 2, 0.01);
                EXPECT_NEAR(box.width, side, 0.01);
                // A tick is two strokes inside the box.
                int strokes = 0;
                // A stroke counts when its x range lies strictly inside the box and its first
                // point's y is strictly between the box's top and bottom.
                for (const auto &line : d.lines)
                    if (line.x1 > box.left && line.x2 < box.right() && line.y1 > box.top
                        && line.y1 < box.bottom())
                        ++strokes;
                EXPECT_EQ(strokes, choice[i] ? 2 : 0);
            }
        }
    }
}

// The server computes NUMBER in decimal: an item of 458.90 with 15 % IPI has an IPI of exactly
// 68.835 and a total of 527.735, printed rounded half up (binary floating point gave 527.7349…,
// printed 527,73).
TEST(RelatorioLayouts, ItemValuesAreExactToTheCent)
{
    ReportDatabase db;
    // Order total 527.74, with one item of 458.90 carrying 15 % IPI.
    db.order({ .numero = 1, .total = 527.74 });
    db.item(2026, 1, { .material = 1000, .quantidade = 1, .unitario = 458.9, .ipi = 15 });
    Modulo modulo;
    Relatorio relatorio(Formato::Analitico, modulo);
    const std::vector<PdfPage> pages = relatorio.pdf(march10());
    ASSERT_EQ(pages.size(), 1u);
    // texts() holds whole words, so each amount must print as its own word somewhere on the page.
    const QStringList words = pages[0].texts();
    EXPECT_TRUE(words.contains(QStringLiteral("68,84"))) << words.join(u' ').toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("527,74"))) << words.join(u' ').toStdString();
    // The value rounded down must appear nowhere on the page.
    EXPECT_FALSE(words.contains(QStringLiteral("527,73")));
}

} // namespace

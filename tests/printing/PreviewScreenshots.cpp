// preview_screenshots: shows the preview window on a sample purchase-order listing and saves
// pictures of it (QWidget::grab) into the folder given as the only argument. Run it on a real
// display server, for example
//
//     xvfb-run -a -s "-screen 0 1280x800x24" build/<dir>/bin/preview_screenshots docs/preview
//
// The window is grabbed at its design size, 979 × 692 pixels, rather than maximised, so that
// the pictures do not depend on the display's size.
#include "controls/NumEdit.h"
#include "platform/reporting/Element.h"
#include "platform/reporting/MemoryDataSource.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/viewer/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "printing/PreviewSearch.h"
#include "printing/PreviewSidePanel.h"
#include "printing/U_Preview.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace norva::reporting;

namespace {

// A listing in the manner of the delivery forecast report: title, filter lines with the
// situation marks, one group per delivery date with its subtotal, a grand total and a page
// footer with the print time and the page number. 120 orders over five dates: 3 pages.
class SampleListing
{
public:
    SampleListing()
    {
        std::vector<MemoryDataSource::Row> rows;
        const char *suppliers[] = { "Metalúrgica Paulista Ltda",    "Comercial Andrade & Filhos",
                                    "Distribuidora Sul Minas S.A.", "Papelaria Central do Recife",
                                    "Ferragens Oliveira ME",        "Química Industrial Vale" };
        for (int i = 0; i < 120; ++i) {
            // Integer division comes first, so each block of 24 rows shares one date two days
            // after the one before. Row 50 gives 50 / 24 = 2, then 2 * 2 = 4 days, which is 7
            // June. Rows 96 to 119 give 8 days, which is 11 June. That makes five dates, matching
            // the period line in the header.
            const QDate delivery = QDate(2024, 6, 3).addDays(i / 24 * 2);
            // The values follow the order of the column names given to the data source. For row 1:
            // order 45127, supplier code 1037, supplier name index 5, and total 7919 / 10.0 + 85.5
            // = 877.4. Because 5 and 6 share no factor, (i * 5) % 6 cycles through all six names.
            rows.push_back({ norva::db::Value::integer(1), norva::db::Value::integer(45120 + i * 7),
                             norva::db::Value::integer(1000 + (i * 37) % 400),
                             norva::db::Value::text(QString::fromUtf8(suppliers[(i * 5) % 6])),
                             norva::db::Value::real(((i * 7919) % 250000) / 10.0 + 85.5),
                             norva::db::Value::date(delivery) });
        }
        // Fields, groups and sums look columns up by these names, so the names must match the
        // strings used in the bands below.
        data = std::make_unique<MemoryDataSource>(
                QStringList{ "CODIGO_EMPRESA", "NUMERO_ORDEM_COMPRA", "CODIGO_FORNECEDOR",
                             "RAZAO_FORNECEDOR", "VALOR_TOTAL", "PREVISAO_ENTREGA" },
                std::move(rows));
        // The report gets only a raw pointer; the data source itself stays owned by `data`.
        report.setDataSource(data.get());

        const FontSpec small = FontSpec::italicised(8);
        Band &header = report.pageHeader();
        header.setHeight(37.8);
        header.add<LogoElement>(Box{ 1.6, 1.3, 41.0, 16.1 });
        header.add<TextElement>(
                Box{ 68.5, 12.7, 128.5, 5.8 },
                QStringLiteral("Ordens de Compra por Previsão de Entrega (Sintético)"),
                FontSpec::bolded(14), Align::Right);
        header.add<RuleElement>(0.0, 19.1, 197.6);
        header.add<TextElement>(Box{ 7.5, 21.4, 12.1, 3.3 }, QStringLiteral("Empresa:"), small,
                                Align::Right);
        header.add<TextElement>(Box{ 20.9, 21.4, 77.3, 3.3 },
                                QStringLiteral("1 - Norva Indústria e Comércio Ltda"), small);
        header.add<TextElement>(Box{ 106.1, 21.4, 10.1, 3.3 }, QStringLiteral("Família:"), small,
                                Align::Right);
        header.add<TextElement>(Box{ 117.5, 21.4, 78.1, 3.3 }, QStringLiteral("0 - <Todas>"),
                                small);
        header.add<TextElement>(Box{ 8.9, 25.1, 10.7, 3.3 }, QStringLiteral("Período:"), small,
                                Align::Right);
        header.add<TextElement>(Box{ 20.9, 25.1, 40.0, 3.3 },
                                QStringLiteral("03/06/2024 a 11/06/2024"), small);
        header.add<TextElement>(Box{ 4.0, 28.8, 15.6, 3.3 }, QStringLiteral("Situação:"), small,
                                Align::Right);
        const char *situations[] = { "Aguardando Recebimento", "Recebimento Parcial",
                                     "Recebimento Integral" };
        for (int i = 0; i < 3; ++i) {
            // Only the first two situations are ticked (i != 2). Each box and its label move 45.0
            // to the right per situation, with the label 4.1 past its box: boxes at 20.9, 65.9 and
            // 110.9.
            header.add<CheckBoxElement>(Box{ 20.9 + i * 45.0, 28.8, 3.3, 3.3 }, i != 2);
            header.add<TextElement>(Box{ 25.0 + i * 45.0, 28.8, 38.0, 3.3 },
                                    QString::fromUtf8(situations[i]), small);
        }
        const FontSpec column = FontSpec::bolded(8);
        header.add<RuleElement>(0.0, 33.0, 197.6);
        header.add<TextElement>(Box{ 12.0, 33.9, 22.0, 3.3 }, QStringLiteral("Ordem"), column,
                                Align::Right);
        header.add<TextElement>(Box{ 40.0, 33.9, 20.0, 3.3 }, QStringLiteral("Fornecedor"), column);
        header.add<TextElement>(Box{ 171.7, 33.9, 23.5, 3.3 }, QStringLiteral("Valor Total"),
                                column, Align::Right);

        // The rows are already in date order, since the date never decreases with i. Each date's
        // 24 rows are therefore contiguous and form one group.
        Group &date = report.addGroup(QStringLiteral("PREVISAO_ENTREGA"));
        date.setRepeatHeader(true);
        // The group's outline entries are labelled with the date in this format; they make the
        // list the side panel shows in the last screenshots.
        date.setOutline(QStringLiteral("dd/mm/yyyy"));
        date.header().setHeight(6.0);
        date.header().add<TextElement>(Box{ 0, 1.1, 29.6, 4.2 }, QStringLiteral("Previsão:"),
                                       FontSpec::bolded(10));
        date.header().add<FieldElement>(Box{ 20.0, 1.1, 40.7, 4.2 },
                                        QStringLiteral("PREVISAO_ENTREGA"),
                                        QStringLiteral("dd/mm/yyyy"), FontSpec::bolded(10));
        date.footer().setHeight(6.0);
        date.footer().add<RuleElement>(140.0, 0.8, 57.6);
        date.footer().add<TextElement>(Box{ 120.0, 1.6, 30.0, 3.3 }, QStringLiteral("Subtotal:"),
                                       column, Align::Right);
        // Passing the group limits the sum to that date's rows. The summary's sum below passes
        // nullptr and totals every row.
        date.footer().add<RunningSumElement>(Box{ 160.0, 1.6, 35.2, 3.3 },
                                             QStringLiteral("VALOR_TOTAL"), &date,
                                             QStringLiteral("#,0.00;-#,0.00"), column);

        const FontSpec line = FontSpec::regular(8);
        Band &detail = report.detail();
        detail.setHeight(3.7);
        detail.add<FieldElement>(Box{ 12.0, 0, 22.0, 3.7 }, QStringLiteral("NUMERO_ORDEM_COMPRA"),
                                 QString(), line, Align::Right);
        detail.add<FieldElement>(Box{ 40.0, 0, 12.0, 3.7 }, QStringLiteral("CODIGO_FORNECEDOR"),
                                 QString(), line, Align::Right);
        detail.add<FieldElement>(Box{ 54.0, 0, 90.0, 3.7 }, QStringLiteral("RAZAO_FORNECEDOR"),
                                 QString(), line);
        detail.add<FieldElement>(Box{ 171.7, 0, 23.5, 3.7 }, QStringLiteral("VALOR_TOTAL"),
                                 QStringLiteral("#,0.00;-#,0.00"), line, Align::Right);

        report.summary().setHeight(8.0);
        report.summary().add<RuleElement>(140.0, 1.0, 57.6);
        report.summary().add<TextElement>(Box{ 120.0, 2.0, 30.0, 4.0 },
                                          QStringLiteral("Total Geral:"), FontSpec::bolded(9),
                                          Align::Right);
        // Same format as the detail column: the part before ';' is for positive values, the part
        // after for negative ones.
        report.summary().add<RunningSumElement>(
                Box{ 155.0, 2.0, 40.2, 4.0 }, QStringLiteral("VALOR_TOTAL"), nullptr,
                QStringLiteral("#,0.00;-#,0.00"), FontSpec::bolded(9));

        Band &footer = report.pageFooter();
        footer.setHeight(4.8);
        footer.add<RuleElement>(0.0, 0.4, 197.6);
        footer.add<TextElement>(Box{ 0.0, 0.8, 20.0, 3.3 }, QStringLiteral("Usuário: COMPRAS01"),
                                line);
        footer.add<PrintDateTimeElement>(Box{ 80.0, 0.8, 30.0, 3.3 },
                                         QStringLiteral("dd/mm/yyyy hh:nn"), line);
        footer.add<TextElement>(Box{ 184.7, 0.8, 9.6, 3.3 }, QStringLiteral("Página:"), line,
                                Align::Right);
        // The page number sits at the far right, just after the "Página:" label that ends at
        // 194.3.
        footer.add<PageNumberElement>(Box{ 195.3, 0.8, 1.6, 3.2 }, line);
    }

    // The company logo: a plain picture drawn here, stretched into its box like any logo.
    class LogoElement : public ImageElement
    {
    public:
        // The picture is built once for each logo element and handed to ImageElement, which
        // stretches it into the box.
        explicit LogoElement(const Box &box) : ImageElement(box, logo()) { }

    private:
        static QImage logo()
        {
            // The background is filled white first, because a new QImage's pixels are undefined.
            QImage image(410, 161, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(0x1f, 0x4e, 0x8c));
            p.setPen(Qt::NoPen);
            // The circle and the letter use the same rectangle, so the letter is centred in the
            // circle.
            p.drawEllipse(QRectF(8, 20, 120, 120));
            p.setPen(Qt::white);
            QFont big(QStringLiteral("Liberation Sans"));
            big.setPixelSize(80);
            big.setBold(true);
            p.setFont(big);
            p.drawText(QRectF(8, 20, 120, 120), Qt::AlignCenter, QStringLiteral("N"));
            p.setPen(QColor(0x1f, 0x4e, 0x8c));
            big.setPixelSize(64);
            p.setFont(big);
            // The name starts at x 140, clear of the circle that ends at 128.
            p.drawText(QRectF(140, 20, 270, 120), Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("NORVA"));
            return image;
        }
    };

    // `report` reads its rows through `data`.
    Report report;
    std::unique_ptr<MemoryDataSource> data;
};

// Chooses a zoom entry as the user would, through the list's change handler.
void chooseZoom(norva::printing::TF_Preview &form, const QString &entry)
{
    // The entry is set first; then the form's change handler runs through norva::ui::dispatch, as
    // the user's choice would run it.
    form.AdrockComboBox1->setCurrentText(entry);
    norva::ui::dispatch([&] { form.AdrockComboBox1Change(); });
}

bool save(QWidget &window, const QDir &folder, const char *name)
{
    // Pending events are handled before the grab, so changes queued by the last zoom or page
    // command are painted into the picture.
    QCoreApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(name));
    // A failed write is reported on stderr and returns false. Each written path is printed on
    // stdout, so the caller can list the pictures.
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "preview_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Exactly one argument is required. Exit code 2 means wrong usage; 1 means any other failure.
    if (argc != 2) {
        std::fprintf(stderr, "usage: preview_screenshots <folder>\n");
        return 2;
    }
    norva::ui::Application app;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also makes missing parent folders; it is called only when the folder does not exist
    // yet.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "preview_screenshots: cannot make %s\n", argv[1]);
        return 1;
    }

    // `sample` is declared before `form`, so it is destroyed after it and the report outlives the
    // window that shows it.
    SampleListing sample;
    norva::printing::TF_Preview form;
    form.ppViewer1->setReport(&sample.report);
    // The maximised state is cleared before the resize; otherwise the window would keep the
    // display's size.
    form.setWindowState(Qt::WindowNoState);
    form.resize(979, 692);
    form.show();
    // grab() needs a window that is on screen, so the program stops here if the window is never
    // exposed.
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "preview_screenshots: the window was not shown\n");
        return 1;
    }
    // A window manager would activate the window, which gives the page field the focus.
    if (!QTest::qWaitForWindowActive(&form, 2000))
        std::fprintf(stderr, "preview_screenshots: the window did not become active\n");
    // Without a window manager the window may never become active: the field is then given
    // the focus directly, which generates the report as the activation would.
    if (!form.Executed)
        form.setActiveControl(form.NumEdit1);
    // Both ways of starting generation have been tried; without pages there is nothing to picture.
    if (!form.Executed) {
        std::fprintf(stderr, "preview_screenshots: the report was not generated\n");
        return 1;
    }

    // `&&` skips the remaining saves after the first failure, though the zoom and page commands
    // still run. The exit code reports whether every picture was written.
    bool ok = save(form, folder, "preview-page-width.png");
    // The first picture shows the window as it opens, at page width; this one shows the whole
    // page.
    chooseZoom(form, QStringLiteral("Página Inteira"));
    ok = ok && save(form, folder, "preview-whole-page.png");
    chooseZoom(form, QStringLiteral("100%"));
    // At 100% the last page is shown, where the grand total and the last date's subtotal appear.
    norva::ui::dispatch([&] { form.ppViewer1->lastPage(); });
    ok = ok && save(form, folder, "preview-last-page-100.png");

    // The search of a supplier's name and the side panel with the delivery dates.
    chooseZoom(form, QStringLiteral("Largura da Página"));
    // The view returns to page width and page 1 before the search and side panel pictures.
    norva::ui::dispatch([&] { form.ppViewer1->firstPage(); });
    // The button opens the side panel; it starts filling its lists from the event loop.
    form.B_Indice->click();
    // As Ctrl+F and Enter do; without a window manager the window has no keyboard focus.
    form.SearchBar->open();
    // Lower-case text still finds "Comercial Andrade & Filhos". That supplier is on rows with i %
    // 6 == 5, since 5 * 5 = 25 leaves 1 after division by 6: 20 rows in all.
    QTest::keyClicks(form.SearchBar->Edit, QStringLiteral("andrade"));
    // The search and the side panel's filling both run from the event loop, so the program waits
    // until both end. If they do not, it only warns and still takes the pictures.
    if (!QTest::qWaitFor(
                [&] { return !form.SearchBar->isSearching() && !form.SidePanel->isFilling(); }))
        std::fprintf(stderr, "preview_screenshots: the search did not end\n");
    // next() moves to a match and highlights it, as Enter does in the search field.
    norva::ui::dispatch([&] { form.SearchBar->next(); });
    ok = ok && save(form, folder, "preview-search-outline.png");
    // Index 1 switches the side panel from the outline list to the page pictures.
    form.SidePanel->setCurrentIndex(1);
    ok = ok && save(form, folder, "preview-thumbnails.png");
    return ok ? 0 : 1;
}

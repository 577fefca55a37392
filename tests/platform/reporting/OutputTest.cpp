// Output of documents: PDF files read back with poppler (text, positions, fonts, metadata),
// PNG images of pages, and printing a page range through a QPrinter.
#include "ReportTestSupport.h"

#include "platform/reporting/Output.h"
#include "platform/reporting/PagePainter.h"
#include "platform/reporting/ReportError.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace norva::reporting;
using namespace norva::reporting::test;

namespace {

// Band coordinates are measured from the page margin, so an expected position on the sheet adds
// this offset: the header rule at 19.1 mm in its band is looked for at 6.35 + 19.1 = 25.45 mm from
// the top of the paper.
constexpr double Margin = 6.35;

// A listing grouped by date, with a title, a repeated group header and a page footer: 70 rows
// of 3.7 mm over 2 pages.
class OutputTest : public ::testing::Test
{
protected:
    // Runs before every test of the fixture, so each test gets a fresh report over the same 70
    // rows; pinReport is applied before anything else is set on the report.
    void SetUp() override
    {
        // A folder that could not be created ends SetUp here, and gtest then does not run the test
        // body, so no test writes files outside the temporary folder.
        ASSERT_TRUE(dir.isValid());
        pinReport(report);
        std::vector<MemoryDataSource::Row> rows;
        // Rows 1 to 40 are dated 4 March and rows 41 to 70 are dated 5 March, so the date group
        // changes once; ORDEM runs from 1001 to 1070 and VALOR grows by 1234.5 per row, row 70
        // holding 86415.
        for (int i = 1; i <= 70; ++i)
            rows.push_back({ norva::db::Value::date(QDate(2024, 3, i <= 40 ? 4 : 5)),
                             whole(1000 + i), num(i * 1234.5) });
        // These column names are the names the group and the field elements below look up, so
        // renaming one here means renaming it there too.
        data = std::make_unique<MemoryDataSource>(QStringList{ "PREVISAO", "ORDEM", "VALOR" },
                                                  rows);
        // The report receives only a pointer; the fixture keeps the rows alive in data for as long
        // as the test runs.
        report.setDataSource(data.get());

        const FontSpec f8 = FontSpec::regular(8);
        Band &header = report.pageHeader();
        header.setHeight(25);
        // Right alignment puts the end of the title at the box's right edge, 68.5 + 128.5 = 197 mm
        // into the band, which the last check of the first PDF test measures.
        header.add<TextElement>(Box{ 68.5, 12.7, 128.5, 5.8 },
                                QStringLiteral("Ordens de Compra por Previsão"),
                                FontSpec::bolded(14), Align::Right);
        header.add<RuleElement>(0.0, 19.1, 197.6);
        Group &date = report.addGroup(QStringLiteral("PREVISAO"));
        // With the header repeated, the 5 March header is drawn again at the top of page 2
        // although that date began on page 1, which is why page 2 reads title, date header, then
        // row 1066.
        date.setRepeatHeader(true);
        date.header().setHeight(6);
        date.header().add<TextElement>(Box{ 0, 1.1, 29.6, 4.2 }, QStringLiteral("Previsão:"),
                                       FontSpec::bolded(10));
        // The format turns the 5 March date into 05/03/2024, the exact text the page 2 check
        // expects.
        date.header().add<FieldElement>(Box{ 31.8, 1.1, 40.7, 4.2 }, QStringLiteral("PREVISAO"),
                                        QStringLiteral("dd/mm/yyyy"), FontSpec::bolded(10));
        report.detail().setHeight(3.7);
        report.detail().add<FieldElement>(Box{ 12.7, 0, 22, 3.7 }, QStringLiteral("ORDEM"),
                                          QString(), f8, Align::Right);
        report.detail().add<FieldElement>(Box{ 171.7, 0, 23.5, 3.7 }, QStringLiteral("VALOR"),
                                          QStringLiteral("#,0.00;-#,0.00"), f8, Align::Right);
        report.detail().setHeight(3.7);
        report.pageHeader().setHeight(25);
        report.pageFooter().setHeight(4.8);
        report.pageFooter().add<TextElement>(Box{ 184.7, 0.8, 9.6, 3.3 }, QStringLiteral("Página:"),
                                             f8);
        report.pageFooter().add<PageNumberElement>(Box{ 195.3, 0.8, 1.6, 3.2 }, f8);
        // 297 - 12.7 - 25 - 4.8 = 254.5 mm of body: page 1 holds both date headers and rows
        // 1001 to 1065.
    }

    // Every file a test writes goes into the temporary folder, which is removed together with the
    // fixture.
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    Report report;
    std::unique_ptr<MemoryDataSource> data;
};

// Keeps the words whose 0-based page equals page, in the order pdfWords returned them; the band
// order check reads the first eight of page 2 in that order.
std::vector<PdfWord> wordsOfPage(const std::vector<PdfWord> &words, int page)
{
    std::vector<PdfWord> out;
    for (const PdfWord &w : words)
        if (w.page == page)
            out.push_back(w);
    return out;
}

TEST_F(OutputTest, PdfHoldsTheTextsWhereTheLayoutPutThem)
{
    Document document(report);
    const QString pdf = path("report.pdf");
    PdfOptions options;
    options.title = QStringLiteral("Relatório de teste");
    // writePdf returns the number of pages it wrote, and the document laid out for it must agree:
    // 2 pages for the 70 rows.
    EXPECT_EQ(writePdf(document, pdf, options), 2);
    ASSERT_EQ(document.pageCount(), 2);

    const std::vector<PdfWord> words = pdfWords(pdf);
    ASSERT_FALSE(words.empty());
    // Every single-word run of the display list is in the PDF at its place.
    for (int p = 0; p < document.pageCount(); ++p) {
        const std::vector<PdfWord> pageWords = wordsOfPage(words, p);
        int checked = 0;
        for (const PlacedText &run : textsOf(document.page(p))) {
            // pdftotext splits text at white space, so a run holding a space never equals one
            // PdfWord and is left out of this check.
            if (run.text.contains(QLatin1Char(' ')))
                continue;
            // Positions are millimetres from the corner of the sheet, the same frame as the run's
            // x and top; the match allows 0.2 mm across and 0.5 mm down.
            auto it = std::find_if(pageWords.begin(), pageWords.end(), [&](const PdfWord &w) {
                return w.text == run.text && std::abs(w.xMin - run.x) < 0.2
                        && std::abs(w.yMin - run.top) < 0.5;
            });
            EXPECT_NE(it, pageWords.end()) << "page " << p + 1 << ": \"" << run.text.toStdString()
                                           << "\" at x " << run.x << " top " << run.top;
            if (it != pageWords.end()) {
                // The font's widths are the measured advances: a run ends where the layout
                // says, to the rounding of pdftotext's figures.
                EXPECT_NEAR(it->xMax, run.right, 0.01) << run.text.toStdString();
                ++checked;
            }
        }
        // At least 11 runs of each page must be matched, so a page whose texts mostly went missing
        // cannot pass on a few.
        EXPECT_GT(checked, 10);
    }

    // Band order read from the PDF alone: page 2 starts with the title, then the repeated date
    // header, then the row that did not fit on page 1.
    const std::vector<PdfWord> second = wordsOfPage(words, 1);
    QStringList firstWords;
    // The first eight words are the five of the title, the caption "Previsão:", the date and the
    // first row's number, 1066.
    for (std::size_t i = 0; i < 8 && i < second.size(); ++i)
        firstWords << second[i].text;
    EXPECT_EQ(firstWords.join(QLatin1Char(' ')),
              QStringLiteral("Ordens de Compra por Previsão Previsão: 05/03/2024 1066"));
    // The date header's caption is "Previsão:" with its colon, so the first word on page 0 equal
    // to "Previsão" is the last word of the title.
    const auto title = std::find_if(words.begin(), words.end(), [](const PdfWord &w) {
        return w.text == QStringLiteral("Previsão") && w.page == 0;
    });
    ASSERT_NE(title, words.end());
    // 6.35 + 68.5 + 128.5 = 203.35 mm, the right edge of the title box on the sheet.
    EXPECT_NEAR(title->xMax, Margin + 68.5 + 128.5, 0.2); // right-aligned title
}

TEST(PdfOutput, CutTextsLoseTheirHiddenWordsAndWrappedTextsKeepAllOfThem)
{
    QTemporaryDir dir;
    Report report;
    pinReport(report);
    const QString description =
            QStringLiteral("Lançamento sem conta contábil de contrapartida para a natureza de "
                           "operação informada no documento fiscal");
    MemoryDataSource data({ "D" }, { { norva::db::Value::text(description) } });
    report.setDataSource(&data);
    auto &filter = report.pageHeader().add<TextElement>(
            Box{ 20.9, 0, 30, 3.3 }, QStringLiteral("123 - Fornecedor Cortado Adiante"),
            FontSpec::italicised(8));
    // With auto size off the test expects the text to stop at the 30 mm edge of its box, so a word
    // that begins past that edge is not drawn.
    filter.setAutoSize(false);
    report.pageHeader().setHeight(10);
    report.detail().setHeight(3.7);
    report.detail().add<WrappedFieldElement>(Box{ 107.95, 0, 40, 3.7 }, QStringLiteral("D"),
                                             FontSpec::regular(8));
    Document document(report);
    const QString pdf = dir.filePath(QStringLiteral("cut.pdf"));
    writePdf(document, pdf);

    QStringList header;
    QStringList wrapped;
    double lastTop = -1.0;
    int lines = 0;
    for (const PdfWord &w : pdfWords(pdf)) {
        // Words above 6.35 + 5 = 11.35 mm belong to the page header, whose text sits in its first
        // 3.3 mm; the detail starts only after the 10 mm header.
        if (w.yMin < Margin + 5) {
            header << w.text;
            // 6.35 + 20.9 + 30 = 57.25 mm, the right edge of the cut box on the sheet.
            EXPECT_LT(w.xMin, Margin + 20.9 + 30) << w.text.toStdString();
            continue;
        }
        wrapped << w.text;
        // The wrapped field spans 114.3 to 154.3 mm on the sheet, and every word must lie inside
        // it within 0.2 mm.
        EXPECT_GE(w.xMin, Margin + 107.95 - 0.2);
        EXPECT_LE(w.xMax, Margin + 107.95 + 40 + 0.2) << w.text.toStdString();
        // A word more than 1 mm below the last line's top starts a new line; lastTop begins at -1,
        // so the first word always opens line one.
        if (w.yMin > lastTop + 1.0) {
            ++lines;
            lastTop = w.yMin;
        }
    }
    // The words that start inside the 30 mm box are there, the one that starts beyond is not.
    ASSERT_FALSE(header.isEmpty());
    EXPECT_EQ(header.first(), QStringLiteral("123"));
    EXPECT_FALSE(header.contains(QStringLiteral("Adiante")));
    // Joining with single spaces gives back the description only when every word is present and in
    // order across the wrapped lines.
    EXPECT_EQ(wrapped.join(QLatin1Char(' ')), description);
    EXPECT_GT(lines, 2);
}

TEST_F(OutputTest, PdfCarriesMetadataA4PaperAndEmbeddedFonts)
{
    Document document(report);
    const QString pdf = path("meta.pdf");
    PdfOptions options;
    options.title = QStringLiteral("Ordens de Compra");
    options.creator = QStringLiteral("Norva Relatórios");
    // A fixed creation time lets pdfinfo's CreationDate be matched to the second.
    options.created = QDateTime(QDate(2024, 5, 17), QTime(8, 30, 15));
    // The author is set after the document was laid out, and the test still expects it in the
    // written file.
    report.setAuthor(QStringLiteral("JOÃO DA SILVA"));
    writePdf(document, pdf, options);

    const QString info = popplerOutput(QStringLiteral("pdfinfo"), pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Ordens de Compra\\n"))))
            << info.toStdString();
    EXPECT_TRUE(
            info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Norva Relatórios\\n"))))
            << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+JOÃO DA SILVA\\n"))))
            << info.toStdString();
    EXPECT_TRUE(info.contains(
            QRegularExpression(QStringLiteral("CreationDate:\\s+Fri May 17 08:30:15 2024"))))
            << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
            << info.toStdString();
    // A4 is about 595.3 by 841.9 points, so the pattern accepts 841 or 842 with any decimals.
    EXPECT_TRUE(info.contains(QRegularExpression(
            QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
            << info.toStdString();

    // mid(2) drops pdffonts' two heading lines, the column names and the dashes under them.
    const QStringList fontLines = popplerOutput(QStringLiteral("pdffonts"), pdf)
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                          .mid(2);
    ASSERT_GE(fontLines.size(), 2); // regular and bold
    for (const QString &line : fontLines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        ASSERT_GE(fields.size(), 6) << line.toStdString();
        EXPECT_TRUE(fields.front().contains(
                QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans"))))
                << "not named as a subset: " << line.toStdString();
        // The type column can hold spaces, as in "CID TrueType", so the flags are counted from the
        // end: the last two fields are object number and generation, before them uni, sub and emb.
        EXPECT_EQ(fields[fields.size() - 5], QStringLiteral("yes"))
                << "not embedded: " << line.toStdString();
        EXPECT_EQ(fields[fields.size() - 4], QStringLiteral("yes"))
                << "not a subset: " << line.toStdString();
        EXPECT_EQ(fields[fields.size() - 3], QStringLiteral("yes"))
                << "no ToUnicode map: " << line.toStdString();
    }
}

TEST_F(OutputTest, PngShowsThePageOnWhitePaper)
{
    Document document(report);
    const QString png = path("page1.png");
    writePng(document, 0, png, 100.0);
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 827); // 210 mm at 100 dpi, rounded up
    EXPECT_EQ(image.height(), 1170); // 297 mm
    // px truncates: 100 mm at 100 dpi is 393.7 pixels and becomes column 393.
    const auto px = [](double mm) {
        return static_cast<int>(mm * 100.0 / 25.4);
    };
    const auto dark = [&](double xMm, double yMm) {
        return qGray(image.pixel(px(xMm), px(yMm))) < 128;
    };
    // The rule under the title, across the page; paper elsewhere.
    EXPECT_TRUE(dark(100.0, Margin + 19.1));
    EXPECT_FALSE(dark(100.0, Margin + 17.0));
    EXPECT_FALSE(dark(3.0, 3.0));
    // The document has 2 pages, so index 5 is out of range and must be reported as a ReportError.
    EXPECT_THROW(writePng(document, 5, path("none.png")), ReportError);

    // Written whole or not at all: a folder that does not exist is reported, nothing is left.
    try {
        writePng(document, 0, path("missing-folder/page1.png"));
        ADD_FAILURE() << "no failure reported";
    } catch (const ReportError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("a pasta não existe")))
                << e.what();
    }
    // Only the file from the first write is there, hidden files included: the failed write left no
    // partial or temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{ QStringLiteral("page1.png") });
}

TEST_F(OutputTest, PaintingScalesToTheDevice)
{
    Document document(report);
    const Page &page = document.page(0);
    // The same page at two resolutions puts the rule at the same place in millimetres.
    for (double dpi : { 72.0, 300.0 }) {
        SCOPED_TRACE(dpi);
        const QImage image = renderPage(page, dpi);
        // The column at 100 mm is scanned from the top, and the first pixel darker than 200 is
        // taken as the rule.
        const int x = static_cast<int>(100.0 * dpi / 25.4);
        int darkest = -1;
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 200) {
                darkest = y;
                break;
            }
        ASSERT_GE(darkest, 0);
        // The tolerance is one pixel plus 0.15 mm: at 72 dpi a pixel is about 0.35 mm, at 300 dpi
        // about 0.085 mm.
        EXPECT_NEAR(darkest * 25.4 / dpi, Margin + 19.1, 25.4 / dpi + 0.15);
    }
}

TEST_F(OutputTest, PrintingSendsTheChosenPagesAsOneJob)
{
    Document document(report);
    ASSERT_EQ(document.pageCount(), 2);
    const QString pdf = path("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // PageRange counts pages from 1, so {2, 2} is the second page only, which the document holds
    // as page(1).
    print(document, printer, PageRange{ 2, 2 });
    EXPECT_EQ(printer.docName(), QStringLiteral("Report"));

    const std::vector<PdfWord> words = pdfWords(pdf);
    ASSERT_FALSE(words.empty());
    // PdfWord pages count from 0, so a last word on page 0 means the printed file holds a single
    // sheet.
    EXPECT_EQ(words.back().page, 0); // one sheet
    const auto found = [&](const QString &text) {
        return std::any_of(words.begin(), words.end(),
                           [&](const PdfWord &w) { return w.text == text; });
    };
    EXPECT_TRUE(found(QStringLiteral("1066"))); // first row of page 2
    EXPECT_FALSE(found(QStringLiteral("1001"))); // first row of page 1
    // Placed from the corner of the sheet, as in the PDF of the document.
    const PlacedText row = findText(document.page(1), QStringLiteral("1066"));
    const auto it = std::find_if(words.begin(), words.end(),
                                 [](const PdfWord &w) { return w.text == QStringLiteral("1066"); });
    // The printed word lands where the document's layout put it, within the same tolerances as the
    // PDF checks.
    EXPECT_NEAR(it->xMin, row.x, 0.2);
    EXPECT_NEAR(it->yMin, row.top, 0.5);

    // A range past the end prints nothing; an open range prints to the last page.
    const QString all = path("all.pdf");
    printer.setOutputFileName(all);
    // An end of 0 leaves the range open, so pages 1 and 2 are printed and the last word is on the
    // second sheet.
    print(document, printer, PageRange{ 1, 0 });
    EXPECT_EQ(pdfWords(all).back().page, 1);
}

TEST_F(OutputTest, APrinterThatCannotStartIsReportedInPortuguese)
{
    Document document(report);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the printer cannot open its output and print must throw the
    // ReportError checked below.
    printer.setOutputFileName(path("no such folder/printed.pdf"));
    try {
        print(document, printer);
        ADD_FAILURE() << "printing into a missing folder succeeded";
    } catch (const ReportError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Não foi possível iniciar a impressão."));
    }
}

} // namespace

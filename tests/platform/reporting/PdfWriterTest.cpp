// The engine's own PDF writer, read back with poppler and qpdf: a valid file, subset fonts with
// ToUnicode maps (the text extracts as the layout holds it, other scripts included), runs that
// end where the layout measured them, one image object for every page, a file no larger than
// Qt's; the streaming generation; and atomic writing, which leaves no file behind a failure.
#include "ReportTestSupport.h"

#include "platform/reporting/Output.h"
#include "platform/reporting/PagePainter.h"
#include "platform/reporting/PdfWriter.h"
#include "platform/reporting/ReportError.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

using namespace norva::reporting;
using namespace norva::reporting::test;

namespace {

// Band coordinates are measured from the page margin, so positions on the sheet add 6.35 mm.
constexpr double Margin = 6.35;

// A 120 by 48 pixel image, the size the show-pages and pdfimages checks look for to tell the logo
// apart from anything else.
QImage logo()
{
    QImage image(120, 48, QImage::Format_RGB32);
    image.fill(QColor(20, 60, 140));
    QPainter p(&image);
    p.fillRect(10, 10, 50, 28, Qt::white);
    return image;
}

// A listing over several pages with a logo in the page header, accented captions, a text Qt
// shapes (Greek and Cyrillic are outside the repertoire placed glyph by glyph), kerning pairs,
// a cut text, a check box and rules.
class PdfWriterTest : public ::testing::Test
{
protected:
    // Runs before each test; 150 rows of 3.7 mm under a 30 mm page header fill at least 3 pages,
    // which the tests assert.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pinReport(report);
        report.setTitle(QStringLiteral("Ordens de Compra por Previsão de Entrega (Sintético)"));
        std::vector<MemoryDataSource::Row> rows;
        // Rows whose number is not a multiple of 3 carry the AVATAR name, with its kerning pairs
        // and the characters &, ( and \, while every third row carries "Ótica Ação Ltda.": rows 1
        // and 2 are AVATAR, row 3 is Ótica.
        for (int i = 1; i <= 150; ++i)
            rows.push_back(
                    { whole(1000 + i),
                      txt(i % 3 ? "AVATAR Comércio & Cia (Ltda.) \\ AWAY" : "Ótica Ação Ltda."),
                      num(i * 1234.5) });
        data = std::make_unique<MemoryDataSource>(QStringList{ "ORDEM", "RAZAO", "VALOR" }, rows);
        report.setDataSource(data.get());

        const FontSpec f8 = FontSpec::regular(8);
        Band &header = report.pageHeader();
        header.setHeight(30);
        // The logo sits in the page header, so every page draws it, and the object test expects
        // one stored image for all of them.
        header.add<ImageElement>(Box{ 1.6, 1.3, 41.0, 16.1 }, logo());
        header.add<TextElement>(Box{ 68.5, 12.7, 128.5, 5.8 }, report.title(), FontSpec::bolded(14),
                                Align::Right);
        header.add<RuleElement>(0.0, 19.1, 197.6);
        header.add<CheckBoxElement>(Box{ 20.9, 21.0, 4.0, 4.5 }, true);
        // The reference kept here lets auto size be turned off on this element after it was added
        // to the band.
        auto &filter = header.add<TextElement>(Box{ 26.0, 21.4, 20.0, 3.3 },
                                               QStringLiteral("Fornecedor cortado na borda"),
                                               FontSpec::italicised(8));
        filter.setAutoSize(false);
        // Both words must come back from pdftotext, and the font check expects their glyphs from
        // regular Liberation Sans, not from a further font.
        header.add<TextElement>(Box{ 60.0, 21.4, 60.0, 3.3 }, QStringLiteral("Ωμέγα Привет"), f8);
        // A combining accent that shaping merges with its letter; characters no font has (one
        // missing glyph for both).
        header.add<TextElement>(Box{ 130.0, 21.4, 30.0, 3.3 }, QString::fromUtf8("Reu\u0301ne"),
                                f8);
        header.add<TextElement>(Box{ 165.0, 21.4, 30.0, 3.3 }, QString::fromUtf8("x\uf8fe\uf8ffy"),
                                f8);
        report.detail().setHeight(3.7);
        report.detail().add<FieldElement>(Box{ 12.7, 0, 22, 3.7 }, QStringLiteral("ORDEM"),
                                          QString(), f8, Align::Right);
        report.detail().add<FieldElement>(Box{ 40.0, 0, 99.1, 3.7 }, QStringLiteral("RAZAO"),
                                          QString(), f8);
        // The run-end test picks out these right-aligned values by the comma their formatted text
        // is expected to contain.
        report.detail().add<FieldElement>(Box{ 171.7, 0, 23.5, 3.7 }, QStringLiteral("VALOR"),
                                          QStringLiteral("#,0.00;-#,0.00"), f8, Align::Right);
        report.pageFooter().setHeight(4.8);
        report.pageFooter().add<TextElement>(Box{ 184.7, 0.8, 9.6, 3.3 }, QStringLiteral("Página:"),
                                             f8);
        report.pageFooter().add<PageNumberElement>(Box{ 195.3, 0.8, 1.6, 3.2 }, f8);
    }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    Report report;
    std::unique_ptr<MemoryDataSource> data;
};

// Words of a text as pdftotext splits them: at white space.
std::map<QString, int> wordCounts(const QStringList &texts)
{
    // Counts how often each word occurs, so pages compare as bags of words whatever order
    // pdftotext reads them in; {"A B", "B"} gives A once and B twice.
    std::map<QString, int> out;
    for (const QString &t : texts)
        for (const QString &w :
             t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            ++out[w];
    return out;
}

TEST_F(PdfWriterTest, QpdfFindsNoFaultAndFontsAreEmbeddedSubsets)
{
    const QString pdf = path("report.pdf");
    // writePdf on the report itself, with no Document, lays out and writes in one go and returns
    // the number of pages written.
    const int pages = writePdf(report, pdf);
    ASSERT_GE(pages, 3);

    // The test requires exit code 0 and qpdf's message that no syntax or stream encoding errors
    // were found.
    const ToolResult check = runTool(QStringLiteral("qpdf"), { QStringLiteral("--check"), pdf });
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_TRUE(check.output.contains(QStringLiteral("No syntax or stream encoding errors found")))
            << check.output.toStdString();

    const QStringList fonts = popplerOutput(QStringLiteral("pdffonts"), pdf)
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .mid(2);
    // Regular, bold and italic Liberation Sans; the Greek and Cyrillic glyphs come from the
    // regular font too.
    QStringList names;
    for (const QString &line : fonts) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        ASSERT_GE(fields.size(), 7) << line.toStdString();
        // mid(7) drops the six capital letters and the '+' of the subset tag, leaving the base
        // font name.
        names << fields.front().mid(7);
        EXPECT_TRUE(fields.front().contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+"))))
                << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("CID TrueType"))) << line.toStdString();
        // Counted from the end because the type holds spaces: the three fields before object
        // number and generation are emb, sub and uni.
        EXPECT_EQ(fields.mid(fields.size() - 5, 3), (QStringList{ "yes", "yes", "yes" }))
                << line.toStdString();
    }
    // The test does not rely on the order pdffonts lists fonts in, so the names are sorted before
    // comparing.
    names.sort();
    EXPECT_EQ(names,
              (QStringList{ "LiberationSans", "LiberationSans-Bold", "LiberationSans-Italic" }));

    const QString info = popplerOutput(QStringLiteral("pdfinfo"), pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(
            "Title:\\s+Ordens de Compra por Previsão de Entrega \\(Sintético\\)\n"))))
            << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))))
            << info.toStdString();
}

TEST_F(PdfWriterTest, TextExtractsAsTheLayoutHoldsIt)
{
    Document document(report);
    const QString pdf = path("report.pdf");
    writePdf(document, pdf);
    const std::vector<PdfWord> words = pdfWords(pdf);
    for (int p = 0; p < document.pageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        QStringList extracted;
        for (const PdfWord &w : words)
            if (w.page == p)
                extracted << w.text;
        // stringsOf gives the texts of the page's runs; both sides go through wordCounts, so a run
        // of several words is split just as pdftotext splits it.
        QStringList runs = stringsOf(document.page(p));
        // pdftotext writes markup characters as entities.
        for (QString &w : extracted)
            w.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        EXPECT_EQ(wordCounts(extracted), wordCounts(runs));
    }
    const auto found = [&](const QString &text) {
        return std::any_of(words.begin(), words.end(),
                           [&](const PdfWord &w) { return w.text == text; });
    };
    EXPECT_TRUE(found(QStringLiteral("Ωμέγα")));
    EXPECT_TRUE(found(QStringLiteral("Привет")));
    EXPECT_TRUE(found(QStringLiteral("Ação")));
    // The combining accent must come out after its letter within one word, and both private-use
    // characters must come back between x and y.
    EXPECT_TRUE(found(QString::fromUtf8("Reu\u0301ne")));
    EXPECT_TRUE(found(QString::fromUtf8("x\uf8fe\uf8ffy")));
}

TEST_F(PdfWriterTest, RunsEndWhereTheLayoutMeasuredThem)
{
    Document document(report);
    const QString pdf = path("report.pdf");
    writePdf(document, pdf);
    const std::vector<PdfWord> words = pdfWords(pdf);
    // Kerned pairs (AV, VA, AT, AW, WA, AY) and right-aligned numbers: both edges of each word
    // of the first detail line, whose words are measured one by one.
    const Page &page = document.page(0);
    int checked = 0;
    for (const PlacedText &run : textsOf(page)) {
        if (!run.text.startsWith(QStringLiteral("AVATAR")) && !run.text.contains(QLatin1Char(',')))
            continue;
        qsizetype start = 0;
        // start is the index of the word's first character in the run, moved on by the word's
        // length plus the single space that split it: "AVATAR Comércio" gives 0, then 7.
        for (const QString &word : run.text.split(QLatin1Char(' '))) {
            // The word starts where its first glyph does: after the kerning of the pair it
            // forms with the space before it (" A" is such a pair).
            const double left = run.x + measuredWidth(run.font, run.text.left(start + 1))
                    - measuredWidth(run.font, run.text.mid(start, 1));
            // The right edge is the width of the prefix through the word's last character; for the
            // first word, left comes out as run.x because both widths there are of the same first
            // character.
            const double right =
                    run.x + measuredWidth(run.font, run.text.left(start + word.size()));
            start += word.size() + 1;
            // pdftotext writes & as an entity, so this word would not match by text; start has
            // already moved past it.
            if (word == QStringLiteral("&"))
                continue;
            const auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord &w) {
                // The 0.5 mm window only picks the word out among repeats on the page; the checks
                // below then hold both edges to 0.005 mm.
                return w.page == 0 && w.text == word && std::abs(w.xMin - left) < 0.5
                        && std::abs(w.yMin - run.top) < 0.5;
            });
            ASSERT_NE(it, words.end()) << word.toStdString();
            EXPECT_NEAR(it->xMin, left, 0.005) << word.toStdString();
            EXPECT_NEAR(it->xMax, right, 0.005) << word.toStdString();
            ++checked;
        }
    }
    // More than 50 words across the kerned names and the numbers must have been checked.
    EXPECT_GT(checked, 50);
}

TEST_F(PdfWriterTest, GroupsMarkedForTheOutlineBecomeBookmarks)
{
    // One group per first letter of the name: "A" (rows 1, 2, 4, ...) and "Ó" interleave, so
    // a group starts with every change.
    Group &group = report.addGroup(QStringLiteral("RAZAO"));
    group.header().setHeight(6);
    group.setOutline(QString());
    Document document(report);
    std::vector<std::pair<QString, int>> expected; // title, 1-based page
    // The expected bookmarks are taken from the laid-out document: each page's outline entries in
    // page order, with the page counted from 1.
    for (int p = 0; document.hasPage(p); ++p)
        for (const OutlineEntry &entry : document.page(p).outline())
            expected.emplace_back(entry.title, p + 1);
    // With a group change on nearly every row there must be more than 50 entries over more than
    // one page, so bookmarks on later pages are tested too.
    ASSERT_GT(expected.size(), 50u);
    ASSERT_GT(document.pageCount(), 1);

    const QString pdf = path("outline.pdf");
    // Written from the report, not the document, so the generation for the file runs on its own
    // and must give the same entries.
    writePdf(report, pdf);
    // qpdf's JSON lists the outlines under "outlines", each with its title and its destination
    // page counted from 1 in "destpageposfrom1".
    const ToolResult json =
            runTool(QStringLiteral("qpdf"),
                    { QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), pdf });
    ASSERT_EQ(json.exitCode, 0) << json.output.toStdString();
    const QJsonArray outlines =
            QJsonDocument::fromJson(json.output.toUtf8()).object().value("outlines").toArray();
    ASSERT_EQ(std::size_t(outlines.size()), expected.size());
    for (qsizetype i = 0; i < outlines.size(); ++i) {
        const QJsonObject item = outlines[i].toObject();
        EXPECT_EQ(item.value("title").toString(), expected[std::size_t(i)].first) << i;
        EXPECT_EQ(item.value("destpageposfrom1").toInt(), expected[std::size_t(i)].second) << i;
    }
}

TEST_F(PdfWriterTest, TheLogoIsOneObjectDrawnFromEveryPage)
{
    const QString pdf = path("report.pdf");
    const int pages = writePdf(report, pdf);
    ASSERT_GE(pages, 3);
    const ToolResult shown =
            runTool(QStringLiteral("qpdf"),
                    { QStringLiteral("--show-pages"), QStringLiteral("--with-images"), pdf });
    ASSERT_EQ(shown.exitCode, 0) << shown.output.toStdString();
    // "    /Im0: 5 0 R, 120 x 48" under each page.
    static const QRegularExpression image(QStringLiteral("/\\w+: (\\d+) 0 R, 120 x 48"));
    QStringList objects;
    // Each match captures the object number of one 120 by 48 image entry in qpdf's listing.
    for (auto it = image.globalMatch(shown.output); it.hasNext();)
        objects << it.next().captured(1);
    // One entry per page shows that every page draws the image.
    ASSERT_EQ(objects.size(), pages) << shown.output.toStdString();
    // Every entry names the same object as the first, so the image is stored once however many
    // pages use it.
    EXPECT_EQ(objects.count(objects.front()), pages) << shown.output.toStdString();
}

// The writer encodes pages on its own thread, after the layout has moved on: a font or an
// image that the layout adds to the document's resources after a page was handed over must
// reach the pages that use it, and the pages before must keep theirs.
TEST_F(PdfWriterTest, FontsAndImagesAddedAfterAPageWasHandedOverReachTheLaterPages)
{
    // All three pages share one resource table, so indices handed out earlier stay valid for later
    // pages while new entries are appended.
    auto resources = std::make_shared<PageResources>(210.0, 297.0);
    const auto pageOf = [&](int number, const std::vector<DisplayItem> &items) {
        PageBuilder builder;
        for (const DisplayItem &item : items)
            builder.add(item);
        return builder.finish(number, resources);
    };
    const QString pdf = path("grown.pdf");
    PdfWriter writer(pdf);
    // This index is taken before the first page is built and used again on page 3, after two more
    // fonts were added.
    const int regular = resources->fontIndex(FontSpec::regular(10));
    writer.addPage(
            pageOf(1, { TextRun{ 20.0, 30.0, regular, QStringLiteral("Primeira página") } }));
    // Added while the first page may still wait for the writer's thread.
    const int bold = resources->fontIndex(FontSpec::bolded(12));
    const int image = resources->imageIndex(logo());
    writer.addPage(pageOf(2,
                          { TextRun{ 20.0, 30.0, bold, QStringLiteral("Segunda página") },
                            ImageItem{ Box{ 20.0, 40.0, 40.0, 16.0 }, image } }));
    const int italic = resources->fontIndex(FontSpec::italicised(8));
    writer.addPage(pageOf(3,
                          { TextRun{ 20.0, 30.0, italic, QStringLiteral("Terceira página") },
                            TextRun{ 20.0, 40.0, regular, QStringLiteral("Fim") } }));
    // pageCount counts the pages added so far, before finish has been called.
    EXPECT_EQ(writer.pageCount(), 3);
    writer.finish(PdfInfo{});

    const ToolResult check = runTool(QStringLiteral("qpdf"), { QStringLiteral("--check"), pdf });
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    QStringList names;
    for (const QString &line : popplerOutput(QStringLiteral("pdffonts"), pdf)
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                       .mid(2))
        names << line.simplified().split(QLatin1Char(' ')).front().mid(7);
    names.sort();
    EXPECT_EQ(names,
              (QStringList{ "LiberationSans", "LiberationSans-Bold", "LiberationSans-Italic" }));
    QStringList texts;
    for (const PdfWord &word : pdfWords(pdf))
        texts << QStringLiteral("%1:%2").arg(word.page).arg(word.text);
    // Every page holds exactly its own words, with pages counted from 0, whether its font was
    // added before or after an earlier page was handed over.
    EXPECT_EQ(texts,
              (QStringList{ "0:Primeira", "0:página", "1:Segunda", "1:página", "2:Terceira",
                            "2:página", "2:Fim" }));
    // The image drawn on the second page only: "page num type width height ...".
    const ToolResult images =
            runTool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf });
    ASSERT_EQ(images.exitCode, 0) << images.output.toStdString();
    QStringList drawn;
    // mid(2) drops pdfimages' two heading lines; fields 0, 3 and 4 are page, width and height,
    // with pages counted from 1 here, unlike PdfWord.
    for (const QString &line : images.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        drawn << fields.value(0) + QLatin1Char(':') + fields.value(3) + QLatin1Char('x')
                        + fields.value(4);
    }
    EXPECT_EQ(drawn, (QStringList{ "2:120x48" })) << images.output.toStdString();
}

TEST_F(PdfWriterTest, NoLargerThanQtsPdfOfTheSameReport)
{
    Document document(report);
    const QString ours = path("ours.pdf");
    writePdf(document, ours);

    const QString qts = path("qt.pdf");
    {
        QPdfWriter writer(qts);
        // A4 portrait at 1200 dpi with no margins, each page painted at 1200 / MmPerInch device
        // pixels per millimetre.
        writer.setResolution(1200);
        writer.setPageLayout(
                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        for (int i = 0; i < document.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, document.page(i), 1200 / MmPerInch);
        }
    }
    const qint64 ourSize = QFileInfo(ours).size();
    const qint64 qtSize = QFileInfo(qts).size();
    ASSERT_GT(qtSize, 0);
    EXPECT_LE(ourSize, qtSize);
    // Kept in view: the pages themselves are where the two differ most.
    RecordProperty("ours", static_cast<int>(ourSize));
    RecordProperty("qt", static_cast<int>(qtSize));
}

TEST_F(PdfWriterTest, StreamingGeneratesOnceAndMatchesTheCachedDocument)
{
    const QString streamed = path("streamed.pdf");
    const int pages = writePdf(report, streamed);
    // restarts counts how often the data source was started over; the streaming write must read
    // the rows in a single pass.
    EXPECT_EQ(data->restarts(), 1);

    Document document(report);
    const QString cached = path("cached.pdf");
    // The same report laid out into a Document must give the same page count.
    EXPECT_EQ(writePdf(document, cached), pages);
    EXPECT_EQ(document.pageCount(), pages);
    // Each word becomes page:text@x,y with positions to 2 decimals, so both files must hold the
    // same words at the same places.
    const auto texts = [](const std::vector<PdfWord> &words) {
        QStringList out;
        for (const PdfWord &w : words)
            out << QStringLiteral("%1:%2@%3,%4")
                            .arg(w.page)
                            .arg(w.text)
                            .arg(w.xMin, 0, 'f', 2)
                            .arg(w.yMin, 0, 'f', 2);
        return out;
    };
    EXPECT_EQ(texts(pdfWords(streamed)), texts(pdfWords(cached)));
}

// What is in the folder besides the files named, so that a temporary file left behind shows.
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    // Hidden and system entries count too, so a temporary file with a leading dot still shows.
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!expected.contains(name))
            out << name;
    return out;
}

TEST_F(PdfWriterTest, AFailedWriteLeavesNoFileKeepsThePreviousOneAndSaysWhy)
{
    struct Case
    {
        const char *name;
        QString target;
        rlim_t sizeLimit; // 0: none
        const char *reason;
    };
    const QString previous = path("previous.pdf");
    // Four ways to fail: a missing folder, a target that is the folder itself, a character device,
    // and a write cut off by a 16 KiB size limit while replacing the previous file itself.
    const std::vector<Case> cases = {
        { "missing folder", path("missing-folder/report.pdf"), 0, "a pasta não existe" },
        { "a folder of that name", dir.path(), 0, "não é de um arquivo comum" },
        { "a device of that name", QStringLiteral("/dev/full"), 0, "não é de um arquivo comum" },
        { "disk full part way", previous, 16 * 1024, "o arquivo passou do tamanho permitido" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same known contents, so one case that overwrote the file
        // cannot hide behind the case before it.
        QFile old(previous);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("the previous report");
        old.close();
        try {
            // The limit lives only inside the try block, so it is gone before the checks on the
            // folder and on the previous file.
            std::unique_ptr<norva::test::FileSizeLimit> limit;
            if (c.sizeLimit)
                limit = std::make_unique<norva::test::FileSizeLimit>(c.sizeLimit);
            writePdf(report, c.target);
            ADD_FAILURE() << "no failure reported";
        } catch (const ReportError &e) {
            const QString message = QString::fromUtf8(e.what());
            // Every failure starts with the same Portuguese sentence and then names the reason of
            // its case.
            EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível gravar o arquivo PDF")))
                    << e.what();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << e.what();
        }
        // Only previous.pdf is in the folder: no temporary or partial file remains.
        EXPECT_EQ(leftovers(dir.path(), { QStringLiteral("previous.pdf") }), QStringList());
        QFile kept(previous);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("the previous report"));
    }
    struct stat device
    {
    };
    // Confirms that /dev/full is a character device here, so the device case really tested a
    // target that is not a regular file.
    ASSERT_EQ(stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

TEST_F(PdfWriterTest, AFailingHandlerLeavesNoFile)
{
    int rows = 0;
    // Counts the calls of the detail's before-print handler and throws at the 120th, part way
    // through the 150 rows and so while writing is under way.
    report.detail().setBeforePrint([&] {
        if (++rows == 120)
            throw std::runtime_error("the handler failed");
    });
    const QString target = path("report.pdf");
    // The handler's own exception reaches the caller as std::runtime_error, not turned into a
    // ReportError.
    EXPECT_THROW(writePdf(report, target), std::runtime_error);
    // Not even a partly written or temporary file is left in the folder.
    EXPECT_EQ(leftovers(dir.path(), {}), QStringList());
}

} // namespace

// The banded report engine checked through its display lists: band order and positions,
// group breaks, repeated headers, footers with the last row current, running sums, page breaks,
// empty data, grown and cut texts, word-wrapped bands, failing handlers and lazy generation.
#include "ReportTestSupport.h"

#include "platform/reporting/Document.h"
#include "platform/reporting/ReportError.h"
#include "platform/reporting/TextSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

using namespace norva::reporting;
using namespace norva::reporting::test;
using norva::db::Value;

namespace {

const FontSpec f8 = FontSpec::regular(8);
constexpr double Margin = 6.35;
constexpr double Tolerance = 0.002; // mm; positions are stored to the micrometre

std::vector<MemoryDataSource::Row> rowsOf(std::initializer_list<MemoryDataSource::Row> rows)
{
    // Turns a braced list of rows into the vector MemoryDataSource takes.
    return rows;
}

QStringList list(std::initializer_list<const char *> items)
{
    // Reads each literal as UTF-8, so expectations holding accented text compare equal to the page
    // texts.
    QStringList out;
    for (const char *s : items)
        out << QString::fromUtf8(s);
    return out;
}

// Rows with an integer V from 1 to n, under columns G and V.
std::vector<MemoryDataSource::Row> numbered(int n, const char *group = "g")
{
    std::vector<MemoryDataSource::Row> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({ txt(group), whole(i) });
    return rows;
}

// Page header 20 mm, page footer 10 mm with the page number, detail 10 mm printing V: the body
// holds 297 - 2 × 6.35 - 30 = 254.3 mm, 25 detail rows.
void tallRowsLayout(Report &report)
{
    pinReport(report);
    report.pageHeader().setHeight(20.0);
    report.pageHeader().add<TextElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("PH"), f8);
    report.pageFooter().setHeight(10.0);
    // The page number box is only 1.6 mm wide; longer numbers must grow past it, as
    // PrintDateTimeAndPageNumberGrow checks.
    report.pageFooter().add<PageNumberElement>(Box{ 190, 1, 1.6, 3.2 }, f8);
    report.detail().setHeight(10.0);
    // An empty format string prints the value as it is.
    report.detail().add<FieldElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("V"), QString(), f8);
}

TEST(ReportEngine, BandsComeInOrderAtTheirPositions)
{
    Report report;
    pinReport(report);
    MemoryDataSource data(
            { "G", "V" },
            rowsOf({ { txt("A"), txt("d1") }, { txt("A"), txt("d2") }, { txt("B"), txt("d3") } }));
    report.setDataSource(&data);
    report.pageHeader().setHeight(10.0);
    report.pageHeader().add<TextElement>(Box{ 0, 0, 50, 4 }, QStringLiteral("PH"), f8);
    Group &group = report.addGroup(QStringLiteral("G"));
    group.header().setHeight(6.0);
    group.header().add<FieldElement>(Box{ 0, 1, 30, 4 }, QStringLiteral("G"), QString(), f8);
    group.footer().setHeight(7.0);
    group.footer().add<TextElement>(Box{ 2, 0.5, 20, 4 }, QStringLiteral("GF"), f8);
    report.detail().setHeight(5.0);
    report.detail().add<FieldElement>(Box{ 10, 0, 30, 4 }, QStringLiteral("V"), QString(), f8);
    report.summary().setHeight(8.0);
    report.summary().add<TextElement>(Box{ 0, 1, 20, 4 }, QStringLiteral("SUM"), f8);
    report.pageFooter().setHeight(5.0);
    report.pageFooter().add<TextElement>(Box{ 0, 0.8, 20, 4 }, QStringLiteral("PF"), f8);

    Document document(report);
    ASSERT_EQ(document.pageCount(), 1);
    const Page &page = document.page(0);
    EXPECT_EQ(page.number(), 1);
    EXPECT_DOUBLE_EQ(page.width(), 210.0);
    EXPECT_DOUBLE_EQ(page.height(), 297.0);

    struct Expected
    {
        const char *text;
        double left;
        double top;
    };
    // Tops trace band heights: page header 10, group header 6, each detail 5, group footer 7,
    // summary 8. A sits at 10 + 1, d1 at 10 + 6 = 16, d2 at 21, GF at 26 + 0.5, B's header at 26 +
    // 7 = 33, d3 at 39, GF at 44, SUM at 44 + 7 = 51; the page footer is placed at the bottom of
    // the body, not after the summary.
    const Expected expected[] = {
        { "PH", 0, Margin },
        { "A", 0, Margin + 10 + 1 },
        { "d1", 10, Margin + 16 },
        { "d2", 10, Margin + 21 },
        { "GF", 2, Margin + 26 + 0.5 },
        { "B", 0, Margin + 33 + 1 },
        { "d3", 10, Margin + 39 },
        { "GF", 2, Margin + 44 + 0.5 },
        { "SUM", 0, Margin + 51 + 1 },
        { "PF", 0, 297 - Margin - 5 + 0.8 },
    };
    const std::vector<PlacedText> texts = textsOf(page);
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(texts[i].text, QString::fromUtf8(expected[i].text));
        // x is absolute: the page margin plus the element's left within its band.
        EXPECT_NEAR(texts[i].x, Margin + expected[i].left, Tolerance);
        EXPECT_NEAR(texts[i].top, expected[i].top, Tolerance);
    }
}

TEST(ReportEngine, OuterGroupStartRestartsInnerGroups)
{
    Report report;
    pinReport(report);
    // The inner value stays "y" from the second row on; the inner group still restarts when
    // the outer one does.
    MemoryDataSource data({ "O", "I", "V" },
                          rowsOf({ { txt("o1"), txt("x"), whole(1) },
                                   { txt("o1"), txt("y"), whole(2) },
                                   { txt("o2"), txt("y"), whole(3) },
                                   { txt("o2"), txt("y"), whole(4) } }));
    report.setDataSource(&data);
    Group &outer = report.addGroup(QStringLiteral("O"));
    Group &inner = report.addGroup(QStringLiteral("I"));
    outer.header().setHeight(5);
    outer.header().add<FieldElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("O"), QString(), f8);
    inner.header().setHeight(5);
    inner.header().add<FieldElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("I"), QString(), f8);
    inner.footer().setHeight(5);
    inner.footer().add<TextElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("IF"), f8);
    outer.footer().setHeight(5);
    outer.footer().add<TextElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("OF"), f8);
    report.detail().setHeight(5);
    report.detail().add<FieldElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("V"), QString(), f8);

    Document document(report);
    EXPECT_EQ(
            stringsOf(document.page(0)),
            list({ "o1", "x", "1", "IF", "y", "2", "IF", "OF", "o2", "y", "3", "4", "IF", "OF" }));
}

TEST(ReportEngine, FooterPrintsWithTheGroupsLastRowWhileTheNextIsRead)
{
    Report report;
    pinReport(report);
    MemoryDataSource data(
            { "G", "V" },
            rowsOf({ { txt("A"), txt("a1") }, { txt("A"), txt("a2") }, { txt("B"), txt("b1") } }));
    report.setDataSource(&data);
    Group &group = report.addGroup(QStringLiteral("G"));
    group.footer().setHeight(5);
    group.footer().add<FieldElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("V"), QString(), f8);

    struct Seen
    {
        QString current;
        bool hasNext;
        QString nextGroup;
    };
    std::vector<Seen> footers;
    // Records what the data source shows at the moment each group footer is about to print.
    group.footer().setBeforePrint([&] {
        // peek(0) reads column 0 of the next row without moving, which is how the first footer
        // sees group B coming.
        footers.push_back({ data.value(QStringLiteral("V")).asText(), data.hasNext(),
                            data.hasNext() ? data.peek(0).asText() : QString() });
    });
    QString summaryRow;
    report.summary().setBeforePrint([&] { summaryRow = data.value(QStringLiteral("V")).asText(); });

    Document document(report);
    EXPECT_EQ(stringsOf(document.page(0)),
              list({ "a2", "b1" })); // a group of one row has its footer too
    ASSERT_EQ(footers.size(), 2u);
    EXPECT_EQ(footers[0].current, QStringLiteral("a2"));
    EXPECT_TRUE(footers[0].hasNext);
    EXPECT_EQ(footers[0].nextGroup, QStringLiteral("B"));
    EXPECT_EQ(footers[1].current, QStringLiteral("b1"));
    EXPECT_FALSE(footers[1].hasNext);
    // The summary also runs with the final row current, not past the end.
    EXPECT_EQ(summaryRow, QStringLiteral("b1"));
}

TEST(ReportEngine, RunningSumsResetWithTheirGroup)
{
    Report report;
    pinReport(report);
    // Binary sums would print 2,67 for 1,1 + 1,575; the engine sums in decimal.
    MemoryDataSource data({ "O", "I", "N" },
                          rowsOf({ { txt("o1"), txt("x"), num(1.1) },
                                   { txt("o1"), txt("x"), num(1.575) },
                                   { txt("o2"), txt("x"), whole(-5) },
                                   { txt("o2"), txt("y"), num(0.005) } }));
    report.setDataSource(&data);
    // Two decimals with separate positive and negative sections; the expected strings show a comma
    // as decimal separator and halves rounded away from zero (1,575 → 1,58; -4,995 → -5,00).
    const QString money = QStringLiteral("#,0.00;-#,0.00");
    Group &outer = report.addGroup(QStringLiteral("O"));
    Group &inner = report.addGroup(QStringLiteral("I"));
    report.detail().setHeight(5);
    report.detail().add<FieldElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("N"), money, f8,
                                      Align::Right);
    // A running sum in the detail prints the total so far for the current inner group; passing
    // nullptr, as the summary does, sums over the whole report.
    report.detail().add<RunningSumElement>(Box{ 30, 0, 20, 4 }, QStringLiteral("N"), &inner, money,
                                           f8);
    inner.footer().setHeight(5);
    inner.footer().add<RunningSumElement>(Box{ 30, 0, 20, 4 }, QStringLiteral("N"), &inner, money,
                                          f8);
    outer.footer().setHeight(5);
    outer.footer().add<RunningSumElement>(Box{ 60, 0, 20, 4 }, QStringLiteral("N"), &outer, money,
                                          f8);
    report.summary().setHeight(5);
    report.summary().add<RunningSumElement>(Box{ 90, 0, 20, 4 }, QStringLiteral("N"), nullptr,
                                            money, f8);

    Document document(report);
    EXPECT_EQ(stringsOf(document.page(0)),
              list({ "1,10", "1,10", "1,58", "2,68", // rows of o1/x
                     "2,68", "2,68", // footers of x and o1
                     "-5,00", "-5,00", "-5,00", // o2/x restarts x
                     "0,01", "0,01", "0,01", // o2/y
                     "-5,00", // o2: -4,995
                     "-2,32" })); // whole report

    // A second generation starts every sum again from zero.
    Document again(report);
    // Identical text means no sum carries over from the first generation.
    EXPECT_EQ(stringsOf(again.page(0)), stringsOf(document.page(0)));
}

TEST(ReportEngine, BandsThatDoNotFitMoveWholeToTheNextPage)
{
    Report report;
    tallRowsLayout(report);
    MemoryDataSource data({ "G", "V" }, numbered(60));
    report.setDataSource(&data);
    // Fits an empty page (250 of 254.3 mm) but not after the ten rows of page 3.
    report.summary().setHeight(250.0);
    report.summary().add<TextElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("SUM"), f8);

    Document document(report);
    ASSERT_EQ(document.pageCount(), 4);
    // 60 rows at 25 per page: 25, 25 and 10; after page 3's 100 mm of rows, the 250 mm summary
    // would need 350 of 254.3 mm, so it opens page 4 alone.
    const int rowsOnPage[] = { 25, 25, 10, 0 };
    int row = 1;
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const Page &page = document.page(p);
        const QStringList texts = stringsOf(page);
        // Page header first, page number last, rows in between.
        ASSERT_EQ(texts.size(), rowsOnPage[p] + 2 + (p == 3 ? 1 : 0));
        EXPECT_EQ(texts.front(), QStringLiteral("PH"));
        EXPECT_EQ(texts.back(), QString::number(p + 1));
        for (int r = 0; r < rowsOnPage[p]; ++r, ++row) {
            const PlacedText t = findText(page, QString::number(row));
            // Rows stack below the 20 mm page header at 10 mm each, restarting at the top of every
            // page.
            EXPECT_NEAR(t.top, Margin + 20 + 10 * r, Tolerance);
        }
    }
    EXPECT_NEAR(findText(document.page(3), QStringLiteral("SUM")).top, Margin + 20, Tolerance);
    // The page footer is 10 mm tall and the number sits 1 mm inside it, at the bottom of every
    // page whatever the body holds.
    EXPECT_NEAR(findText(document.page(3), QStringLiteral("4")).top, 297 - Margin - 10 + 1,
                Tolerance);
}

TEST(ReportEngine, AGroupHeaderIsNeverTheLastLineOfAPage)
{
    Report report;
    tallRowsLayout(report);
    std::vector<MemoryDataSource::Row> rows;
    for (int i = 1; i <= 24; ++i)
        rows.push_back({ txt("a"), whole(i) });
    for (int i = 25; i <= 26; ++i)
        rows.push_back({ txt("b"), whole(i) });
    MemoryDataSource data({ "G", "V" }, rows);
    report.setDataSource(&data);
    Group &group = report.addGroup(QStringLiteral("G"));
    group.header().setHeight(4);
    group.header().add<FieldElement>(Box{ 0, 0, 10, 4 }, QStringLiteral("G"), QString(), f8);
    group.setOutline(QString());
    int headers = 0;
    group.header().setBeforePrint([&] { ++headers; });

    // Page 1: a's header and 24 rows take 244 of 254.3 mm; b's header would fit (248) but not
    // its first row (258), so both open page 2.
    Document document(report);
    ASSERT_EQ(document.pageCount(), 2);
    // Page 1 ends with its page number, with nothing of group b before it.
    EXPECT_EQ(stringsOf(document.page(0)).back(), QStringLiteral("1"));
    EXPECT_FALSE(stringsOf(document.page(0)).contains(QStringLiteral("b")));
    EXPECT_EQ(stringsOf(document.page(1)).mid(0, 3), list({ "PH", "b", "25" }));
    EXPECT_NEAR(findText(document.page(1), QStringLiteral("b")).top, Margin + 20, Tolerance);
    // b's header opens the body of page 2, and its first row follows 4 mm lower, the header's
    // height.
    EXPECT_NEAR(findText(document.page(1), QStringLiteral("25")).top, Margin + 24, Tolerance);
    // Each header's handler ran once.
    EXPECT_EQ(headers, 2);
    // The outline names each group where its header landed.
    EXPECT_EQ(document.page(0).outline(),
              (std::vector<OutlineEntry>{ { QStringLiteral("a"), Margin + 20 } }));
    EXPECT_EQ(document.page(1).outline(),
              (std::vector<OutlineEntry>{ { QStringLiteral("b"), Margin + 20 } }));
}

TEST(ReportEngine, SearchedTextIsFoundWhereItIsDrawn)
{
    Report report;
    pinReport(report);
    report.detail().setHeight(10.0);
    report.detail().add<TextElement>(Box{ 10, 2, 80, 4 }, QStringLiteral("Total de total"), f8);
    MemoryDataSource data({ "V" }, { { whole(1) } });
    report.setDataSource(&data);
    Document document(report);
    const Page &page = document.page(0);
    const PlacedText run = findText(page, QStringLiteral("Total de total"));

    // Letter case aside, both occurrences, each box over its letters.
    const std::vector<QRectF> boxes = norva::reporting::findMatches(page, QStringLiteral("TOTAL"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].left(), run.x, Tolerance);
    EXPECT_NEAR(boxes[0].width(), measuredWidth(f8, QStringLiteral("Total")), Tolerance);
    EXPECT_NEAR(boxes[1].left(), run.x + measuredWidth(f8, QStringLiteral("Total de ")), Tolerance);
    EXPECT_NEAR(boxes[0].top(), run.baseline - ascentOf(f8), Tolerance);
    EXPECT_TRUE(norva::reporting::findMatches(page, QStringLiteral("ausente")).empty());
    EXPECT_TRUE(norva::reporting::findMatches(page, QString()).empty());
}

TEST(ReportEngine, MarkedGroupHeadersRepeatOnFollowingPages)
{
    Report report;
    tallRowsLayout(report);
    std::vector<MemoryDataSource::Row> rows;
    for (int i = 1; i <= 24; ++i)
        rows.push_back({ txt("o1"), txt("i"), whole(i) });
    for (int i = 25; i <= 54; ++i)
        rows.push_back({ txt("o2"), txt("i"), whole(i) });
    MemoryDataSource data({ "O", "I", "V" }, rows);
    report.setDataSource(&data);
    Group &outer = report.addGroup(QStringLiteral("O"));
    outer.setRepeatHeader(true);
    outer.header().setHeight(10);
    outer.header().add<TextElement>(Box{ 0, 0, 10, 4 }, QStringLiteral("OH"), f8);
    outer.header().add<FieldElement>(Box{ 20, 0, 10, 4 }, QStringLiteral("O"), QString(), f8);
    Group &inner = report.addGroup(QStringLiteral("I"));
    inner.header().setHeight(4);
    inner.header().add<TextElement>(Box{ 0, 0, 10, 4 }, QStringLiteral("IH"), f8);
    int outerHeaders = 0;
    int innerHeaders = 0;
    outer.header().setBeforePrint([&] { ++outerHeaders; });
    inner.header().setBeforePrint([&] { ++innerHeaders; });

    // Page 1: OH, IH and 24 rows fill 254 mm; the o2 header does not fit. Page 2 opens with
    // the o2 group's own start (not a repetition), page 3 with the repeated o2 header only.
    Document document(report);
    // Page 2: OH, IH and rows 25 to 48 fill 10 + 4 + 240 = 254 mm again, leaving 49 to 54 for page
    // 3.
    ASSERT_EQ(document.pageCount(), 3);
    EXPECT_EQ(stringsOf(document.page(0)).mid(0, 4), list({ "PH", "OH", "o1", "IH" }));
    EXPECT_EQ(stringsOf(document.page(1)).mid(0, 5), list({ "PH", "OH", "o2", "IH", "25" }));
    EXPECT_EQ(stringsOf(document.page(1)).count(QStringLiteral("OH")), 1);
    // The repetition prints only the marked outer header: no inner header on page 3, whose inner
    // group began on page 2.
    EXPECT_EQ(stringsOf(document.page(2)),
              list({ "PH", "OH", "o2", "49", "50", "51", "52", "53", "54", "3" }));
    EXPECT_NEAR(findText(document.page(2), QStringLiteral("OH")).top, Margin + 20, Tolerance);
    // Rows start below the repeated 10 mm header.
    EXPECT_NEAR(findText(document.page(2), QStringLiteral("49")).top, Margin + 30, Tolerance);
    // The outer handler runs for the repetition as well: twice for real group starts, once on page
    // 3.
    EXPECT_EQ(outerHeaders, 3);
    EXPECT_EQ(innerHeaders, 2);
}

TEST(ReportEngine, NoRowsGiveOneBlankPage)
{
    Report report;
    tallRowsLayout(report);
    MemoryDataSource data({ "G", "V" }, {});
    report.setDataSource(&data);
    report.summary().setHeight(5);
    report.summary().add<TextElement>(Box{ 0, 0, 20, 4 }, QStringLiteral("SUM"), f8);
    int reportStarts = 0;
    int bandHandlers = 0;
    report.setBeforePrint([&] { ++reportStarts; });
    // The same counter goes on all four bands, page header and footer included; staying at zero
    // shows the blank page prints no band at all.
    for (Band *band :
         { &report.pageHeader(), &report.detail(), &report.summary(), &report.pageFooter() })
        band->setBeforePrint([&] { ++bandHandlers; });

    Document document(report);
    EXPECT_EQ(document.pageCount(), 1);
    EXPECT_TRUE(document.page(0).isBlank());
    EXPECT_TRUE(document.page(0).items().empty());
    // The report's own handler still runs once, even without rows.
    EXPECT_EQ(reportStarts, 1);
    EXPECT_EQ(bandHandlers, 0);
    // Asking past the only page is a ReportError.
    EXPECT_THROW(document.page(1), ReportError);

    // A report with no data source at all also gives a single blank page.
    Report withoutData;
    pinReport(withoutData);
    Document none(withoutData);
    EXPECT_EQ(none.pageCount(), 1);
    EXPECT_TRUE(none.page(0).isBlank());
}

TEST(ReportEngine, TextsGrowKeepingTheirAlignmentOrAreCutAtTheirBox)
{
    Report report;
    pinReport(report);
    MemoryDataSource data({ "V", "S" },
                          rowsOf({ { num(123456789.5),
                                     txt("Fornecedor com razão social muito comprida Ltda") } }));
    report.setDataSource(&data);
    Band &header = report.pageHeader();
    header.setHeight(30);
    // Both boxes are narrower than their texts; auto size is on here, and the texts must grow
    // without being cut.
    header.add<TextElement>(Box{ 10, 0, 5, 4 }, QStringLiteral("Cresce para a direita"), f8,
                            Align::Left);
    header.add<TextElement>(Box{ 100, 0, 5, 4 }, QStringLiteral("Cresce para a esquerda"), f8,
                            Align::Right);
    header.add<TextElement>(Box{ 150, 0, 4, 4 }, QStringLiteral("Centro"), f8, Align::Center);
    auto &programmed = header.add<TextElement>(Box{ 10, 5, 20, 4 }, QString(), f8, Align::Left);
    // With auto size off the text is cut at its box; the text here is set only by the header's
    // handler, just before printing.
    programmed.setAutoSize(false);
    header.setBeforePrint(
            [&] { programmed.setText(QStringLiteral("0 - <Todos> os fornecedores do grupo")); });
    auto &fits = header.add<TextElement>(Box{ 10, 10, 20, 4 }, QStringLiteral("Cabe"), f8);
    // Auto size is off but the text fits its 20 mm box, so it is left uncut.
    fits.setAutoSize(false);
    report.detail().setHeight(5);
    // The formatted number is wider than its 10 mm box; this field's text is cut, not grown.
    report.detail().add<FieldElement>(Box{ 50, 0, 10, 4 }, QStringLiteral("V"),
                                      QStringLiteral("#,0.00;-#,0.00"), f8, Align::Right);
    report.detail().add<FieldElement>(Box{ 70, 0, 30, 4 }, QStringLiteral("S"), QString(), f8,
                                      Align::Left);

    Document document(report);
    const Page &page = document.page(0);

    const PlacedText left = findText(page, QStringLiteral("Cresce para a direita"));
    EXPECT_FALSE(left.clipped);
    EXPECT_NEAR(left.x, Margin + 10, Tolerance);
    const PlacedText right = findText(page, QStringLiteral("Cresce para a esquerda"));
    EXPECT_FALSE(right.clipped);
    // Right-aligned, it grows leftwards: the right edge stays at the box's right, 100 + 5 mm.
    EXPECT_NEAR(right.right, Margin + 105, Tolerance);
    const PlacedText centre = findText(page, QStringLiteral("Centro"));
    // Centred, it grows on both sides around the box's middle, 150 + 4/2 = 152 mm.
    EXPECT_NEAR((centre.x + centre.right) / 2, Margin + 152, Tolerance);
    EXPECT_FALSE(findText(page, QStringLiteral("Cabe")).clipped);

    // Cut texts keep the characters that start inside the box (left-aligned), or end inside
    // it (right-aligned), and are clipped at the box edges.
    struct CutCase
    {
        QString full;
        double boxLeft;
        double boxRight;
        Align align;
    };
    const CutCase cuts[] = {
        { QStringLiteral("0 - <Todos> os fornecedores do grupo"), Margin + 10, Margin + 30,
          Align::Left },
        { QStringLiteral("Fornecedor com razão social muito comprida Ltda"), Margin + 70,
          Margin + 100, Align::Left },
        { QStringLiteral("123.456.789,50"), Margin + 50, Margin + 60, Align::Right },
    };
    const std::vector<PlacedText> texts = textsOf(page);
    for (const CutCase &c : cuts) {
        SCOPED_TRACE(c.full.toStdString());
        // Each case has a distinct box left, so the clipped text is found by its clip edge.
        auto it = std::find_if(texts.begin(), texts.end(), [&](const PlacedText &t) {
            return t.clipped && std::abs(t.clipLeft - c.boxLeft) < Tolerance;
        });
        ASSERT_NE(it, texts.end());
        EXPECT_NEAR(it->clipLeft, c.boxLeft, Tolerance);
        EXPECT_NEAR(it->clipRight, c.boxRight, Tolerance);
        // Fewer characters than the full text: the cut dropped some.
        ASSERT_LT(it->text.size(), c.full.size());
        if (c.align == Align::Left) {
            EXPECT_TRUE(c.full.startsWith(it->text));
            EXPECT_NEAR(it->x, c.boxLeft, Tolerance);
            // The last kept character starts inside the box, the first dropped one would not.
            EXPECT_LT(it->x + measuredWidth(f8, it->text.chopped(1)), c.boxRight);
            // The kept text reaches or crosses the right edge, and is clipped there.
            EXPECT_GE(it->right, c.boxRight);
        } else {
            EXPECT_TRUE(c.full.endsWith(it->text));
            EXPECT_NEAR(it->right, c.boxRight, Tolerance);
            // Mirror of the left case: the first kept character ends inside the box, and the text
            // starts at or left of the box's left.
            EXPECT_GT(it->x + measuredWidth(f8, it->text.left(1)), c.boxLeft);
            EXPECT_LE(it->x, c.boxLeft);
        }
    }
}

TEST(ReportEngine, WrappedFieldStretchesItsBand)
{
    Report report;
    pinReport(report);
    const QString longText = QStringLiteral("Conta contábil não encontrada para o documento de "
                                            "entrada; verifique o cadastro da natureza "
                                            "de operação e do plano de contas da empresa antes de "
                                            "contabilizar novamente.\nSegunda linha.");
    MemoryDataSource data(
            { "K", "D" },
            rowsOf({ { txt("k1"), Value::text(longText) }, { txt("k2"), txt("curto") } }));
    report.setDataSource(&data);
    // The band's own height is one line; the wrapped field must stretch it.
    report.detail().setHeight(3.704);
    report.detail().add<FieldElement>(Box{ 0, 0, 15, 3.704 }, QStringLiteral("K"), QString(), f8);
    report.detail().add<WrappedFieldElement>(Box{ 20, 0, 40, 3.704 }, QStringLiteral("D"), f8);

    Document document(report);
    const std::vector<PlacedText> texts = textsOf(document.page(0));
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0].text, QStringLiteral("k1"));
    QStringList lines;
    // The wrapped lines come before k2 in the display list; the loop stops at k2.
    for (std::size_t i = 1; i < texts.size() && texts[i].text != QStringLiteral("k2"); ++i) {
        EXPECT_LE(texts[i].right, Margin + 60 + Tolerance) << texts[i].text.toStdString();
        EXPECT_NEAR(texts[i].x, Margin + 20, Tolerance);
        // No page header here, so line i - 1 sits i - 1 line spacings below the top margin.
        EXPECT_NEAR(texts[i].top, Margin + static_cast<double>(i - 1) * lineSpacingOf(f8),
                    Tolerance);
        lines << texts[i].text;
    }
    ASSERT_GT(lines.size(), 3);
    // Every word is there, in order, and the line break of the text is kept.
    EXPECT_EQ(lines.join(QLatin1Char(' ')),
              QString(longText).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    EXPECT_EQ(lines.back(), QStringLiteral("Segunda linha."));
    // The next row starts below the stretched band.
    EXPECT_NEAR(findText(document.page(0), QStringLiteral("k2")).top,
                Margin + lines.size() * lineSpacingOf(f8), Tolerance);
    EXPECT_NEAR(findText(document.page(0), QStringLiteral("curto")).top,
                Margin + lines.size() * lineSpacingOf(f8), Tolerance);
}

TEST(ReportEngine, WrappedTextTallerThanAPageContinuesOnTheNext)
{
    Report report;
    pinReport(report);
    report.pageFooter().setHeight(10);
    report.pageFooter().add<PageNumberElement>(Box{ 190, 1, 2, 3 }, f8);
    QStringList words;
    // 2500 words, far more than one page's height of lines.
    for (int i = 0; i < 2500; ++i)
        words << QStringLiteral("palavra%1").arg(i);
    MemoryDataSource data({ "D" }, rowsOf({ { Value::text(words.join(QLatin1Char(' '))) } }));
    report.setDataSource(&data);
    report.detail().setHeight(3.7);
    report.detail().add<WrappedFieldElement>(Box{ 0, 0, 190, 3.7 }, QStringLiteral("D"), f8);

    Document document(report);
    const int pages = document.pageCount();
    ASSERT_GE(pages, 2);
    QStringList seen;
    for (int p = 0; p < pages; ++p) {
        const std::vector<PlacedText> texts = textsOf(document.page(p));
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, QString::number(p + 1));
        // Each page's text starts at the top margin: the continuation has no leftover band offset.
        EXPECT_NEAR(texts.front().top, Margin, Tolerance) << "page " << p + 1;
        for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
            // Every line's baseline stays above the 10 mm page footer; the page number, last in
            // the list, is left out.
            EXPECT_LE(texts[i].baseline, 297 - Margin - 10);
            seen << texts[i].text.split(QLatin1Char(' '));
        }
    }
    // The words across all pages, in order, are exactly those given: none lost or repeated at a
    // page break.
    EXPECT_EQ(seen, words);
}

TEST(ReportEngine, FailingHandlerEndsGenerationAndKeepsEarlierPages)
{
    Report report;
    tallRowsLayout(report);
    MemoryDataSource data({ "G", "V" }, numbered(200));
    report.setDataSource(&data);
    report.detail().setBeforePrint([&] {
        // Column 1 is V; the handler throws before row 100 prints.
        if (data.value(1).asInteger() == 100)
            throw std::runtime_error("ORA-01476: divisor is equal to zero");
    });

    Document document(report);
    const QStringList firstPage = stringsOf(document.page(0));
    try {
        // Asking for a page beyond the failure passes the handler's exception to the caller
        // unchanged.
        document.page(5);
        FAIL() << "no failure reached the caller";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "ORA-01476: divisor is equal to zero");
    }
    // Row 100 is the last of page 4: pages 1 to 3 were complete.
    EXPECT_EQ(document.generatedPageCount(), 3);
    EXPECT_FALSE(document.isComplete());
    EXPECT_EQ(stringsOf(document.page(0)), firstPage);
    // Index 2 is page 3, whose last row is 75.
    EXPECT_EQ(findText(document.page(2), QStringLiteral("75")).text, QStringLiteral("75"));
    // A document whose generation failed keeps throwing for any page it does not have, and for
    // pageCount().
    EXPECT_THROW(document.page(3), std::runtime_error);
    EXPECT_THROW(document.pageCount(), std::runtime_error);
}

TEST(ReportEngine, MissingColumnsAreReported)
{
    struct Case
    {
        const char *name;
        std::function<void(Report &)> build;
    };
    const Case cases[] = {
        { "break column",
          [](Report &r) {
              r.addGroup(QStringLiteral("NOPE"));
          } },
        { "field",
          [](Report &r) {
              r.detail().add<FieldElement>(Box{ 0, 0, 10, 4 }, QStringLiteral("NOPE"));
          } },
        { "running sum",
          [](Report &r) {
              r.summary().add<RunningSumElement>(Box{ 0, 0, 10, 4 }, QStringLiteral("NOPE"),
                                                 nullptr);
          } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        tallRowsLayout(report);
        MemoryDataSource data({ "G", "V" }, numbered(3));
        report.setDataSource(&data);
        // Each case names NOPE, which the data source lacks; building the report does not
        // complain, and the error comes only when a page is generated.
        c.build(report);
        Document document(report);
        EXPECT_THROW(document.page(0), ReportError);
    }
}

TEST(ReportEngine, PagesAreGeneratedOnlyWhenAskedFor)
{
    Report report;
    tallRowsLayout(report);
    MemoryDataSource data({ "G", "V" }, numbered(100000));
    report.setDataSource(&data);

    Document document(report);
    // Making the document restarts nothing.
    EXPECT_EQ(data.restarts(), 0); // making the document reads nothing
    EXPECT_EQ(stringsOf(document.page(0)).mid(0, 3), list({ "PH", "1", "2" }));
    EXPECT_EQ(document.generatedPageCount(), 1);
    // 25 rows for page 1, plus at most the row that did not fit.
    EXPECT_LE(data.position(), 26u); // the first page's rows and the one that did not fit
    EXPECT_EQ(document.page(9).number(), 10);
    // Ten pages of 25 rows each, plus at most one row read ahead.
    EXPECT_LE(data.position(), 251u);
    // 100000 rows at 25 per page; counting the pages generates them all.
    EXPECT_EQ(document.pageCount(), 4000);
    EXPECT_TRUE(document.isComplete());
    // The last page starts at row 3999 × 25 + 1 = 99976.
    EXPECT_EQ(stringsOf(document.page(3999)).mid(0, 2), list({ "PH", "99976" }));
}

TEST(ReportEngine, AnotherGenerationOfTheSameReportDoesNotDisturbAnEarlierDocument)
{
    Report report;
    tallRowsLayout(report);
    MemoryDataSource data({ "G", "V" }, numbered(120));
    report.setDataSource(&data);
    int starts = 0;
    report.setBeforePrint([&] { ++starts; });

    Document preview(report);
    const Page &first = preview.page(0);
    const QStringList firstTexts = stringsOf(first);
    // Both documents read the same data source; the second generation moves it away from where the
    // preview stopped.
    Document printing(report); // printing from the preview generates the report again
    // 120 rows at 25 per page give 4 full pages and one of 20.
    EXPECT_EQ(printing.pageCount(), 5);
    EXPECT_EQ(starts, 2);
    // The preview goes on from its own pages: it starts over and skips those it has.
    EXPECT_EQ(stringsOf(preview.page(3)), stringsOf(printing.page(3)));
    // The preview starts its generation over, a third run of the report's handler, and skips the
    // pages it already holds.
    EXPECT_EQ(starts, 3);
    // Pages already generated stay where they were; the restart does not replace them.
    EXPECT_EQ(&preview.page(0), &first);
    EXPECT_EQ(stringsOf(first), firstTexts);
    EXPECT_EQ(preview.pageCount(), 5);
}

TEST(ReportEngine, FieldsOfASecondResultPrintItsCurrentRow)
{
    Report report;
    pinReport(report);
    MemoryDataSource data({ "G", "V" }, rowsOf({ { txt("A"), whole(1) }, { txt("B"), whole(2) } }));
    MemoryDataSource totals({ "TOTAL_PREVISAO" }, {});
    report.setDataSource(&data);
    Group &group = report.addGroup(QStringLiteral("G"));
    group.footer().setHeight(5);
    // This field reads from totals, not the report's data source; the lower-case name matches
    // TOTAL_PREVISAO.
    group.footer().add<FieldElement>(Box{ 0, 0, 30, 4 }, QStringLiteral("total_previsao"),
                                     QStringLiteral("#,0.00"), f8, Align::Right, &totals);
    // As a handler that reopens a totals query for the closing group would.
    group.footer().setBeforePrint([&] {
        // Column 0 is G of the closing group's last row, still current while its footer prints.
        if (data.value(0).asText() == QStringLiteral("A"))
            totals.setRows({ { num(1234.5) } });
        else
            totals.setRows({});
        // Rows are set before restart so the field sees the first new row; B's empty totals leave
        // its footer without text.
        totals.restart();
    });
    Document document(report);
    // Only A's footer prints a total, with a dot for thousands and a comma for decimals.
    EXPECT_EQ(stringsOf(document.page(0)), list({ "1.234,50" }));
}

TEST(ReportEngine, RulesImagesAndCheckBoxes)
{
    Report report;
    pinReport(report);
    MemoryDataSource data({ "V" }, rowsOf({ { whole(1) }, { whole(2) } }));
    report.setDataSource(&data);
    QImage logo(40, 16, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    Band &header = report.pageHeader();
    header.setHeight(38.9);
    header.add<ImageElement>(Box{ 1.6, 1.3, 41.0, 16.1 }, logo);
    // A horizontal line from left 0.8 at top 19.1, 197.6 mm long, as the checks on items[1] show.
    header.add<RuleElement>(0.8, 19.1, 197.6);
    // A line along the bottom edge of the box, at 38.9 mm.
    header.add<RuleElement>(Box{ 0, 0, 197.6, 38.9 }, RuleElement::Edge::Bottom);
    header.add<CheckBoxElement>(Box{ 20.9, 32.5, 4.0, 4.5 }, true);
    header.add<CheckBoxElement>(Box{ 61.1, 32.5, 4.0, 4.5 }, false);
    auto &hidden = header.add<TextElement>(Box{ 0, 0, 10, 4 }, QStringLiteral("oculto"), f8);
    // A hidden element leaves no item in the display list.
    hidden.setVisible(false);
    // Two 200 mm detail rows can't share a body of 297 - 12.7 - 38.9 = 245.4 mm, so each row takes
    // a page and the header repeats on both.
    report.detail().setHeight(200);

    Document document(report);
    ASSERT_EQ(document.pageCount(), 2);
    // Rules are 0.75 pt wide, converted to millimetres: about 0.265 mm.
    const double rule = 0.75 * 25.4 / 72;
    // The check box square is 0.75 of the box's width, 3 mm here.
    const double side = 0.75 * 4.0;
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const std::vector<DisplayItem> items = document.page(p).items();
        // The detail has no elements, so each page holds only the page header's items.
        ASSERT_EQ(items.size(), 7u); // image, 2 rules, ticked box (square, 2 strokes), empty box
        const auto &image = std::get<ImageItem>(items[0]);
        EXPECT_NEAR(image.box.left, Margin + 1.6, Tolerance);
        EXPECT_NEAR(image.box.top, Margin + 1.3, Tolerance);
        EXPECT_NEAR(image.box.width, 41.0, Tolerance);
        EXPECT_NEAR(image.box.height, 16.1, Tolerance);
        // The item points into the page's resources by index; every page uses index 0.
        EXPECT_EQ(image.image, 0); // one shared image for every page
        const auto &top = std::get<LineItem>(items[1]);
        EXPECT_NEAR(top.x1, Margin + 0.8, Tolerance);
        EXPECT_NEAR(top.x2, Margin + 0.8 + 197.6, Tolerance);
        EXPECT_NEAR(top.y1, Margin + 19.1, Tolerance);
        EXPECT_NEAR(top.y2, Margin + 19.1, Tolerance);
        EXPECT_NEAR(top.width, rule, Tolerance);
        EXPECT_NEAR(std::get<LineItem>(items[2]).y1, Margin + 38.9, Tolerance);
        const auto &ticked = std::get<RectItem>(items[3]);
        EXPECT_FALSE(ticked.filled);
        EXPECT_NEAR(ticked.box.left, Margin + 20.9, Tolerance);
        EXPECT_NEAR(ticked.box.width, side, Tolerance);
        // The square is centred vertically: (4.5 - 3) / 2 = 0.75 mm below the box top.
        EXPECT_NEAR(ticked.box.top, Margin + 32.5 + (4.5 - side) / 2, Tolerance);
        EXPECT_TRUE(std::holds_alternative<LineItem>(items[4]));
        EXPECT_TRUE(std::holds_alternative<LineItem>(items[5]));
        EXPECT_NEAR(std::get<RectItem>(items[6]).box.left, Margin + 61.1, Tolerance);
    }
    EXPECT_EQ(document.page(1).resources().images().size(), 1u);
    EXPECT_EQ(document.page(1).resources().image(0).size(), logo.size());
}

TEST(ReportEngine, PrintDateTimeAndPageNumberGrow)
{
    Report report;
    tallRowsLayout(report);
    report.pageFooter().add<PrintDateTimeElement>(Box{ 124.6, 0.8, 5.0, 3.3 },
                                                  QStringLiteral("dd/mm/yyyy hh:nn"), f8);
    MemoryDataSource data({ "G", "V" }, numbered(300));
    report.setDataSource(&data);
    Document document(report);
    // 300 rows at 25 per page.
    ASSERT_EQ(document.pageCount(), 12);
    const Page &last = document.page(11);
    const PlacedText number = findText(last, QStringLiteral("12"));
    EXPECT_FALSE(number.clipped);
    // Both footer texts outgrow their boxes (1.6 and 5 mm) and grow rightwards from the box's left
    // instead of being cut.
    EXPECT_NEAR(number.x, Margin + 190, Tolerance);
    const PlacedText when = findText(last, QStringLiteral("17/05/2024 08:30"));
    EXPECT_FALSE(when.clipped);
    EXPECT_NEAR(when.x, Margin + 124.6, Tolerance);
}

TEST(ReportEngine, HandlersChangeTextsAndBandVisibility)
{
    Report report;
    tallRowsLayout(report);
    MemoryDataSource data({ "G", "V" }, numbered(30));
    report.setDataSource(&data);
    auto &user = report.pageFooter().add<TextElement>(Box{ 60, 1, 17.3, 3.3 },
                                                      QStringLiteral("NomeUsuario"), f8);
    user.setName(QStringLiteral("ppNomeUsuario1"));
    report.setBeforePrint([&] {
        // Runs once at the start, so the footer shows the new text on every page instead of the
        // design text.
        report.find<TextElement>(QStringLiteral("ppNomeUsuario1"))
                ->setText(QStringLiteral("MARIA"));
    });
    // Odd rows only.
    report.detail().setBeforePrint(
            [&] { report.detail().setVisible(data.value(1).asInteger() % 2 == 1); });

    EXPECT_EQ(report.find<TextElement>(QStringLiteral("ppNomeUsuario1")), &user);
    // The lookup matches both the name and the requested element type.
    EXPECT_EQ(report.find<FieldElement>(QStringLiteral("ppNomeUsuario1")), nullptr);
    EXPECT_EQ(report.findElement(QStringLiteral("nada")), nullptr);

    Document document(report);
    ASSERT_EQ(document.pageCount(), 1);
    const QStringList texts = stringsOf(document.page(0));
    EXPECT_TRUE(texts.contains(QStringLiteral("MARIA")));
    EXPECT_FALSE(texts.contains(QStringLiteral("NomeUsuario")));
    // The last odd row, 29, prints; row 30 stays hidden.
    EXPECT_TRUE(texts.contains(QStringLiteral("29")));
    EXPECT_FALSE(texts.contains(QStringLiteral("30")));
    // Row 3 follows row 1 directly: 20 mm header plus one 10 mm row, with row 2's band skipped.
    EXPECT_NEAR(findText(document.page(0), QStringLiteral("3")).top, Margin + 30, Tolerance);
}

TEST(ReportEngine, PaperAndMarginsComeFromThePageSetup)
{
    // The inconsistency list's paper: a little off A4, with a deeper bottom margin.
    Report report;
    pinReport(report);
    // The last value is the bottom margin, as the footer's position below shows.
    report.setPageSetup(PageSetup{ 210.079, 296.863, 6.35, 6.35, 6.35, 19.05 });
    MemoryDataSource data({ "G", "V" }, numbered(200));
    report.setDataSource(&data);
    report.pageHeader().setHeight(38.1);
    report.detail().setHeight(3.704);
    report.detail().add<FieldElement>(Box{ 0.529, 0, 11.113, 3.704 }, QStringLiteral("V"),
                                      QString(), f8, Align::Right);
    report.pageFooter().setHeight(5.027);
    report.pageFooter().add<TextElement>(Box{ 0, 1, 50, 4 }, QStringLiteral("rodapé"), f8);

    Document document(report);
    const Page &page = document.page(0);
    EXPECT_DOUBLE_EQ(page.width(), 210.079);
    EXPECT_DOUBLE_EQ(page.height(), 296.863);
    EXPECT_NEAR(findText(page, QStringLiteral("rodapé")).top, 296.863 - 19.05 - 5.027 + 1,
                Tolerance);
    // Body: 296.863 - 6.35 - 19.05 - 38.1 - 5.027 = 228.336 mm, 61 rows of 3.704 mm.
    EXPECT_EQ(stringsOf(page).count(), 61 + 1);
    // Page 2 has no page header text, so its first text is the next row, 62.
    EXPECT_EQ(stringsOf(document.page(1))[0], QStringLiteral("62"));
    // Right-aligned, the field ends at the left margin plus its box's left and width.
    EXPECT_NEAR(findText(page, QStringLiteral("1")).right, 6.35 + 0.529 + 11.113, Tolerance);
}

} // namespace

// The report viewer on its own: pages asked for only when shown, page commands and numbers out
// of range, the status while pages are made, zoom geometry with the 30-pixel gaps, the page
// area's colours, and failures of generation leaving the page on display as it was.
#include "PreviewTestSupport.h"

#include "platform/reporting/Document.h"
#include "platform/reporting/viewer/ReportViewer.h"
#include "support/UiTestFixture.h"

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using norva::printing::test::GenerationFailure;
using norva::printing::test::SampleReport;
using norva::reporting::ReportViewer;
using ZoomSetting = norva::reporting::ReportViewer::ZoomSetting;

namespace {

class ViewerTest : public norva::test::UiTest
{
protected:
    void SetUp() override
    {
        viewer.resize(640, 480);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        viewer.setReport(&sample.report);
    }

    // The page on display as the viewer paints it.
    QImage shown() { return viewer.viewport()->grab().toImage(); }
    int generated() const { return viewer.document()->generatedPageCount(); }

    SampleReport sample;
    ReportViewer viewer;
};

TEST_F(ViewerTest, ShowsNothingUntilGenerated)
{
    EXPECT_EQ(viewer.document(), nullptr);
    EXPECT_EQ(viewer.absolutePageNo(), 0);
    EXPECT_EQ(viewer.status(), QString());
    EXPECT_EQ(sample.generations, 0);
    // Page commands without a document do nothing.
    viewer.nextPage();
    viewer.lastPage();
    EXPECT_EQ(viewer.absolutePageNo(), 0);
    EXPECT_EQ(sample.generations, 0);
    const QImage image = shown();
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2),
              viewer.palette().color(QPalette::Dark).rgb());
}

TEST_F(ViewerTest, GenerationWithoutAReportIsRefused)
{
    viewer.setReport(nullptr);
    EXPECT_THROW(viewer.generate(), std::logic_error);
    EXPECT_THROW(viewer.print(), std::logic_error);
}

TEST_F(ViewerTest, PagesAreMadeOnlyWhenShown)
{
    QSignalSpy pageChanges(&viewer, &ReportViewer::pageChanged);
    viewer.generate();
    EXPECT_EQ(sample.generations, 1);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(generated(), 1);
    EXPECT_FALSE(viewer.document()->isComplete());
    EXPECT_EQ(pageChanges.count(), 1);
    // The rows of page 1 have been read, and not many more.
    EXPECT_LT(sample.data->position(), std::size_t(2 * SampleReport::RowsPerPage));

    viewer.gotoPage(3);
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    EXPECT_EQ(generated(), 3);
    viewer.firstPage();
    EXPECT_EQ(generated(), 3);
    EXPECT_EQ(sample.generations, 1);
}

TEST_F(ViewerTest, PageCommands)
{
    viewer.generate();
    struct Step
    {
        const char *command;
        void (ReportViewer::*act)();
        int expected;
    } const steps[] = {
        { "prior on the first page", &ReportViewer::priorPage, 1 },
        { "next", &ReportViewer::nextPage, 2 },
        { "next", &ReportViewer::nextPage, 3 },
        { "prior", &ReportViewer::priorPage, 2 },
        { "last", &ReportViewer::lastPage, 4 },
        { "next on the last page", &ReportViewer::nextPage, 4 },
        { "first", &ReportViewer::firstPage, 1 },
    };
    for (const Step &step : steps) {
        QSignalSpy pageChanges(&viewer, &ReportViewer::pageChanged);
        (viewer.*step.act)();
        EXPECT_EQ(viewer.absolutePageNo(), step.expected) << step.command;
        // Also a command that stays on its page tells the page on display.
        EXPECT_EQ(pageChanges.count(), 1) << step.command;
    }
}

TEST_F(ViewerTest, PageNumbersOutOfRangeShowTheNearestPage)
{
    viewer.generate();
    viewer.gotoPage(2);
    const struct
    {
        int page;
        int expected;
    } cases[] = {
        { 0, 1 }, { -7, 1 }, { std::numeric_limits<int>::min(), 1 }, { 3, 3 },
        { 5, 4 }, { 99, 4 }, { std::numeric_limits<int>::max(), 4 }, { 4, 4 },
    };
    for (const auto &c : cases) {
        viewer.gotoPage(c.page);
        EXPECT_EQ(viewer.absolutePageNo(), c.expected) << "page " << c.page;
    }
    EXPECT_TRUE(viewer.document()->isComplete());
}

TEST_F(ViewerTest, StatusTellsEachPageBeingMadeThenThePageShown)
{
    QStringList statuses;
    QObject::connect(&viewer, &ReportViewer::statusChanged, [&] { statuses << viewer.status(); });
    viewer.generate();
    EXPECT_EQ(statuses, QStringList({ "Gerando a página 1...", "Página 1" }));
    statuses.clear();
    viewer.lastPage();
    // Whether the end of the report is found with page 4 or by trying for a page 5 is the
    // engine's business; the pages that exist are each told before they are made.
    ASSERT_GE(statuses.size(), 4);
    EXPECT_EQ(statuses.mid(0, 3),
              QStringList({ "Gerando a página 2...", "Gerando a página 3...",
                            "Gerando a página 4..." }));
    EXPECT_EQ(statuses.last(), QStringLiteral("Página 4 de 4"));
    statuses.clear();
    viewer.gotoPage(2);
    EXPECT_EQ(statuses, QStringList({ "Página 2 de 4" }));
}

TEST_F(ViewerTest, PageWidthLeavesThirtyPixelsOnEachSide)
{
    viewer.generate();
    ASSERT_EQ(viewer.zoomSetting(), ZoomSetting::PageWidth);
    EXPECT_EQ(viewer.zoomPercentage(), 100); // stored, not in force
    const QRect page = viewer.pageRect();
    const int width = viewer.viewport()->width();
    EXPECT_EQ(page.left(), ReportViewer::PageGap);
    EXPECT_NEAR(page.width(), width - 2 * ReportViewer::PageGap, 1);
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);
    // The page is taller than the window: it scrolls down to its bottom gap.
    EXPECT_EQ(viewer.pageEnd(),
              page.height() + 2 * ReportViewer::PageGap - viewer.viewport()->height());
    EXPECT_EQ(viewer.verticalScrollBar()->singleStep(), ReportViewer::LineStep);

    viewer.resize(800, 480);
    EXPECT_NEAR(viewer.pageRect().width(), viewer.viewport()->width() - 2 * ReportViewer::PageGap,
                1);
}

TEST_F(ViewerTest, WholePageFitsAndIsCentred)
{
    viewer.generate();
    viewer.setZoomSetting(ZoomSetting::WholePage);
    const QRect page = viewer.pageRect();
    const QSize view = viewer.viewport()->size();
    // A4 portrait in a landscape area: the height fits, the page is centred across.
    EXPECT_NEAR(page.height(), view.height() - 2 * ReportViewer::PageGap, 1);
    EXPECT_NEAR(page.left(), view.width() - page.right() - 1, 1);
    EXPECT_EQ(viewer.pageEnd(), 0);
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);
}

TEST_F(ViewerTest, PercentagesAreOfTheRealSizeOnTheScreen)
{
    viewer.generate();
    const double pixelsPerMm = viewer.logicalDpiX() / 25.4;
    for (int percentage : { 10, 25, 50, 75, 100, 150 }) {
        viewer.setZoomPercentage(percentage);
        EXPECT_EQ(viewer.zoomSetting(), ZoomSetting::Percentage);
        EXPECT_DOUBLE_EQ(viewer.scale(), pixelsPerMm * percentage / 100.0);
        EXPECT_EQ(viewer.pageRect().width(), int(210.0 * pixelsPerMm * percentage / 100.0))
                << percentage;
    }
    // At 150% the page is wider than the window: it scrolls sideways, gaps included.
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(),
              viewer.pageRect().width() + 2 * ReportViewer::PageGap - viewer.viewport()->width());
    viewer.horizontalScrollBar()->setValue(40);
    EXPECT_EQ(viewer.pageRect().left(), ReportViewer::PageGap - 40);
}

TEST_F(ViewerTest, PageInTheWindowColourOnTheButtonShadowColour)
{
    viewer.generate();
    viewer.setZoomPercentage(25);
    const QImage image = shown();
    const QRect page = viewer.pageRect();
    const QRgb shadow = viewer.palette().color(QPalette::Dark).rgb();
    const QRgb sheet = viewer.palette().color(QPalette::Base).rgb();
    ASSERT_NE(shadow, sheet);
    EXPECT_EQ(image.pixel(2, 2), shadow);
    EXPECT_EQ(image.pixel(page.left() - 1, page.center().y()), shadow);
    EXPECT_EQ(image.pixel(page.right() + 1, page.center().y()), shadow);
    EXPECT_EQ(image.pixel(page.left() + 1, page.bottom() - 1), sheet);
    EXPECT_EQ(image.pixel(page.right() - 1, page.top() + 1), sheet);
    // The page's items are drawn on it: the header rule across the top of the page.
    int drawn = 0;
    for (int y = page.top(); y < page.top() + page.height() / 6; ++y)
        if (image.pixel(page.center().x(), y) != sheet)
            ++drawn;
    EXPECT_GT(drawn, 0);
}

TEST_F(ViewerTest, AnotherPageStartsAtItsTop)
{
    viewer.generate();
    viewer.verticalScrollBar()->setValue(viewer.pageEnd());
    viewer.nextPage();
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 0);
    viewer.verticalScrollBar()->setValue(100);
    viewer.gotoPage(2); // the same page: the position stays
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 100);
}

TEST_F(ViewerTest, FailureWhileGeneratingKeepsThePageOnDisplay)
{
    sample.beforeDetail = [](int row) {
        if (row == 60)
            throw GenerationFailure("falha na linha 60");
    };
    viewer.generate();
    viewer.nextPage();
    ASSERT_EQ(viewer.absolutePageNo(), 2);
    QSignalSpy pageChanges(&viewer, &ReportViewer::pageChanged);
    EXPECT_THROW(viewer.nextPage(), GenerationFailure);
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    EXPECT_EQ(viewer.status(), QStringLiteral("Página 2"));
    EXPECT_EQ(pageChanges.count(), 0);
    // The pages made before the failure are still there; later ones fail again.
    viewer.firstPage();
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_THROW(viewer.lastPage(), GenerationFailure);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
}

TEST_F(ViewerTest, FailedRegenerationKeepsThePreviousDocument)
{
    viewer.generate();
    viewer.gotoPage(2);
    norva::reporting::Document *before = viewer.document();
    sample.report.setBeforePrint([] { throw GenerationFailure("sem dados"); });
    EXPECT_THROW(viewer.generate(), GenerationFailure);
    EXPECT_EQ(viewer.document(), before);
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    EXPECT_EQ(viewer.status(), QStringLiteral("Página 2"));
}

TEST_F(ViewerTest, EachGenerationRunsTheReportAgain)
{
    viewer.generate();
    viewer.lastPage();
    viewer.generate();
    EXPECT_EQ(sample.generations, 2);
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(generated(), 1);
}

TEST_F(ViewerTest, AssigningAReportDropsTheDocument)
{
    viewer.generate();
    SampleReport other(3);
    viewer.setReport(&other.report);
    EXPECT_EQ(viewer.document(), nullptr);
    EXPECT_EQ(viewer.absolutePageNo(), 0);
    viewer.generate();
    viewer.lastPage();
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.status(), QStringLiteral("Página 1 de 1"));
}

} // namespace

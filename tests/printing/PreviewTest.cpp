// The preview window F_Preview driven with QTest events: opening on page 1 at page width, the
// controls and the context menu, paging buttons, the page number field (typed numbers, numbers
// out of range, the paging keys), the zoom list, the status line while pages are made,
// printing a page range to a PDF file through a fake print dialog, closing, and failures of
// the report's handlers while it is generated.
#include "PreviewTestSupport.h"

#include "controls/NumEdit.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/viewer/ReportViewer.h"
#include "printing/PreviewSearch.h"
#include "printing/PreviewSidePanel.h"
#include "printing/U_Preview.h"
#include "support/UiTestFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using norva::printing::TF_Preview;
using norva::printing::test::GenerationFailure;
using norva::printing::test::SampleReport;
using norva::reporting::ReportViewer;
using ZoomSetting = norva::reporting::ReportViewer::ZoomSetting;

namespace {

class PreviewTest : public norva::test::UiTest
{
public:
    void SetUp() override { open(); }

    // A new window on the sample report, shown and active, as Execute shows it but without
    // its modal loop.
    // countInBackground false: the pages are made only as they are reached, for the tests of
    // what a command that must make pages does.
    void open(bool countInBackground = true)
    {
        form = std::make_unique<TF_Preview>();
        form->ppViewer1->setCountsPagesInBackground(countInBackground);
        form->ppViewer1->setReport(&sample.report);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Types text into the page number field, all of its old text selected as on entry.
    void typePage(const QString &text)
    {
        form->NumEdit1->selectAll();
        QTest::keyClicks(form->NumEdit1, text);
    }

    ReportViewer &viewer() const { return *form->ppViewer1; }
    QScrollBar &vertical() const { return *form->ppViewer1->verticalScrollBar(); }
    QWidget *focused() const { return QApplication::focusWidget(); }

    SampleReport sample; // outlives the window that shows it
    std::unique_ptr<TF_Preview> form;
};

TEST_F(PreviewTest, OpensOnPageOneAtPageWidth)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Visualização"));
    EXPECT_TRUE(form->isMaximized());
    EXPECT_TRUE(form->Executed);
    EXPECT_EQ(sample.generations, 1);
    EXPECT_EQ(focused(), form->NumEdit1);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(form->NumEdit1->value(), 1.0);
    EXPECT_EQ(form->NumEdit1->text(), QStringLiteral("1"));
    EXPECT_EQ(form->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    EXPECT_EQ(viewer().zoomSetting(), ZoomSetting::PageWidth);
    EXPECT_EQ(viewer().pageRect().left(), ReportViewer::PageGap);
    // The page count follows as soon as the pages behind are counted: "de ?" until then.
    EXPECT_TRUE(form->L_Status->text().startsWith(QStringLiteral("Página 1 de ")))
            << form->L_Status->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer().document()->isComplete(); }));
    EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 1 de 4"));
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(sample.generations, 1);
}

TEST_F(PreviewTest, WithoutTheBackgroundCountOnlyPageOneIsMade)
{
    form.reset();
    open(false);
    EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 1"));
    QTest::qWait(100);
    EXPECT_EQ(viewer().document()->generatedPageCount(), 1);
}

TEST_F(PreviewTest, TheStatusSaysDeQuestionMarkUntilThePagesAreCounted)
{
    // Slow rows: the count takes a while, and the line says so meanwhile.
    form.reset();
    sample.beforeDetail = [](int) {
        QThread::msleep(3);
    };
    open();
    EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 1 de ?"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer().document()->isComplete(); }, 10000));
    EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 1 de 4"));
}

TEST_F(PreviewTest, ControlsCarryTheirCaptionsAndHints)
{
    const struct
    {
        QWidget *control;
        QString caption;
        QString hint;
    } controls[] = {
        { form->B_Sair, "&Sair", "Fechar a janela" },
        { form->B_Imprime, "&Imprime", "Imprimir o relatório" },
        { form->SpeedButton3, "", "Primeira página" },
        { form->SpeedButton4, "", "Página anterior" },
        { form->NumEdit1, "1", "Ir para a página ..." },
        { form->SpeedButton5, "", "Próxima página" },
        { form->SpeedButton6, "", "Última página" },
        { form->AdrockComboBox1, "Largura da Página", "Zoom" },
        { form->Label2, "Paginação", "" },
        { form->Label3, "Zoom", "" },
    };
    for (const auto &c : controls) {
        QString caption;
        if (auto *button = qobject_cast<QToolButton *>(c.control))
            caption = button->text();
        else if (auto *label = qobject_cast<QLabel *>(c.control))
            caption = label->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(c.control))
            caption = edit->text();
        else if (auto *list = qobject_cast<QComboBox *>(c.control))
            caption = list->currentText();
        EXPECT_EQ(caption, c.caption) << c.control->objectName().toStdString();
        EXPECT_EQ(c.control->toolTip(), c.hint) << c.control->objectName().toStdString();
    }
    // The paging box from left to right: first, previous, page number, next, last.
    const QWidget *order[] = { form->SpeedButton3, form->SpeedButton4, form->NumEdit1,
                               form->SpeedButton5, form->SpeedButton6 };
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(order[i - 1]->geometry().right(), order[i]->geometry().left()) << i;
    EXPECT_EQ(form->NumEdit1->decimals(), 0);
    EXPECT_TRUE(form->NumEdit1->showSeparator());
    EXPECT_EQ(form->NumEdit1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(form->ToolBar1->height(), 55);
    EXPECT_EQ(form->Panel1->height(), 15);
    // The viewer fills the space between the toolbar and the status line.
    EXPECT_EQ(viewer().geometry().top(), form->ToolBar1->geometry().bottom() + 1);
    EXPECT_EQ(viewer().geometry().bottom() + 1, form->Panel1->geometry().top());
}

// The colour of the text as drawn on screen: the darkest pixel of the widget's picture.
QColor inkOf(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    QColor darkest(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < darkest.lightness())
                darkest = c;
        }
    return darkest;
}

TEST_F(PreviewTest, BoxTitlesAreNavy)
{
    for (QWidget *control : std::initializer_list<QWidget *>{ form->Label2, form->Label3 }) {
        const QColor ink = inkOf(control);
        // Navy text, anti-aliased on the box's grey: blue well above red and green.
        EXPECT_GT(ink.blue(), ink.red() + 60)
                << control->objectName().toStdString() << " " << ink.name().toStdString();
        EXPECT_LT(std::max(ink.red(), ink.green()), 60) << control->objectName().toStdString();
    }
}

TEST_F(PreviewTest, ContextMenuItemsAndTheirKeys)
{
    const struct
    {
        QString caption;
        QKeySequence keys;
    } items[] = {
        { "Imprime", QKeySequence(Qt::CTRL | Qt::Key_P) },
        { "", {} },
        { "Ir para página ...", QKeySequence(Qt::CTRL | Qt::Key_G) },
        { "Zoom", QKeySequence(Qt::CTRL | Qt::Key_Z) },
        { "", {} },
        { "Sair", QKeySequence(Qt::Key_Escape) },
    };
    const QList<QAction *> actions = form->PopupMenu1->actions();
    ASSERT_EQ(actions.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(actions[i]->isSeparator(), items[i].caption.isEmpty()) << i;
        EXPECT_EQ(actions[i]->text(), items[i].caption) << i;
        EXPECT_EQ(actions[i]->shortcut(), items[i].keys) << i;
    }

    // A right click on the pages opens it.
    QWidget *pages = viewer().viewport();
    const QPoint at = pages->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, pages->mapToGlobal(at));
    QApplication::sendEvent(pages, &click);
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    form->PopupMenu1->close();
}

TEST_F(PreviewTest, FocusKeysOfTheMenu)
{
    // Ctrl+Z is also the edit box's undo key: the window's menu takes it first.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(focused(), form->AdrockComboBox1);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(focused(), form->NumEdit1);
    EXPECT_EQ(dialogs->beeps, 0);
    // Ctrl+G selects the number, so typing replaces it.
    form->NumEdit1->deselect();
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(form->NumEdit1->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(form->NumEdit1, QStringLiteral("2"));
    EXPECT_EQ(form->NumEdit1->text(), QStringLiteral("2"));
    // Coming back to the page number field does not generate the report again.
    EXPECT_EQ(sample.generations, 1);
}

TEST_F(PreviewTest, PagingButtons)
{
    const struct
    {
        QToolButton *button;
        int expected;
    } clicks[] = {
        { form->SpeedButton5, 2 }, { form->SpeedButton5, 3 }, { form->SpeedButton4, 2 },
        { form->SpeedButton6, 4 }, { form->SpeedButton5, 4 }, { form->SpeedButton3, 1 },
        { form->SpeedButton4, 1 },
    };
    for (const auto &c : clicks) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(viewer().absolutePageNo(), c.expected) << c.button->toolTip().toStdString();
        EXPECT_EQ(form->NumEdit1->value(), double(c.expected)) << c.button->toolTip().toStdString();
    }
    // The buttons never take the focus from the page number field.
    EXPECT_EQ(focused(), form->NumEdit1);
}

TEST_F(PreviewTest, TypedPageNumberShownOnEnter)
{
    typePage(QStringLiteral("3"));
    press(Qt::Key_Return);
    EXPECT_EQ(viewer().absolutePageNo(), 3);
    EXPECT_EQ(form->NumEdit1->value(), 3.0);
    EXPECT_EQ(form->NumEdit1->text(), QStringLiteral("3"));
    typePage(QStringLiteral("2"));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(viewer().absolutePageNo(), 2);
}

TEST_F(PreviewTest, LeavingThePageFieldGoesToItsPage)
{
    typePage(QStringLiteral("4"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), form->AdrockComboBox1);
    EXPECT_EQ(viewer().absolutePageNo(), 4);
}

TEST_F(PreviewTest, PageNumbersOutOfRangeShowTheNearestPage)
{
    const QString separator = form->NumEdit1->formatSettings().decimalSeparator;
    const struct
    {
        QString text;
        int expected;
    } cases[] = {
        { "0", 1 },
        { "-2", 1 },
        { "5", 4 },
        { "99", 4 },
        { "2147483648", 4 }, // one more than the largest int
        { "99999999999999999999999", 4 }, // beyond a 64-bit integer
        { QString(400, QLatin1Char('9')), 4 }, // beyond a double
        { "3" + separator + "9", 3 }, // a fraction is cut off
        { "", 1 }, // empty reads 0
    };
    for (const auto &c : cases) {
        viewer().gotoPage(2);
        form->NumEdit1->setText(c.text);
        press(Qt::Key_Return);
        EXPECT_EQ(viewer().absolutePageNo(), c.expected) << c.text.left(30).toStdString();
        // The field shows the page on display.
        EXPECT_EQ(form->NumEdit1->value(), double(c.expected)) << c.text.left(30).toStdString();
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

// The keys of the page number field, each from a page and a scroll position. Positions are
// given as a base (the top, a position from which a paging key moves freely either way, or the
// page end) plus a count of line steps.
enum class At { Top, Middle, End };
constexpr int MiddlePosition = 11 * ReportViewer::LineStep;

struct KeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    int startPage;
    At start;
    int page;
    At base;
    int steps;
};

void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class PreviewKeyTest : public PreviewTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(PreviewKeyTest, MovesAsTheKeyTableSays)
{
    const KeyCase &c = GetParam();
    const auto position = [&](At at) {
        switch (at) {
        case At::Top:
            return 0;
        case At::Middle:
            return MiddlePosition;
        case At::End:
            return viewer().pageEnd();
        }
        return -1;
    };
    viewer().gotoPage(c.startPage);
    ASSERT_GT(viewer().pageEnd(), MiddlePosition + 10 * vertical().singleStep());
    vertical().setValue(position(c.start));
    ASSERT_EQ(focused(), form->NumEdit1);

    press(c.key, c.modifiers);

    EXPECT_EQ(viewer().absolutePageNo(), c.page);
    EXPECT_EQ(form->NumEdit1->value(), double(c.page));
    EXPECT_EQ(vertical().value(), position(c.base) + c.steps * vertical().singleStep());
    EXPECT_EQ(sample.generations, 1);
}

constexpr auto None = Qt::NoModifier;
constexpr auto Ctrl = Qt::ControlModifier;

INSTANTIATE_TEST_SUITE_P(
        KeyTable, PreviewKeyTest,
        ::testing::Values(
                KeyCase{ "PageDownAtTheTop", Qt::Key_PageDown, None, 2, At::Top, 2, At::Top, 10 },
                KeyCase{ "PageDownInTheMiddle", Qt::Key_PageDown, None, 2, At::Middle, 2,
                         At::Middle, 10 },
                KeyCase{ "PageDownAtThePageEnd", Qt::Key_PageDown, None, 2, At::End, 3, At::Top,
                         0 },
                KeyCase{ "PageDownAtTheEndOfTheLastPage", Qt::Key_PageDown, None, 4, At::End, 4,
                         At::Top, 0 },
                KeyCase{ "PageUpInTheMiddle", Qt::Key_PageUp, None, 2, At::Middle, 2, At::Middle,
                         -10 },
                KeyCase{ "PageUpAtTheTop", Qt::Key_PageUp, None, 2, At::Top, 1, At::End, 0 },
                KeyCase{ "PageUpAtTheTopOfTheFirstPage", Qt::Key_PageUp, None, 1, At::Top, 1,
                         At::End, 0 },
                KeyCase{ "End", Qt::Key_End, None, 2, At::Middle, 2, At::End, 0 },
                KeyCase{ "CtrlEnd", Qt::Key_End, Ctrl, 2, At::Middle, 4, At::Top, 0 },
                KeyCase{ "CtrlShiftEnd", Qt::Key_End, Ctrl | Qt::ShiftModifier, 2, At::Middle, 2,
                         At::End, 0 },
                KeyCase{ "ShiftEnd", Qt::Key_End, Qt::ShiftModifier, 2, At::Middle, 2, At::End, 0 },
                KeyCase{ "Home", Qt::Key_Home, None, 2, At::Middle, 2, At::Top, 0 },
                KeyCase{ "CtrlHome", Qt::Key_Home, Ctrl, 3, At::Middle, 1, At::Top, 0 },
                KeyCase{ "CtrlAltHome", Qt::Key_Home, Ctrl | Qt::AltModifier, 3, At::Middle, 3,
                         At::Top, 0 },
                KeyCase{ "Up", Qt::Key_Up, None, 2, At::Middle, 2, At::Middle, -1 },
                KeyCase{ "UpAtTheTop", Qt::Key_Up, None, 2, At::Top, 2, At::Top, 0 },
                KeyCase{ "Down", Qt::Key_Down, None, 2, At::Middle, 2, At::Middle, 1 },
                KeyCase{ "ShiftDown", Qt::Key_Down, Qt::ShiftModifier, 2, At::Middle, 2, At::Middle,
                         1 },
                KeyCase{ "DownAtThePageEnd", Qt::Key_Down, None, 2, At::End, 2, At::End, 0 },
                KeyCase{ "OtherKey", Qt::Key_F5, None, 2, At::Middle, 2, At::Middle, 0 }),
        [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// A turn of the mouse wheel over the page, `notches` down (negative: up).
void wheel(QWidget *viewport, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = viewport->rect().center();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(),
                      QPoint(0, -notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

TEST_F(PreviewTest, TheWheelScrollsOnFromPageToPageAndCtrlWheelZooms)
{
    QWidget *area = viewer().viewport();
    // Down to the foot of page 1, then on into page 2 at its top.
    int turns = 0;
    while (vertical().value() < vertical().maximum() && ++turns < 200)
        wheel(area, 1);
    ASSERT_EQ(viewer().absolutePageNo(), 1);
    wheel(area, 1);
    EXPECT_EQ(viewer().absolutePageNo(), 2);
    EXPECT_EQ(vertical().value(), 0);
    EXPECT_EQ(form->NumEdit1->text(), QStringLiteral("2"));
    // Up from the top of page 2: the foot of page 1.
    wheel(area, -1);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(vertical().value(), vertical().maximum());
    // At the top of page 1 the wheel goes nowhere else.
    vertical().setValue(0);
    wheel(area, -1);
    EXPECT_EQ(viewer().absolutePageNo(), 1);

    // Ctrl+wheel steps through the zoom list's percentages from the zoom in force.
    form->AdrockComboBox1->setCurrentIndex(form->AdrockComboBox1->findText(QStringLiteral("75%")));
    form->AdrockComboBox1Change();
    wheel(area, -1, Qt::ControlModifier); // away from the reader: in
    EXPECT_EQ(form->AdrockComboBox1->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(viewer().zoomPercentage(), 100);
    wheel(area, 2, Qt::ControlModifier);
    EXPECT_EQ(form->AdrockComboBox1->currentText(), QStringLiteral("50%"));
    EXPECT_EQ(viewer().zoomPercentage(), 50);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
}

TEST_F(PreviewTest, SearchFindsTextAcrossPagesWithoutHoldingTheWindow)
{
    using norva::printing::PreviewSearch;
    PreviewSearch &search = *form->SearchBar;
    EXPECT_FALSE(search.isVisible());
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(search.isVisible());
    EXPECT_EQ(focused(), search.Edit);
    // "Linha 5" and "Linha 50" to "Linha 59": page 1 has 5, page 2 50 to 52, page 3 53 to 59.
    QTest::keyClicks(search.Edit, QStringLiteral("linha 5"));
    // The pages are searched from the event loop, not while the key is handled.
    EXPECT_TRUE(search.isSearching());
    EXPECT_TRUE(search.countText().endsWith(QStringLiteral("(procurando...)")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search.isSearching(); }));
    EXPECT_EQ(search.matchCount(), 11);
    EXPECT_EQ(search.countText(), QStringLiteral("0 de 11 ocorrências"));
    EXPECT_EQ(viewer().document()->generatedPageCount(), 4);

    const struct
    {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
        int highlightsOnPage;
        int current; // on the page
        const char *count;
    } steps[] = {
        { "Enter", Qt::Key_Return, Qt::NoModifier, 1, 1, 0, "1 de 11 ocorrências" },
        { "F3", Qt::Key_F3, Qt::NoModifier, 2, 3, 0, "2 de 11 ocorrências" },
        { "F3 again", Qt::Key_F3, Qt::NoModifier, 2, 3, 1, "3 de 11 ocorrências" },
        { "Shift+F3", Qt::Key_F3, Qt::ShiftModifier, 2, 3, 0, "2 de 11 ocorrências" },
        { "Shift+F3 to page 1", Qt::Key_F3, Qt::ShiftModifier, 1, 1, 0, "1 de 11 ocorrências" },
        { "Shift+F3 wraps to the last", Qt::Key_F3, Qt::ShiftModifier, 3, 7, 6,
          "11 de 11 ocorrências" },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        press(step.key, step.modifiers);
        EXPECT_EQ(viewer().absolutePageNo(), step.page);
        EXPECT_EQ(int(viewer().highlights().size()), step.highlightsOnPage);
        EXPECT_EQ(viewer().currentHighlight(), step.current);
        EXPECT_EQ(search.countText(), QString::fromUtf8(step.count));
        EXPECT_TRUE(form->L_Status->text().endsWith(QString::fromUtf8(step.count)))
                << form->L_Status->text().toStdString();
    }
    // The current match lies inside the text it found.
    const QRectF box = viewer().highlights()[std::size_t(viewer().currentHighlight())];
    EXPECT_GT(box.width(), 1.0);
    EXPECT_GT(box.height(), 1.0);

    // Esc in the search field closes the search, not the window.
    search.Edit->setFocus();
    QTest::keyClick(search.Edit, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(viewer().highlights().empty());
    EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 3 de 4"));
}

TEST_F(PreviewTest, TheSidePanelListsTheOutlineAndThePagesAndGoesToThem)
{
    // Every row starts a group marked for the outline, titled with its number.
    form.reset();
    norva::reporting::Group &group = sample.report.addGroup(QStringLiteral("NUMERO"));
    group.header().setHeight(0.5);
    group.setOutline(QString());
    open();
    using norva::printing::PreviewSidePanel;
    PreviewSidePanel &panel = *form->SidePanel;
    EXPECT_FALSE(panel.isVisible());

    QTest::mouseClick(form->B_Indice, Qt::LeftButton);
    ASSERT_TRUE(panel.isVisible());
    // Filled from the event loop, the pages made as it goes.
    EXPECT_TRUE(panel.isFilling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isFilling(); }));
    const int pages = viewer().document()->pageCount();
    EXPECT_EQ(panel.Thumbnails->count(), pages);
    ASSERT_EQ(panel.Outline->count(), 100);
    EXPECT_EQ(panel.Outline->item(59)->text(), QStringLiteral("60"));

    // A click on an entry shows its page; one on a picture, that page.
    int pageOf60 = -1;
    for (int p = 0; p < pages; ++p)
        for (const norva::reporting::OutlineEntry &entry : viewer().document()->page(p).outline())
            if (entry.title == QStringLiteral("60"))
                pageOf60 = p + 1;
    ASSERT_GT(pageOf60, 1);
    panel.Outline->scrollToItem(panel.Outline->item(59));
    QTest::mouseClick(panel.Outline->viewport(), Qt::LeftButton, {},
                      panel.Outline->visualItemRect(panel.Outline->item(59)).center());
    EXPECT_EQ(viewer().absolutePageNo(), pageOf60);
    QTest::mouseClick(panel.Thumbnails->viewport(), Qt::LeftButton, {},
                      panel.Thumbnails->visualItemRect(panel.Thumbnails->item(0)).center());
    EXPECT_EQ(viewer().absolutePageNo(), 1);

    QTest::mouseClick(form->B_Indice, Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PreviewTest, LeftAndRightScrollSideways)
{
    viewer().setZoomPercentage(150);
    QScrollBar &horizontal = *viewer().horizontalScrollBar();
    ASSERT_GT(horizontal.maximum(), 2 * horizontal.singleStep());
    press(Qt::Key_Right);
    press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(horizontal.value(), 2 * horizontal.singleStep());
    press(Qt::Key_Left);
    EXPECT_EQ(horizontal.value(), horizontal.singleStep());
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(horizontal.value(), 0);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
}

TEST_F(PreviewTest, ZoomEntries)
{
    const double pixelsPerMm = viewer().logicalDpiX() / 25.4;
    const struct
    {
        QString entry;
        ZoomSetting setting;
        int percentage;
    } entries[] = {
        { "Largura da Página", ZoomSetting::PageWidth, 0 },
        { "Página Inteira", ZoomSetting::WholePage, 0 },
        { "Tamanho Normal", ZoomSetting::Percentage, 100 },
        { "10%", ZoomSetting::Percentage, 10 },
        { "25%", ZoomSetting::Percentage, 25 },
        { "50%", ZoomSetting::Percentage, 50 },
        { "75%", ZoomSetting::Percentage, 75 },
        { "100%", ZoomSetting::Percentage, 100 },
        { "150%", ZoomSetting::Percentage, 150 },
    };
    QComboBox &list = *form->AdrockComboBox1;
    ASSERT_EQ(list.count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(list.itemText(i), entries[i].entry) << i;

    viewer().gotoPage(2);
    // Each entry chosen with the keyboard, starting from the entry above it (below it for the
    // first one), as the user moves through the list.
    for (int i = 8; i >= 0; --i) {
        press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(focused(), &list);
        list.setCurrentIndex(i == 0 ? 1 : i - 1);
        press(i == 0 ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(list.currentText(), entries[i].entry);
        const auto &e = entries[i];
        EXPECT_EQ(viewer().zoomSetting(), e.setting) << e.entry.toStdString();
        if (e.setting == ZoomSetting::Percentage) {
            EXPECT_DOUBLE_EQ(viewer().scale(), pixelsPerMm * e.percentage / 100.0)
                    << e.entry.toStdString();
        }
        // The focus is back in the page number field; nothing is generated again.
        EXPECT_EQ(focused(), form->NumEdit1) << e.entry.toStdString();
        EXPECT_EQ(viewer().absolutePageNo(), 2) << e.entry.toStdString();
        EXPECT_EQ(sample.generations, 1) << e.entry.toStdString();
    }
    EXPECT_EQ(viewer().zoomSetting(), ZoomSetting::PageWidth);
    EXPECT_NEAR(viewer().pageRect().width(),
                viewer().viewport()->width() - 2 * ReportViewer::PageGap, 1);
}

TEST_F(PreviewTest, NormalSizeIsOneHundredPercent)
{
    QComboBox &list = *form->AdrockComboBox1;
    press(Qt::Key_Z, Qt::ControlModifier);
    list.setCurrentIndex(1);
    press(Qt::Key_Down); // "Tamanho Normal"
    const double normal = viewer().scale();
    const QRect normalPage = viewer().pageRect();
    press(Qt::Key_Z, Qt::ControlModifier);
    list.setCurrentIndex(6);
    press(Qt::Key_Down); // "100%"
    ASSERT_EQ(list.currentText(), QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(viewer().scale(), normal);
    EXPECT_EQ(viewer().pageRect(), normalPage);
}

TEST_F(PreviewTest, StatusLineTellsWhichPageIsBeingMade)
{
    form.reset();
    open(false);
    QStringList shown;
    // Connected after the window's own handler: it sees what the line shows at each change.
    QObject::connect(&viewer(), &ReportViewer::statusChanged,
                     [&] { shown << form->L_Status->text(); });
    press(Qt::Key_End, Qt::ControlModifier);
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown.mid(0, 3),
              QStringList({ "Gerando a página 2...", "Gerando a página 3...",
                            "Gerando a página 4..." }));
    EXPECT_EQ(shown.last(), QStringLiteral("Página 4 de 4"));
    EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 4 de 4"));
}

// A print dialog that sends the job to a PDF file, all pages or a range, as a user choosing
// "print to file" would.
class PdfPrintDialogs : public norva::test::RecordingDialogs
{
public:
    QString path;
    int from = 0; // 0: all pages
    int to = 0;
    QStringList jobNames;

    bool printDialog(QPrinter &printer, bool pageRangeEnabled) override
    {
        jobNames << printer.docName();
        if (!RecordingDialogs::printDialog(printer, pageRangeEnabled))
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        return true;
    }
};

class PreviewPrintTest : public PreviewTest
{
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        auto service = std::make_unique<PdfPrintDialogs>();
        printing = service.get();
        printing->path = dir.filePath(QStringLiteral("relatorio.pdf"));
        guard = std::make_unique<norva::ui::ScopedDialogs>(std::move(service));
    }
    void TearDown() override { guard.reset(); }

    QTemporaryDir dir;
    PdfPrintDialogs *printing = nullptr;
    std::unique_ptr<norva::ui::ScopedDialogs> guard;
};

bool holdsLine(const QString &text, int row)
{
    return text.contains(QRegularExpression(QStringLiteral("\\bLinha %1\\b").arg(row)));
}

TEST_F(PreviewPrintTest, PrintsTheChosenPagesToAPdfFile)
{
    enum class How { CtrlP, Button, AltI, MenuItem };
    const struct
    {
        const char *name;
        How how;
        int from;
        int to;
        int pages;
        int firstRow; // the first and last rows printed
        int lastRow;
    } cases[] = {
        { "page 1 alone with Alt+I", How::AltI, 1, 1, 1, 1, 26 },
        { "all pages with Ctrl+P", How::CtrlP, 0, 0, 4, 1, 100 },
        { "pages 2 to 3 with the button", How::Button, 2, 3, 2, 27, 78 },
        { "page 4 to 9 from the menu", How::MenuItem, 4, 9, 1, 79, 100 },
    };
    int generations = sample.generations;
    for (const auto &c : cases) {
        QFile::remove(printing->path);
        printing->from = c.from;
        printing->to = c.to;
        switch (c.how) {
        case How::CtrlP:
            press(Qt::Key_P, Qt::ControlModifier);
            break;
        case How::Button:
            QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
            break;
        case How::AltI:
            // A button's mnemonic clicks it the way Qt animates a click: a moment later.
            press(Qt::Key_I, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return sample.generations > generations; }))
                    << c.name;
            break;
        case How::MenuItem:
            form->Imprime1->trigger();
            break;
        }
        // The report is generated again for the printer.
        EXPECT_EQ(sample.generations, ++generations) << c.name;
        ASSERT_TRUE(QFile::exists(printing->path)) << c.name;
        EXPECT_EQ(norva::printing::test::pdfPageCount(printing->path), c.pages) << c.name;
        EXPECT_EQ(norva::printing::test::pdfTitle(printing->path), QStringLiteral("Report"))
                << c.name;
        const QString text = norva::printing::test::pdfText(printing->path);
        EXPECT_TRUE(holdsLine(text, c.firstRow)) << c.name;
        EXPECT_TRUE(holdsLine(text, c.lastRow)) << c.name;
        if (c.firstRow > 1) {
            EXPECT_FALSE(holdsLine(text, c.firstRow - 1)) << c.name;
        }
        if (c.lastRow < 100) {
            EXPECT_FALSE(holdsLine(text, c.lastRow + 1)) << c.name;
        }
    }
    EXPECT_EQ(printing->printDialogs, std::vector<bool>(4, true)); // page range offered
    EXPECT_EQ(printing->jobNames, QStringList(4, QStringLiteral("Report")));
    // The preview stays where it was (its pages counted meanwhile).
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 1 de 4"));
    EXPECT_TRUE(printing->messages.empty());
}

TEST_F(PreviewPrintTest, RangeBeyondTheLastPagePrintsNothing)
{
    printing->from = 6;
    printing->to = 7;
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(QFile::exists(printing->path));
    EXPECT_TRUE(printing->messages.empty());
}

TEST_F(PreviewPrintTest, CancelledDialogPrintsNothing)
{
    printing->acceptPrintDialog = false;
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printing->printDialogs.size(), 1u);
    EXPECT_FALSE(QFile::exists(printing->path));
    EXPECT_EQ(sample.generations, 1);
}

TEST_F(PreviewPrintTest, FailureWhilePrintingIsReportedAndThePreviewStays)
{
    sample.beforeDetail = [](int row) {
        if (row == 90)
            throw GenerationFailure("falha ao imprimir");
    };
    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(printing->messages.size(), 1u);
    EXPECT_EQ(printing->messages[0].kind, norva::ui::MessageKind::Error);
    EXPECT_EQ(printing->messages[0].text, QStringLiteral("falha ao imprimir"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_TRUE(form->L_Status->text().startsWith(QStringLiteral("Página 1 de ")));
}

TEST_F(PreviewTest, EscapeAndSairClose)
{
    const struct
    {
        const char *name;
        std::function<void(PreviewTest &)> close;
    } ways[] = {
        { "Esc in the page field",
          [](PreviewTest &t) {
              t.press(Qt::Key_Escape);
          } },
        { "Esc in the zoom list",
          [](PreviewTest &t) {
              t.press(Qt::Key_Z, Qt::ControlModifier);
              t.press(Qt::Key_Escape);
          } },
        { "the Sair button",
          [](PreviewTest &t) {
              QTest::mouseClick(t.form->B_Sair, Qt::LeftButton);
          } },
        { "the Sair button's Alt+S",
          [](PreviewTest &t) {
              t.press(Qt::Key_S, Qt::AltModifier);
              // The mnemonic's click comes a moment later, as Qt animates it.
              EXPECT_TRUE(QTest::qWaitFor([&] { return !t.form->isVisible(); }));
          } },
        { "the Sair menu item",
          [](PreviewTest &t) {
              t.form->Sair1->trigger();
          } },
    };
    for (const auto &way : ways) {
        if (!form) {
            open();
        }
        ASSERT_TRUE(form->isVisible()) << way.name;
        way.close(*this);
        EXPECT_FALSE(form->isVisible()) << way.name;
        form.reset();
    }
}

TEST_F(PreviewTest, EscapeWithTheZoomListOpenClosesOnlyTheList)
{
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(focused(), form->AdrockComboBox1);
    // Alt+Down opens the list as a click on its arrow does.
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget *list = QApplication::activePopupWidget();
    QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    // The list closed, the next Esc is the window's again.
    QTest::keyClick(form->AdrockComboBox1, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PreviewTest, ExecuteShowsModallyUntilClosed)
{
    form.reset();
    SampleReport other(30);
    TF_Preview modal;
    int pageWhileOpen = -1;
    bool modalWhileOpen = false;
    QTimer::singleShot(0, &modal, [&] {
        if (!QTest::qWaitForWindowActive(&modal)) {
            modal.close();
            return;
        }
        pageWhileOpen = modal.ppViewer1->absolutePageNo();
        modalWhileOpen = modal.isModal();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    modal.Execute(other.report);
    EXPECT_EQ(pageWhileOpen, 1);
    EXPECT_TRUE(modalWhileOpen);
    EXPECT_FALSE(modal.isVisible());
    EXPECT_EQ(modal.ppViewer1->absolutePageNo(), 2);
    EXPECT_EQ(other.generations, 1);
}

TEST_F(PreviewTest, FailureWhilePagingIsReportedAndTheWindowStaysUsable)
{
    // Met by the background count first, which leaves it to the command that reaches page 2.
    form.reset();
    sample.beforeDetail = [](int row) {
        if (row == 30)
            throw GenerationFailure("falha na página 2");
    };
    open();
    QTest::qWait(100);
    EXPECT_TRUE(dialogs->messages.empty());
    QTest::mouseClick(form->SpeedButton5, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, norva::ui::MessageKind::Error);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("falha na página 2"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(form->NumEdit1->value(), 1.0);
    EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 1 de ?"));

    // The keys of the field go on working: the same failure again, then a page that exists.
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(dialogs->messages.size(), 2u);
    press(Qt::Key_End);
    EXPECT_EQ(vertical().value(), viewer().pageEnd());
    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PreviewTest, FailureOfTheFirstGenerationIsTriedAgainOnTheNextEntry)
{
    form.reset();
    sample.generations = 0;
    sample.report.setBeforePrint([] { throw GenerationFailure("relatório sem dados"); });
    open();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("relatório sem dados"));
    EXPECT_FALSE(form->Executed);
    EXPECT_EQ(viewer().absolutePageNo(), 0);
    EXPECT_TRUE(form->isVisible());

    // Paging without pages does nothing and says nothing.
    QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.size(), 1u);

    sample.report.setBeforePrint([this] { ++sample.generations; });
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(form->Executed);
    EXPECT_EQ(sample.generations, 1);
    EXPECT_EQ(viewer().absolutePageNo(), 1);
    EXPECT_EQ(form->NumEdit1->value(), 1.0);
}

TEST_F(PreviewTest, SaveAsWritesThePdfOrWhatTheOpenerAddsWhereTheUserChose)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList written; // what the added kind was asked to write
    form->addSaveFormat(
            { QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"), [&](const QString &path) {
                 written << path;
             } });
    const struct
    {
        const char *name;
        std::function<void()> ask;
        QString answer;
        int filter;
        QString expectedFile;
    } cases[] = {
        // The button, the PDF kind, a name without its suffix: the suffix is added.
        { "button, PDF", [&] { QTest::mouseClick(form->B_Salvar, Qt::LeftButton); },
          dir.filePath(QStringLiteral("relatorio")), 0,
          dir.filePath(QStringLiteral("relatorio.pdf")) },
        // Ctrl+S, the kind the opener added.
        { "Ctrl+S, CSV", [&] { press(Qt::Key_S, Qt::ControlModifier); },
          dir.filePath(QStringLiteral("dados.csv")), 1, dir.filePath(QStringLiteral("dados.csv")) },
        // Cancelled: nothing written.
        { "cancelled", [&] { QTest::mouseClick(form->B_Salvar, Qt::LeftButton); }, QString(), -1,
          QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->saveAnswer = { c.answer, c.filter };
        const qsizetype before = written.size();
        c.ask();
        ASSERT_FALSE(dialogs->saveDialogs.empty());
        EXPECT_EQ(dialogs->saveDialogs.back().caption, QStringLiteral("Salvar como"));
        EXPECT_EQ(dialogs->saveDialogs.back().filters,
                  (QStringList{ QStringLiteral("PDF (*.pdf)"), QStringLiteral("CSV (*.csv)") }));
        if (c.filter == 0) {
            EXPECT_EQ(norva::printing::test::pdfPageCount(c.expectedFile), 4);
            EXPECT_TRUE(holdsLine(norva::printing::test::pdfText(c.expectedFile), 100));
        } else if (c.filter == 1) {
            EXPECT_EQ(written.mid(before), QStringList{ c.expectedFile });
        } else {
            EXPECT_EQ(written.size(), before);
        }
    }
    // Only the PDF and nothing else was written in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{ QStringLiteral("relatorio.pdf") });
    EXPECT_TRUE(dialogs->messages.empty());
}

// Clicks "Cancelar" of the progress bar as soon as it appears.
void cancelProgressWhenShown()
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (progress && progress->isVisible()) {
                progress->cancel();
                poll->deleteLater();
                return;
            }
        }
    });
    poll->start();
}

TEST_F(PreviewTest, LongWorkShowsAProgressBarWhoseCancelStopsItAndLeavesNoFile)
{
    // Pages not counted yet: going to the last one makes them.
    form.reset();
    open(false);
    // 30 ms a row: the 100 rows take 3 s, well past the half second the bar waits.
    sample.beforeDetail = [](int) {
        QThread::msleep(30);
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    const struct
    {
        const char *name;
        std::function<void()> work;
    } cases[] = {
        { "the last page",
          [&] {
              QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
          } },
        { "a PDF file",
          [&] {
              dialogs->saveAnswer = { pdf, 0 };
              QTest::mouseClick(form->B_Salvar, Qt::LeftButton);
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cancelProgressWhenShown();
        QElapsedTimer took;
        took.start();
        c.work();
        // Stopped early, where it was: the page on display, nothing written, no message.
        EXPECT_LT(took.elapsed(), 2500);
        EXPECT_EQ(viewer().absolutePageNo(), 1);
        EXPECT_FALSE(viewer().document()->isComplete());
        EXPECT_EQ(form->L_Status->text(), QStringLiteral("Página 1"));
        EXPECT_TRUE(dialogs->messages.empty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(PreviewTest, ASearchUnderWayWaitsWhileAFileIsWritten)
{
    // Slow rows: writing the file shows the progress bar, whose event loop runs the search's
    // timer; the search must not make pages of the same rows meanwhile.
    sample.beforeDetail = [](int) {
        QThread::msleep(12);
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    press(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(form->SearchBar->Edit, QStringLiteral("linha"));
    ASSERT_TRUE(form->SearchBar->isSearching());
    dialogs->saveAnswer = { pdf, 0 };
    QTest::mouseClick(form->B_Salvar, Qt::LeftButton);
    const QString text = norva::printing::test::pdfText(pdf);
    EXPECT_EQ(norva::printing::test::pdfPageCount(pdf), 4);
    for (int row = 1; row <= 100; ++row)
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\bLinha %1\\b").arg(row))), 1)
                << row;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->SearchBar->isSearching(); }, 10000));
    EXPECT_EQ(form->SearchBar->matchCount(), 100);
}

} // namespace

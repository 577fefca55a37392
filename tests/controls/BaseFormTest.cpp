// The base windows of list windows: Enter in an edit, a data-aware grid, a multi-line field and
// a plain item view; Escape closes the window, modal or not; the layout of the tool bar.
#include "controls/C_Form5.h"
#include "controls/CutText.h"
#include "support/QtTestSupport.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using norva::controls::TDBGrid;
using norva::controls::TF_Single_Form5;

namespace {

// gtest takes ownership of the environment; the pointer is kept only so the registration runs at
// static initialization, before any test.
const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::test::QtApplicationEnvironment);

// Each test gets a shown, active form whose client area stacks five controls top to bottom: edit,
// data grid, multi-line field, plain item view and a last edit; the Enter tests rely on this order
// for where the focus goes.
class BaseFormTest : public ::testing::Test
{
protected:
    BaseFormTest()
    {
        auto *layout = new QVBoxLayout(form.clientArea());
        edit = new QLineEdit(form.clientArea());
        grid = new TDBGrid(form.clientArea());
        // Three columns and two rows give the grid a last cell, row 1 column 2, for the wrapping
        // test; the plain view shares this model.
        model.setColumnCount(3);
        model.setRowCount(2);
        grid->setModel(&model);
        memo = new QPlainTextEdit(form.clientArea());
        view = new QTableView(form.clientArea());
        view->setModel(&model);
        last = new QLineEdit(form.clientArea());
        for (QWidget *w : { static_cast<QWidget *>(edit), static_cast<QWidget *>(grid),
                            static_cast<QWidget *>(memo), static_cast<QWidget *>(view),
                            static_cast<QWidget *>(last) })
            layout->addWidget(w);
        form.runFormCreate();
        form.show();
        // An active window lets synthetic key clicks reach the form's focused control.
        QApplication::setActiveWindow(&form);
    }

    // Declared before the form, so it is built first and destroyed last.
    norva::ui::Application application;
    TF_Single_Form5 form;
    QStandardItemModel model;
    QLineEdit *edit = nullptr;
    TDBGrid *grid = nullptr;
    QPlainTextEdit *memo = nullptr;
    QTableView *view = nullptr;
    QLineEdit *last = nullptr;
};

TEST_F(BaseFormTest, LayoutOfTheToolBarAndTheCloseButton)
{
    // Pinned pixel sizes: a 5-pixel top strip, a 30-pixel tool bar starting at y 5, and a
    // full-width 3-pixel bevel on rows 34 to 36 that ends at the panel's height of 37.
    EXPECT_EQ(form.Panel_ToolBar->height(), 37);
    EXPECT_EQ(form.Panel_TopToolBar->height(), 5);
    EXPECT_EQ(form.ToolBar1->height(), 30);
    EXPECT_EQ(form.ToolBar1->y(), 5);
    EXPECT_EQ(form.Bevel_Panel->geometry(), QRect(0, 34, form.width(), 3));
    EXPECT_EQ(form.B_Sair->size(), QSize(65, 26));
    EXPECT_EQ(form.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
}

TEST_F(BaseFormTest, EnterInAnEditMovesOnWithoutReachingIt)
{
    form.setActiveControl(edit);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form.activeControl(), grid);
    // The empty text shows Return was never typed into the edit.
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(BaseFormTest, EnterInTheLastColumnOfADataGridGoesBackToTheFirst)
{
    form.setActiveControl(grid);
    grid->setCurrentIndex(model.index(1, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    // From the last column the first Enter wraps to column 0, the second moves on to column 1, and
    // the focus stays in the grid.
    EXPECT_EQ(grid->currentIndex().column(), 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    EXPECT_EQ(form.activeControl(), grid);
}

TEST_F(BaseFormTest, EnterInAMultiLineFieldInsertsANewLine)
{
    form.setActiveControl(memo);
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(form.activeControl(), memo);
}

TEST_F(BaseFormTest, EnterInAPlainItemViewMovesOn)
{
    form.setActiveControl(view);
    QTest::keyClick(view, Qt::Key_Return);
    // The plain view is followed by the last edit in layout order.
    EXPECT_EQ(form.activeControl(), last);
}

TEST_F(BaseFormTest, EscapeClosesTheWindowShownWithoutWaiting)
{
    form.setActiveControl(edit);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(BaseFormTest, EscapeEndsTheModalShowingWithCancel)
{
    // Hidden first so exec shows it again; exec blocks in its own event loop, so the key is sent
    // from a timer 50 ms into it, and Escape must end that loop with Rejected.
    form.hide();
    QTimer::singleShot(50, [&] {
        QApplication::setActiveWindow(&form);
        form.setActiveControl(memo);
        QTest::keyClick(memo, Qt::Key_Escape);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

// A name cut at its label's width shows whole as a tooltip; one that fits shows none.
TEST(CutTextLabelTest, ACutNameShowsWholeAsTheTooltip)
{
    norva::controls::CutTextLabel label;
    label.setFixedWidth(80);
    label.show();
    const QString longName = QStringLiteral("Distribuidora de Materiais Elétricos Limitada");
    const auto tooltip = [&] {
        // Hides a tip left from a previous call and waits for it to go, so it can't be read as
        // this call's; the wait's result is ignored.
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); });
        // A synthetic tooltip event at (5, 5), with its global position mapped from the label,
        // stands in for hovering.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&label, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    label.setText(longName);
    EXPECT_EQ(tooltip(), longName);
    label.setText(QStringLiteral("<Todos>"));
    EXPECT_EQ(tooltip(), QString());
}

} // namespace

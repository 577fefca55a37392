// The report form base TF_Print_Form driven with QTest events: the tool bar and its texts, the
// guarded dispatch of the run buttons (the focused field's exit first, the sender passed
// through, a second click during a run dropped without a word, the guard released after a
// failure), the empty base handlers, a handler bound after creation, the access check when
// shown, Enter navigation in an edit and in a data grid, the pop-up menu keys that do nothing,
// closing, and the print dialog of B_ConfiguraClick.
#include "printing/C_Print_Form.h"

#include "controls/C_Form5.h"
#include "support/UiTestFixture.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using norva::controls::TDBGrid;
using norva::printing::TF_Print_Form;

namespace {

// A report form as a derived form builds one: two fields, a data grid and a label filled by
// the first field's exit handler; one handler bound to both run buttons before creation.
class SampleForm : public TF_Print_Form
{
public:
    // Every widget goes into clientArea() before runFormCreate() is called last. The run handlers
    // are bound before that call because the test with a handler bound after creation expects such
    // a handler to run without the guard. With bindHandlers false the run buttons keep only what
    // the base form gives them.
    explicit SampleForm(bool bindHandlers = true)
    {
        auto *layout = new QVBoxLayout(clientArea());
        code = new QLineEdit(clientArea());
        code->setObjectName(QStringLiteral("code"));
        name = new QLabel(clientArea());
        grid = new TDBGrid(clientArea());
        // Three columns make column 2 the last one. The grid test therefore sees Return move from
        // column 1 to 2, then Enter wrap to column 0 in the same row.
        model.setColumnCount(3);
        model.setRowCount(2);
        grid->setModel(&model);
        last = new QLineEdit(clientArea());
        // An initializer list needs one element type, so each pointer is cast to QWidget*. The
        // order here is the one Enter follows: from code it skips the label and lands on the grid.
        for (QWidget *w : { static_cast<QWidget *>(code), static_cast<QWidget *>(name),
                            static_cast<QWidget *>(grid), static_cast<QWidget *>(last) })
            layout->addWidget(w);
        // The label shows whether the exit ran and with which text: typing "42" and leaving the
        // field gives "nome de 42".
        setExitHandler(code, [this] { name->setText(QStringLiteral("nome de ") + code->text()); });
        if (bindHandlers) {
            // Both buttons share one handler; only the recorded sender tells which button ran.
            setOnClick(B_Visualiza, [this](QObject *sender) { run(sender); });
            setOnClick(B_Imprime, [this](QObject *sender) { run(sender); });
        }
        runFormCreate();
    }

    struct Run
    {
        QObject *sender;
        QString nameSeen; // the label when the handler started
        // Read at the start of the handler, so it shows the guard as the dispatch left it while
        // running.
        bool guardSet; // BotaoClicado inside the handler
    };
    // One entry per handler call, in click order; the tests count entries to tell a dropped click
    // from a run.
    std::vector<Run> runs;
    // Runs inside the handler, after it is recorded (a second click, a failure).
    std::function<void()> during;

    QLineEdit *code = nullptr;
    QLabel *name = nullptr;
    TDBGrid *grid = nullptr;
    QLineEdit *last = nullptr;
    QStandardItemModel model;

private:
    // The run is recorded before `during` is called, so a throw or a nested click inside `during`
    // still leaves this run in `runs`.
    void run(QObject *sender)
    {
        runs.push_back(Run{ sender, name->text(), BotaoClicado });
        if (during)
            during();
    }
};

class PrintFormTest : public norva::test::UiTest
{
protected:
    // Waiting for the form to become active lets QTest key events reach the focused field. An
    // ASSERT here only leaves the helper, not the calling test.
    void show(SampleForm &form)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

TEST_F(PrintFormTest, ToolBarCaptionsHintsAndKeys)
{
    // The base form alone, with no derived widgets or handlers, to check its built-in layout.
    TF_Print_Form form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(form.size(), QSize(467, 199));
    EXPECT_TRUE(form.keyPreview());
    EXPECT_EQ(form.font().families().value(0), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form.font().pixelSize(), 11);
    form.show();
    EXPECT_EQ(form.Panel_ToolBar->height(), 37);
    EXPECT_EQ(form.Panel_TopToolBar->height(), 5);
    EXPECT_EQ(form.ToolBar1->height(), 30);
    EXPECT_EQ(form.ToolBar1->y(), 5);
    // The bevel's three pixels, from y 34 to 36, close the 37-pixel tool bar panel.
    EXPECT_EQ(form.Bevel_Panel->geometry(), QRect(0, 34, form.width(), 3));
    EXPECT_EQ(form.ToolButton7->width(), 8);

    struct Button
    {
        QToolButton *button;
        const char *caption;
        const char *hint;
    };
    for (const Button &b : { Button{ form.B_Visualiza, "&Visualiza", "Exibe o relatório no vídeo" },
                             Button{ form.B_Imprime, "&Imprime", "Imprime o relatório" },
                             Button{ form.B_Sair, "&Sair", "Fecha a tela" } }) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(b.button->size(), QSize(80, 26));
        EXPECT_TRUE(b.button->autoRaise());
    }
    // The order of the tool bar: Visualiza, Imprime, the divider, Sair.
    EXPECT_LT(form.B_Visualiza->x(), form.B_Imprime->x());
    EXPECT_LT(form.B_Imprime->x(), form.ToolButton7->x());
    EXPECT_LT(form.ToolButton7->x(), form.B_Sair->x());

    const QList<QAction *> items = form.PopupMenu1->actions();
    // Three commands and one separator; the separator must sit at index 2.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], form.Visualiza1);
    EXPECT_EQ(items[1], form.Imprime1);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3], form.Sair1);
    EXPECT_EQ(form.Visualiza1->text(), QStringLiteral("&Visualiza"));
    EXPECT_EQ(form.Visualiza1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(form.Imprime1->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(form.Imprime1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(form.Sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
}

TEST_F(PrintFormTest, ClickRunsTheFocusedFieldsExitFirstAndPassesTheButton)
{
    SampleForm form;
    show(form);
    form.setActiveControl(form.code);
    // The text is typed before the click, so nameSeen "nome de 42" proves the focused field's exit
    // ran before the handler.
    QTest::keyClicks(form.code, QStringLiteral("42"));
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);

    ASSERT_EQ(form.runs.size(), 2u);
    EXPECT_EQ(form.runs[0].sender, form.B_Visualiza);
    EXPECT_EQ(form.runs[0].nameSeen, QStringLiteral("nome de 42"));
    EXPECT_TRUE(form.runs[0].guardSet);
    EXPECT_EQ(form.runs[1].sender, form.B_Imprime);
    EXPECT_FALSE(form.BotaoClicado);
    // After the dispatch no control is active any more.
    EXPECT_EQ(form.activeControl(), nullptr);
}

TEST_F(PrintFormTest, SecondClickDuringARunIsDroppedSilently)
{
    // A fresh form on each pass, so the two buttons are checked apart.
    for (bool imprime : { false, true }) {
        SCOPED_TRACE(imprime ? "B_Imprime" : "B_Visualiza");
        SampleForm form;
        show(form);
        QToolButton *button = imprime ? form.B_Imprime : form.B_Visualiza;
        // The hook clears itself first, then clicks both buttons synchronously while the guard is
        // set. A single entry in `runs` proves both nested clicks were dropped.
        form.during = [&] {
            form.during = nullptr;
            form.B_Visualiza->click();
            form.B_Imprime->click();
        };
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(form.runs.size(), 1u);
        // No message was recorded for the dropped clicks.
        EXPECT_TRUE(dialogs->messages.empty());
        EXPECT_FALSE(form.BotaoClicado);
        // And the next click runs again.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(form.runs.size(), 2u);
    }
}

TEST_F(PrintFormTest, AFailedRunLeavesBothButtonsWorking)
{
    SampleForm form;
    show(form);
    // The throw comes after the run is recorded, so the failed run still counts in `runs`. The
    // message text must equal the exception's what().
    form.during = [&] {
        form.during = nullptr;
        throw std::runtime_error("falhou a geração");
    };
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("falhou a geração"));
    EXPECT_FALSE(form.BotaoClicado);
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    // The failed run plus the two later ones.
    EXPECT_EQ(form.runs.size(), 3u);
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(PrintFormTest, ButtonsWithoutAHandlerOfTheirOwnDoNothing)
{
    // No handlers are bound, yet the test asserts that EventoVisualizaFilho and EventoImprimeFilho
    // are non-empty after creation.
    SampleForm form(false);
    show(form);
    form.setActiveControl(form.code);
    QTest::keyClicks(form.code, QStringLiteral("7"));
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    EXPECT_TRUE(form.runs.empty());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_FALSE(form.BotaoClicado);
    // The guard still ran: the field's exit processing happened.
    EXPECT_EQ(form.name->text(), QStringLiteral("nome de 7"));
    ASSERT_TRUE(form.EventoVisualizaFilho);
    ASSERT_TRUE(form.EventoImprimeFilho);
}

TEST_F(PrintFormTest, AHandlerBoundAfterCreationBypassesTheGuard)
{
    SampleForm form(false);
    show(form);
    // It starts true, so reading false proves the late handler ran with the guard clear.
    bool guardSet = true;
    int calls = 0;
    form.setOnClick(form.B_Visualiza, [&](QObject *) {
        ++calls;
        guardSet = form.BotaoClicado;
    });
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(guardSet);
    // Binding an empty handler to B_Sair is expected to throw std::invalid_argument.
    EXPECT_THROW(form.setOnClick(form.B_Sair, {}), std::invalid_argument);
}

TEST_F(PrintFormTest, ShowingEnablesBothRunButtons)
{
    SampleForm form;
    // Both buttons are disabled before the form is shown; showing must enable them again.
    form.B_Visualiza->setEnabled(false);
    form.B_Imprime->setEnabled(false);
    show(form);
    EXPECT_TRUE(form.B_Visualiza->isEnabled());
    EXPECT_TRUE(form.B_Imprime->isEnabled());
}

TEST_F(PrintFormTest, EnterInAnEditMovesOnWithoutReachingIt)
{
    SampleForm form;
    show(form);
    form.setActiveControl(form.code);
    QTest::keyClicks(form.code, QStringLiteral("5"));
    // Return moves focus past the label to the grid and leaves the field's text as typed.
    QTest::keyClick(form.code, Qt::Key_Return);
    EXPECT_EQ(form.activeControl(), form.grid);
    EXPECT_EQ(form.code->text(), QStringLiteral("5"));
    // Moving on ran the field's exit.
    EXPECT_EQ(form.name->text(), QStringLiteral("nome de 5"));
}

TEST_F(PrintFormTest, EnterInADataGridStepsThroughItsColumns)
{
    SampleForm form;
    show(form);
    form.setActiveControl(form.grid);
    // The grid starts at row 1, column 1.
    form.grid->setCurrentIndex(form.model.index(1, 1));
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentIndex().column(), 2);
    QTest::keyClick(form.grid, Qt::Key_Enter);
    EXPECT_EQ(form.grid->currentIndex().column(), 0);
    EXPECT_EQ(form.grid->currentIndex().row(), 1);
    EXPECT_EQ(form.activeControl(), form.grid);
}

TEST_F(PrintFormTest, MenuKeysAreBoundToNothing)
{
    SampleForm form;
    show(form);
    form.setActiveControl(form.last);
    // Ctrl+L, Ctrl+P and Escape are the pop-up menu's shortcuts. Here they neither run a handler
    // nor close the form, and the empty field shows they were not typed into it.
    QTest::keyClick(form.last, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(form.last, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(form.last, Qt::Key_Escape);
    EXPECT_TRUE(form.runs.empty());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.last->text().isEmpty());
}

TEST_F(PrintFormTest, SairClosesTheWindow)
{
    SampleForm form;
    show(form);
    // A real mouse click on Sair must hide the form.
    QTest::mouseClick(form.B_Sair, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PrintFormTest, ConfiguraShowsThePrintDialogWithPageRanges)
{
    TF_Print_Form form;
    // Called directly on a form that is never shown; exactly one print dialog must be recorded,
    // and its entry must test true.
    form.B_ConfiguraClick();
    ASSERT_EQ(dialogs->printDialogs.size(), 1u);
    EXPECT_TRUE(dialogs->printDialogs[0]);
}

} // namespace

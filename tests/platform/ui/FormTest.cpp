// The form base: exit and enter handlers from focus changes (window activation ignored),
// setActiveControl, key preview, Enter navigation as Tab, key-down handlers, the QDialog key
// defaults it turns off, and a closed form never ending the host application.
#include "support/UiTestFixture.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using norva::test::HandlerFailure;
using norva::test::UiTest;
using norva::ui::Form;

namespace {

// A form whose key preview is a function given by the test.
class PreviewForm : public Form
{
public:
    // Stays empty unless a test sets it; while it is empty only the base preview decides whether a
    // key is swallowed.
    std::function<bool(QKeyEvent *)> preview;

protected:
    // Because of the short-circuit, the base preview is asked first and the test's function runs
    // only when the base does not swallow the key. The test below expects neither to run until
    // setKeyPreview(true) is called.
    bool keyPressPreview(QKeyEvent *event) override
    {
        return Form::keyPressPreview(event) || (preview && preview(event));
    }
};

// Three fields in a column, as on a report parameter form; every enter and exit is logged.
struct FieldsForm
{
    // The handlers capture this and write to this object's log, so a FieldsForm must stay where it
    // was built and must not be copied or moved.
    FieldsForm()
    {
        auto *layout = new QVBoxLayout(&form);
        // The names are string literals with static storage, so the pointers captured in the
        // handlers remain valid for as long as the form exists.
        for (const char *name : { "a", "b", "c" }) {
            auto *edit = new QLineEdit(&form);
            edit->setObjectName(QString::fromLatin1(name));
            layout->addWidget(edit);
            form.setEnterHandler(edit,
                                 [this, name] { log.push_back(QStringLiteral("enter ") + name); });
            form.setExitHandler(edit,
                                [this, name] { log.push_back(QStringLiteral("exit ") + name); });
            fields.push_back(edit);
        }
    }
    // Shown, active, focus in the first field, log empty.
    void showWithFocusOnFirst()
    {
        // ASSERT_ inside a void helper returns only from the helper. If it fails, the calling test
        // goes on from a state that is not set up, so later expectations may fail as well.
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        fields[0]->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), fields[0]);
        // Cleared last, because showing the form and focusing field a may already log the enter
        // handler of a.
        log.clear();
    }
    // This form owns the line edits as their parent; the vector only holds non-owning pointers to
    // them in column order a, b, c.
    PreviewForm form;
    std::vector<QLineEdit *> fields;
    std::vector<QString> log;
};

using Log = std::vector<QString>;

} // namespace

// Adds nothing to the shared fixture, which supplies app and the recorded dialogs.
class UiFormTest : public UiTest
{
};

TEST_F(UiFormTest, TabOutOfAFieldRunsItsExitHandlerOnce)
{
    FieldsForm f;
    f.showWithFocusOnFirst();
    QTest::keyClick(f.fields[0], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.fields[1]);
    // The order is part of what is checked: the old field's exit runs before the new field's
    // enter, and the form records b as its active control.
    EXPECT_EQ(f.log, (Log{ "exit a", "enter b" }));
    EXPECT_EQ(f.form.activeControl(), f.fields[1]);

    // Shift+Backtab walks the chain backwards and logs the mirror pair, exit b then enter a.
    QTest::keyClick(f.fields[1], Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.log, (Log{ "exit a", "enter b", "exit b", "enter a" }));
}

TEST_F(UiFormTest, SetActiveControlNullRunsTheExitHandlerBeforeReturning)
{
    // Covers both cases: the form holds the window focus, or another top-level window holds it, so
    // focusWidget() is elsewhere.
    for (bool windowActive : { true, false }) {
        SCOPED_TRACE(windowActive ? "form active" : "another window active");
        FieldsForm f;
        f.showWithFocusOnFirst();
        QWidget other;
        auto *otherField = new QLineEdit(&other);
        if (!windowActive) {
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            otherField->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), otherField);
        }
        f.log.clear();

        // The exit handler of a must already have run when the call returns, even while another
        // window is active, and afterwards no control is active.
        f.form.setActiveControl(nullptr);
        EXPECT_EQ(f.log, Log{ "exit a" });
        EXPECT_EQ(f.form.activeControl(), nullptr);
        EXPECT_NE(f.form.focusWidget(), f.fields[0]);

        // A second null call has nothing left to leave, so the log does not change.
        f.form.setActiveControl(nullptr);
        EXPECT_EQ(f.log, Log{ "exit a" }) << "no control left to leave";
        // Starting from no active control, only c's enter handler runs, because there is no exit
        // to run first.
        f.form.setActiveControl(f.fields[2]);
        EXPECT_EQ(f.log, (Log{ "exit a", "enter c" }));
        EXPECT_EQ(f.form.activeControl(), f.fields[2]);
    }
}

TEST_F(UiFormTest, SwitchingToAnotherWindowAndBackRunsNoHandler)
{
    FieldsForm f;
    f.showWithFocusOnFirst();
    QWidget other;
    auto *otherField = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherField->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), otherField);
    // Reactivating the form brings the focus back to a. No handler may run for that, because the
    // form still counts a as active, which the Tab below confirms.
    f.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));

    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(QApplication::focusWidget(), f.fields[0]);
    QTest::keyClick(f.fields[0], Qt::Key_Tab);
    EXPECT_EQ(f.log, (Log{ "exit a", "enter b" }));
}

TEST_F(UiFormTest, ExitHandlerThatPutsTheFocusBackKeepsIt)
{
    FieldsForm f;
    // Replaces the exit handler that FieldsForm registered. Putting the focus back during the move
    // must cancel the move to b: no enter b, and no second exit a.
    f.form.setExitHandler(f.fields[0], [&] {
        f.log.push_back(QStringLiteral("exit a"));
        f.form.setActiveControl(f.fields[0]);
    });
    f.showWithFocusOnFirst();
    QTest::keyClick(f.fields[0], Qt::Key_Tab);
    EXPECT_EQ(f.log, Log{ "exit a" });
    EXPECT_EQ(QApplication::focusWidget(), f.fields[0]);
    EXPECT_EQ(f.form.activeControl(), f.fields[0]);
}

// Validation messages are modal windows: the focus goes to them and comes back while the exit
// handler runs, which must not start the move over again.
TEST_F(UiFormTest, ExitHandlerThatShowsAModalWindowRunsOnce)
{
    FieldsForm f;
    // A second Form acts as the modal validation box; its field receives the focus while the box's
    // loop runs.
    Form box;
    auto *boxField = new QLineEdit(&box);
    (new QVBoxLayout(&box))->addWidget(boxField);
    bool boxHadFocus = false;
    bool formActiveAgain = false;
    f.form.setExitHandler(f.fields[0], [&] {
        f.log.push_back(QStringLiteral("exit a"));
        // The zero timer fires inside box.exec()'s nested loop. It records where the focus went
        // and then accepts, which ends exec().
        QTimer::singleShot(0, &box, [&] {
            boxHadFocus =
                    QTest::qWaitForWindowActive(&box) && QApplication::focusWidget() == boxField;
            box.accept();
        });
        box.exec();
        // What the window manager does when a modal window closes: the form is active again
        // and the focus back where it had gone, all before the handler returns.
        f.form.activateWindow();
        // Recorded instead of asserted here; the expectations after the Tab check it.
        formActiveAgain = QTest::qWaitForWindowActive(&f.form);
    });
    f.showWithFocusOnFirst();

    QTest::keyClick(f.fields[0], Qt::Key_Tab);
    EXPECT_TRUE(boxHadFocus);
    EXPECT_TRUE(formActiveAgain);
    // Exactly one exit a and one enter b: the focus going to the box and coming back must not
    // start the move again.
    EXPECT_EQ(f.log, (Log{ "exit a", "enter b" }));
    EXPECT_EQ(QApplication::focusWidget(), f.fields[1]);
}

TEST_F(UiFormTest, FailingExitHandlerIsReportedAndTheFocusMovesOn)
{
    std::vector<QString> handled;
    app->setExceptionHandler(
            [&](const std::exception &e) { handled.push_back(QString::fromUtf8(e.what())); });
    FieldsForm f;
    // Throwing replaces the logging exit handlers. A HandlerFailure goes to the installed
    // exception handler, and an Abort goes nowhere. In both cases the focus still moves on, which
    // is why only the enter handlers appear in the log.
    f.form.setExitHandler(f.fields[0], [] { throw HandlerFailure("ORA-01722: invalid number"); });
    f.form.setExitHandler(f.fields[1], [] { throw norva::ui::Abort(); });
    f.showWithFocusOnFirst();

    QTest::keyClick(f.fields[0], Qt::Key_Tab);
    QTest::keyClick(f.fields[1], Qt::Key_Tab);
    EXPECT_EQ(handled, std::vector<QString>{ QStringLiteral("ORA-01722: invalid number") });
    EXPECT_EQ(f.log, (Log{ "enter b", "enter c" }));
    EXPECT_EQ(QApplication::focusWidget(), f.fields[2]);
}

TEST_F(UiFormTest, ContainerHandlersRunWhenTheFocusLeavesOrEntersThem)
{
    Form form;
    auto *layout = new QVBoxLayout(&form);
    auto *group = new QWidget(&form);
    auto *inner = new QVBoxLayout(group);
    auto *first = new QLineEdit(group);
    auto *second = new QLineEdit(group);
    auto *outside = new QLineEdit(&form);
    inner->addWidget(first);
    inner->addWidget(second);
    layout->addWidget(group);
    layout->addWidget(outside);
    Log log;
    // Builds a handler that logs a fixed literal, so each registration below stays on one line.
    const auto logging = [&log](const char *what) {
        return [&log, what] {
            log.push_back(what);
        };
    };
    form.setEnterHandler(group, logging("enter group"));
    form.setExitHandler(group, logging("exit group"));
    form.setEnterHandler(first, logging("enter first"));
    form.setExitHandler(first, logging("exit first"));
    form.setEnterHandler(outside, logging("enter outside"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.setActiveControl(first);
    // Entering from no active control runs the container's enter before its child's, outer to
    // inner.
    EXPECT_EQ(log, (Log{ "enter group", "enter first" }));
    log.clear();

    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(log, Log{ "exit first" })
            << "moving inside the group leaves the group's handlers alone";
    QTest::keyClick(second, Qt::Key_Tab);
    // second has no handlers of its own. Leaving the group runs the group's exit before the enter
    // of outside.
    EXPECT_EQ(log, (Log{ "exit first", "exit group", "enter outside" }));
}

TEST_F(UiFormTest, KeyPreviewSeesEnterBeforeTheField)
{
    FieldsForm f;
    QSignalSpy returnPressed(f.fields[0], &QLineEdit::returnPressed);
    std::vector<int> seenKeys;
    // Records the returnPressed count each time the preview is called. The value 1 on the second
    // Return shows that the preview ran before the field emitted for that key.
    std::vector<qsizetype> returnsBeforePreview;
    bool swallow = false;
    f.form.preview = [&](QKeyEvent *event) {
        seenKeys.push_back(event->key());
        returnsBeforePreview.push_back(returnPressed.count());
        return swallow;
    };
    f.showWithFocusOnFirst();

    QTest::keyClick(f.fields[0], Qt::Key_Return);
    EXPECT_TRUE(seenKeys.empty()) << "key preview is off by default";
    EXPECT_EQ(returnPressed.count(), 1);

    f.form.setKeyPreview(true);
    QTest::keyClick(f.fields[0], Qt::Key_Return);
    EXPECT_EQ(seenKeys, std::vector<int>{ Qt::Key_Return });
    EXPECT_EQ(returnsBeforePreview, std::vector<qsizetype>{ 1 });
    EXPECT_EQ(returnPressed.count(), 2);

    // From here on, every key is swallowed: the typed x never reaches the text, and keypad Enter
    // does not add a third returnPressed.
    swallow = true;
    QTest::keyClicks(f.fields[0], QStringLiteral("x"));
    QTest::keyClick(f.fields[0], Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(returnPressed.count(), 2) << "a swallowed key never reaches the field";
    EXPECT_EQ(f.fields[0]->text(), QString());
}

// Enter navigation, as the report and list forms do it: swallow Enter and move on as Tab.
TEST_F(UiFormTest, EnterMovesTheFocusExactlyAsTabAndInsertsNothing)
{
    PreviewForm form;
    form.setKeyPreview(true);
    form.preview = [&form](QKeyEvent *event) {
        // Return and keypad Enter both count, since the walks below use each of them.
        if (!Form::isEnterKey(event))
            return false;
        form.focusNextControl();
        return true;
    };
    auto *layout = new QVBoxLayout(&form);
    auto *code = new QLineEdit(&form);
    auto *disabled = new QLineEdit(&form);
    disabled->setEnabled(false);
    auto *memo = new QPlainTextEdit(&form);
    // Without this, Tab inside the plain text edit would insert a tab character, and the Tab walk
    // would get stuck in memo.
    memo->setTabChangesFocus(true);
    auto *check = new QCheckBox(QStringLiteral("&Todas"), &form);
    auto *button = new QPushButton(QStringLiteral("&Visualiza"), &form);
    auto *name = new QLineEdit(&form);
    for (QWidget *w : std::initializer_list<QWidget *>{ code, disabled, memo, check, button, name })
        layout->addWidget(w);
    // A tab order unlike the layout's, as forms set their own.
    QWidget::setTabOrder(code, name);
    QWidget::setTabOrder(name, disabled);
    QWidget::setTabOrder(disabled, check);
    QWidget::setTabOrder(check, memo);
    QWidget::setTabOrder(memo, button);
    QSignalSpy clicked(button, &QPushButton::clicked);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // Each walk starts at code and takes seven steps. Traced, that gives name, check (disabled
    // skipped), memo, button, code (wrap), name, check, which matches byTab.
    const auto walk = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        code->setFocus();
        std::vector<QWidget *> path;
        for (int step = 0; step < 7; ++step) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            path.push_back(QApplication::focusWidget());
        }
        return path;
    };
    const std::vector<QWidget *> byTab = walk(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(byTab, (std::vector<QWidget *>{ name, check, memo, button, code, name, check }));
    EXPECT_EQ(walk(Qt::Key_Return, Qt::NoModifier), byTab);
    EXPECT_EQ(walk(Qt::Key_Enter, Qt::KeypadModifier), byTab);

    // After all three walks nothing was typed, toggled or clicked, so Enter was swallowed each
    // time it fired.
    EXPECT_EQ(code->text(), QString());
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(memo->toPlainText(), QString());
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(UiFormTest, KeyDownHandlerRunsAfterThePreviewAndCanSwallowTheKey)
{
    std::vector<QString> handled;
    app->setExceptionHandler(
            [&](const std::exception &e) { handled.push_back(QString::fromUtf8(e.what())); });
    FieldsForm f;
    Log order;
    f.form.setKeyPreview(true);
    f.form.preview = [&](QKeyEvent *) {
        order.push_back(QStringLiteral("preview"));
        return false;
    };
    // F3 opens a lookup in the report form's code fields; here it is only swallowed.
    f.form.setKeyDownHandler(f.fields[0], [&](QKeyEvent *event) {
        order.push_back(QStringLiteral("key down"));
        if (event->key() == Qt::Key_F9)
            throw HandlerFailure("ORA-00904: invalid identifier");
        return event->key() == Qt::Key_F3 || event->text() == QStringLiteral("x");
    });
    f.showWithFocusOnFirst();

    QTest::keyClicks(f.fields[0], QStringLiteral("1x2"));
    QTest::keyClick(f.fields[0], Qt::Key_F3);
    EXPECT_EQ(f.fields[0]->text(), QStringLiteral("12"));
    // "1x2" and F3 are four presses. Each press logs preview then key down, giving eight entries
    // in alternating pairs.
    EXPECT_EQ(order.size(), 8u);
    for (std::size_t i = 0; i + 1 < order.size(); i += 2)
        EXPECT_EQ((Log{ order[i], order[i + 1] }), (Log{ "preview", "key down" }));

    QTest::keyClick(f.fields[0], Qt::Key_F9);
    // A failure from a key-down handler goes to the installed exception handler in the same way as
    // one from an exit handler.
    EXPECT_EQ(handled, std::vector<QString>{ QStringLiteral("ORA-00904: invalid identifier") });
    // Other fields have no key-down handler of their own.
    order.clear();
    f.fields[1]->setFocus();
    QTest::keyClicks(f.fields[1], QStringLiteral("x"));
    // Only the form-wide preview runs for fields[1], so the x is not swallowed there.
    EXPECT_EQ(order, Log{ "preview" });
    EXPECT_EQ(f.fields[1]->text(), QStringLiteral("x"));
}

TEST_F(UiFormTest, EnterClicksNoDefaultButtonAndEscapeDoesNotClose)
{
    Form form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    auto *ok = new QPushButton(QStringLiteral("&OK"), &form);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();

    // A plain QDialog would click the default button on Return and close on Escape; here neither
    // happens.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(form.isVisible());
}

// The host's own loop runs on after the user closes the module's last visible window.
TEST_F(UiFormTest, ClosingTheLastFormDoesNotEndTheApplication)
{
    // A count of zero shows that closing the form never emitted lastWindowClosed, the signal that
    // can end the application.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    Form form;
    bool loopRanOn = false;
    QTimer::singleShot(0, &form, [&] {
        form.show();
        form.close();
        // Two nested zero timers let the loop run two more passes after close(), so an exit
        // triggered by the close would stop it before loopRanOn is set.
        QTimer::singleShot(0, qApp, [&] {
            QTimer::singleShot(0, qApp, [&] {
                loopRanOn = true;
                QCoreApplication::quit();
            });
        });
    });
    // Runs the application's own loop as the host's loop would; the innermost timer ends it.
    QCoreApplication::exec();
    EXPECT_TRUE(loopRanOn);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(lastClosed.count(), 0);
}

TEST_F(UiFormTest, HandlersBelongToControlsOfTheForm)
{
    Form form;
    QLineEdit stranger;
    // A control outside the form is rejected with invalid_argument, both when setting a handler
    // and when activating it.
    EXPECT_THROW(form.setExitHandler(&stranger, [] {}), std::invalid_argument);
    EXPECT_THROW(form.setActiveControl(&stranger), std::invalid_argument);
    auto *disabled = new QLineEdit(&form);
    disabled->setEnabled(false);
    // A control of the form that cannot take the focus is rejected with a different type,
    // runtime_error.
    EXPECT_THROW(form.setActiveControl(disabled), std::runtime_error);
}

// The guarded dispatch: the silent abort, failures to the installed handler or to the default
// box, and a failing handler's failure travelling on to the host, modal loops or not.
#include "support/UiTestFixture.h"

#include "platform/ui/Abort.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Form.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using norva::test::HandlerFailure;
using norva::test::UiTest;
using norva::ui::Abort;
using norva::ui::Form;
using norva::ui::MessageKind;

namespace {

// What the installed exception handler was given.
struct Handled
{
    std::vector<QString> texts;
    bool lastWasHandlerFailure = false;
};

// Rethrows exception_ptr to read its text; the text of a failure that is not a std::exception.
QString textOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("<not a std::exception>");
    }
}

// A form with one button whose guarded click handler is given.
struct ButtonForm
{
    explicit ButtonForm(std::function<void()> onClick)
    {
        button = new QPushButton(QStringLiteral("&Visualiza"), &form);
        norva::ui::connectGuarded(button, &QPushButton::clicked, &form, std::move(onClick));
    }
    // The user's click, delivered by the event loop that runs when this is called.
    void clickSoon()
    {
        QTimer::singleShot(0, button, [b = button] { QTest::mouseClick(b, Qt::LeftButton); });
    }
    Form form;
    QPushButton *button = nullptr;
};

} // namespace

class UiDispatchTest : public UiTest
{
protected:
    void installRecordingHandler()
    {
        app->setExceptionHandler([this](const std::exception &e) {
            handled.texts.push_back(QString::fromUtf8(e.what()));
            handled.lastWasHandlerFailure = dynamic_cast<const HandlerFailure *>(&e) != nullptr;
        });
    }
    // An installed handler that fails as the error dialog does when its translation statement
    // cannot run.
    void installFailingHandler()
    {
        app->setExceptionHandler([this](const std::exception &e) {
            handled.texts.push_back(QString::fromUtf8(e.what()));
            throw HandlerFailure("ORA-03114: not connected to ORACLE");
        });
    }
    void installRecordingSink()
    {
        app->setHostFailureSink(
                [this](std::exception_ptr failure) { sunk.push_back(textOf(failure)); });
    }

    Handled handled;
    std::vector<QString> sunk;
};

TEST_F(UiDispatchTest, BeforeAnyHandlerIsInstalled)
{
    struct Case
    {
        const char *name;
        std::function<void()> handler;
        std::optional<QString> defaultBoxText; // none: nothing is shown
    };
    const std::vector<Case> cases = {
        { "completes", [] {}, std::nullopt },
        { "silent abort", [] { throw Abort(); }, std::nullopt },
        { "database failure",
          [] { throw HandlerFailure("ORA-00942: table or view does not exist"); },
          QStringLiteral("ORA-00942: table or view does not exist") },
        { "accented text", [] { throw std::runtime_error("Período inválido"); },
          QStringLiteral("Período inválido") },
        { "not a std::exception", [] { throw 42; }, QStringLiteral("Erro desconhecido.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->messages.clear();
        const bool completed = norva::ui::dispatch(c.handler);
        EXPECT_EQ(completed, std::string_view(c.name) == "completes");
        if (!c.defaultBoxText) {
            EXPECT_TRUE(dialogs->messages.empty());
            continue;
        }
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Error);
        EXPECT_EQ(dialogs->messages[0].text, *c.defaultBoxText);
        EXPECT_EQ(dialogs->messages[0].caption, QGuiApplication::applicationDisplayName());
    }
}

TEST_F(UiDispatchTest, FailureGoesToTheInstalledHandlerAndAbortDoesNot)
{
    installRecordingHandler();
    EXPECT_FALSE(norva::ui::dispatch([] { throw Abort(); }));
    EXPECT_TRUE(handled.texts.empty());

    EXPECT_FALSE(norva::ui::dispatch([] { throw HandlerFailure("ORA-12541: TNS:no listener"); }));
    EXPECT_EQ(handled.texts, std::vector<QString>{ QStringLiteral("ORA-12541: TNS:no listener") });
    EXPECT_TRUE(handled.lastWasHandlerFailure) << "the handler must get the object thrown";

    EXPECT_FALSE(norva::ui::dispatch([] { throw 42; }));
    EXPECT_EQ(handled.texts.back(), QStringLiteral("Erro desconhecido."));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(UiDispatchTest, HandlerThatAbortsEndsSilently)
{
    app->setExceptionHandler([](const std::exception &) { throw Abort(); });
    installRecordingSink();
    EXPECT_FALSE(norva::ui::dispatch([] { throw HandlerFailure("ORA-01403: no data found"); }));
    EXPECT_FALSE(app->hasPendingFailure());
    EXPECT_TRUE(sunk.empty());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(UiDispatchTest, GuardedPassesTheSignalsArgumentsOrNone)
{
    QLineEdit edit;
    QPushButton button;
    std::vector<QString> typed;
    int clicks = 0;
    norva::ui::connectGuarded(&edit, &QLineEdit::textChanged, &edit,
                              [&](const QString &text) { typed.push_back(text); });
    norva::ui::connectGuarded(&button, &QPushButton::clicked, &button, [&] { ++clicks; });
    edit.setText(QStringLiteral("123"));
    button.click();
    EXPECT_EQ(typed, std::vector<QString>{ QStringLiteral("123") });
    EXPECT_EQ(clicks, 1);
}

// Failures raised from real events in a loop that is not the module's (the host's own loop, a
// non-modal form): nothing may escape into Qt, and a failing handler's failure reaches the
// host's sink, or the default box when the host set none.
TEST_F(UiDispatchTest, NothingEscapesTheHostsEventLoop)
{
    std::vector<std::function<void()>> failures = {
        [] { throw HandlerFailure("ORA-00001: unique constraint violated"); },
        [] { throw 42; },
        [] { throw Abort(); },
    };
    std::size_t next = 0;
    ButtonForm nonModal([&] { failures.at(next++)(); });
    installFailingHandler();
    nonModal.form.show();

    for (bool withSink : { true, false }) {
        SCOPED_TRACE(withSink ? "host sink set" : "no host sink");
        next = 0;
        sunk.clear();
        handled.texts.clear();
        dialogs->messages.clear();
        if (withSink)
            installRecordingSink();
        else
            app->setHostFailureSink(nullptr);

        QEventLoop hostLoop;
        QTimer::singleShot(0, &hostLoop, [&] {
            for (std::size_t i = 0; i < failures.size(); ++i)
                QTest::mouseClick(nonModal.button, Qt::LeftButton);
            hostLoop.quit();
        });
        hostLoop.exec();

        EXPECT_EQ(next, failures.size());
        EXPECT_EQ(handled.texts,
                  (std::vector<QString>{ "ORA-00001: unique constraint violated",
                                         "Erro desconhecido." }));
        EXPECT_FALSE(app->hasPendingFailure());
        const std::vector<QString> travelled(2,
                                             QStringLiteral("ORA-03114: not connected to ORACLE"));
        if (withSink) {
            EXPECT_EQ(sunk, travelled);
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            EXPECT_EQ(dialogs->textsOf(MessageKind::Error), travelled);
        }
    }
}

TEST_F(UiDispatchTest, SinkThatRefusesTheFailureLeavesItToTheDefaultBox)
{
    installFailingHandler();
    app->setHostFailureSink([](std::exception_ptr) { throw std::runtime_error("host busy"); });
    EXPECT_FALSE(norva::ui::dispatch([] { throw HandlerFailure("ORA-00054: resource busy"); }));
    EXPECT_EQ(dialogs->textsOf(MessageKind::Error),
              std::vector<QString>{ QStringLiteral("ORA-03114: not connected to ORACLE") });
}

TEST_F(UiDispatchTest, FailingHandlerDuringAModalLoopEndsItAndExecRethrows)
{
    ButtonForm modal(
            [] { throw HandlerFailure("ORA-03113: end-of-file on communication channel"); });
    installFailingHandler();
    installRecordingSink();
    modal.clickSoon();

    try {
        modal.form.exec();
        ADD_FAILURE() << "exec() returned instead of carrying the failure";
    } catch (const HandlerFailure &failure) {
        EXPECT_STREQ(failure.what(), "ORA-03114: not connected to ORACLE");
    }
    EXPECT_EQ(handled.texts,
              std::vector<QString>{
                      QStringLiteral("ORA-03113: end-of-file on communication channel") });
    EXPECT_FALSE(modal.form.isVisible());
    EXPECT_FALSE(app->hasPendingFailure());
    EXPECT_EQ(app->modalLoopDepth(), 0);
    EXPECT_TRUE(sunk.empty());
    EXPECT_TRUE(dialogs->messages.empty());

    // The module works again afterwards: the next run of the loop ends normally.
    QTimer::singleShot(0, &modal.form, &QDialog::accept);
    EXPECT_EQ(modal.form.exec(), QDialog::Accepted);
}

// A report form running modally opens a preview modally from a click handler; a failure in
// the preview whose handling fails must end both loops, unwind the report form's handler
// (its clean-up runs, the code after the preview does not) and come out of the outer exec().
TEST_F(UiDispatchTest, FailingHandlerInNestedModalLoopsEndsThemAll)
{
    ButtonForm preview([] { throw HandlerFailure("ORA-01012: not logged on"); });
    std::vector<QString> steps;
    ButtonForm report([&] {
        struct CleanUp
        {
            std::vector<QString> &steps;
            ~CleanUp() { steps.push_back(QStringLiteral("clean-up")); }
        } cleanUp{ steps };
        preview.clickSoon();
        preview.form.exec();
        steps.push_back(QStringLiteral("after preview"));
    });
    installFailingHandler();
    installRecordingSink();
    report.clickSoon();

    EXPECT_THROW(report.form.exec(), HandlerFailure);
    EXPECT_EQ(steps, std::vector<QString>{ QStringLiteral("clean-up") });
    EXPECT_EQ(handled.texts, std::vector<QString>{ QStringLiteral("ORA-01012: not logged on") });
    EXPECT_FALSE(preview.form.isVisible());
    EXPECT_FALSE(report.form.isVisible());
    EXPECT_FALSE(app->hasPendingFailure());
    EXPECT_TRUE(sunk.empty());
    EXPECT_TRUE(dialogs->messages.empty());
}

// The error dialog itself is a modal form shown by the exception handler: when a handler of
// that dialog fails in turn and its handling fails, the failure comes out of the error dialog's
// loop, out of the first handling, and reaches the host from the non-modal form's dispatch.
TEST_F(UiDispatchTest, FailureInsideTheErrorDialogReachesTheHost)
{
    ButtonForm errorDialog([] { throw HandlerFailure("ORA-03135: connection lost contact"); });
    int handlings = 0;
    app->setExceptionHandler([&](const std::exception &) {
        if (++handlings > 1)
            throw HandlerFailure("ORA-03114: not connected to ORACLE");
        errorDialog.clickSoon();
        errorDialog.form.exec();
    });
    installRecordingSink();
    ButtonForm nonModal([] { throw HandlerFailure("ORA-00060: deadlock detected"); });
    nonModal.form.show();

    QEventLoop hostLoop;
    QTimer::singleShot(0, &hostLoop, [&] {
        QTest::mouseClick(nonModal.button, Qt::LeftButton);
        hostLoop.quit();
    });
    hostLoop.exec();

    EXPECT_EQ(handlings, 2);
    EXPECT_EQ(sunk, std::vector<QString>{ QStringLiteral("ORA-03114: not connected to ORACLE") });
    EXPECT_FALSE(errorDialog.form.isVisible());
    EXPECT_FALSE(app->hasPendingFailure());
    EXPECT_EQ(app->modalLoopDepth(), 0);
}

// The application object: its QApplication (own or the host's), create/destroy cycles, the
// hidden main window, ownership of module-wide objects, deferred release, the wait cursor.
#include "support/UiTestFixture.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/Form.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using norva::test::UiTest;
using norva::ui::Application;
using norva::ui::Form;

namespace {

// No Application is made for these tests, so each one controls creation itself. The offscreen
// platform is chosen once for the suite.
class UiLifecycleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { norva::test::useOffscreenPlatform(); }
};

// An object that says when it dies, for the order in which owned objects are destroyed.
QObject *tracked(QObject *object, const char *name, std::vector<QString> &deaths)
{
    object->setObjectName(QString::fromLatin1(name));
    QObject::connect(object, &QObject::destroyed,
                     [&deaths, name] { deaths.push_back(QString::fromLatin1(name)); });
    return object;
}

} // namespace

// Tests here use the fixture's app member, and some reset it to end the application inside the
// test.
class UiApplicationTest : public UiTest
{
};

TEST_F(UiLifecycleTest, MakesItsOwnQApplicationWhenThereIsNoneAndDestroysIt)
{
    // The precondition that Application creates its own QApplication is that none exists yet.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    {
        Application app;
        EXPECT_TRUE(app.ownsQApplication());
        EXPECT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
        EXPECT_EQ(Application::instance(), &app);
    }
    // Leaving the scope must take both the QApplication and the Application registration with it.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(Application::instance(), nullptr);
}

TEST_F(UiLifecycleTest, UsesTheHostsQApplicationAndLeavesItAlive)
{
    int argc = 1;
    char arg0[] = "host";
    char *argv[] = { arg0, nullptr };
    QApplication host(argc, argv);
    // Three cycles show that each Application neither takes over nor destroys the host's
    // QApplication.
    for (int cycle = 0; cycle < 3; ++cycle) {
        Application app;
        EXPECT_FALSE(app.ownsQApplication());
        EXPECT_EQ(QCoreApplication::instance(), &host);
    }
    EXPECT_EQ(QCoreApplication::instance(), &host);
}

TEST_F(UiLifecycleTest, RefusesAHostApplicationWithoutWidgets)
{
    int argc = 1;
    char arg0[] = "host";
    char *argv[] = { arg0, nullptr };
    QCoreApplication host(argc, argv);
    // A host with only QCoreApplication has no widgets, so construction throws, and the failed
    // constructor leaves no instance registered.
    EXPECT_THROW(Application{}, std::runtime_error);
    EXPECT_EQ(Application::instance(), nullptr);
}

TEST_F(UiLifecycleTest, ASecondApplicationIsRefused)
{
    Application first;
    // The refusal is a logic_error, and the first Application stays registered.
    EXPECT_THROW(Application{}, std::logic_error);
    EXPECT_EQ(Application::instance(), &first);
}

// What the module does from load to unload, a hundred times over; clean under ASan and LSan.
TEST_F(UiLifecycleTest, CreateUseDestroyCycles)
{
    // Each cycle touches every kind of owned object: the main window, an adopted form, a child of
    // owner(), a released widget and a handler. After reset, each QPointer must be null and the
    // QApplication gone, so the next cycle starts from nothing.
    for (int cycle = 0; cycle < 100; ++cycle) {
        auto app = std::make_unique<Application>();
        QPointer<QWidget> mainWindow = app->ensureMainWindow();
        QPointer<Form> owned = app->adopt(new Form);
        QPointer<QObject> module = new QObject(app->owner());
        QPointer<QWidget> released = new QWidget;
        app->release(released);
        app->setExceptionHandler([](const std::exception &) {});
        owned->show();

        app.reset();
        ASSERT_EQ(Application::instance(), nullptr) << "cycle " << cycle;
        ASSERT_TRUE(mainWindow.isNull() && owned.isNull() && module.isNull() && released.isNull())
                << "cycle " << cycle;
        ASSERT_EQ(QCoreApplication::instance(), nullptr) << "cycle " << cycle;
    }
}

TEST_F(UiApplicationTest, MainWindowIsMadeOnDemandOnceAndStaysHidden)
{
    // mainWindow() does not create the window; only ensureMainWindow does, and later calls return
    // the same window.
    EXPECT_EQ(app->mainWindow(), nullptr);
    QWidget *first = app->ensureMainWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app->ensureMainWindow(), first);
    EXPECT_EQ(app->mainWindow(), first);
    EXPECT_TRUE(first->isWindow());
    EXPECT_FALSE(first->isVisible());
}

TEST_F(UiApplicationTest, NoExceptionHandlerAtFirst)
{
    EXPECT_FALSE(app->exceptionHandler());
}

// Module-wide objects become owned by adoption (windows) or by having owner() as parent.
TEST_F(UiApplicationTest, OwnedObjectsDieWithItInReverseOrderOfOwning)
{
    std::vector<QString> deaths;
    app->adopt(tracked(new QObject, "first", deaths));
    QObject *second = app->adopt(tracked(new Form, "second", deaths));
    // A child of owner() is listed among the owned objects in the order it was made, between the
    // adoptions around it.
    tracked(new QObject(app->owner()), "third", deaths);
    app->adopt(tracked(new Form, "fourth", deaths));
    app->adopt(app->ownedObjects().front()); // owned already: its place stays

    // Freed before the end, as LibExit frees most of them: forgotten, never freed twice.
    delete second;
    ASSERT_EQ(deaths, std::vector<QString>{ QStringLiteral("second") });
    std::vector<QString> alive;
    for (QObject *o : app->ownedObjects())
        alive.push_back(o->objectName());
    EXPECT_EQ(alive, (std::vector<QString>{ "first", "third", "fourth" }));

    app.reset();
    // On reset the remaining objects die in reverse order of owning: fourth, third, first. second
    // is not destroyed again.
    EXPECT_EQ(deaths, (std::vector<QString>{ "second", "fourth", "third", "first" }));
}

TEST_F(UiApplicationTest, ReleasedWindowDiesOnceTheCurrentEventIsHandled)
{
    QPointer<Form> form = new Form;
    auto *button = new QPushButton(QStringLiteral("Fechar"), form);
    bool aliveAtEndOfHandler = false;
    // The handler releases its own window and then uses it, which must work because release defers
    // the deletion.
    norva::ui::connectGuarded(button, &QPushButton::clicked, form, [&] {
        app->release(form);
        form->setWindowTitle(QStringLiteral("still usable"));
        aliveAtEndOfHandler = !form.isNull();
    });
    form->show();

    bool aliveAfterHandler = false;
    QEventLoop loop;
    // Clicking from a zero-delay timer runs the click inside the running loop, where the deferred
    // deletion can be delivered. click() is synchronous, so the form is still alive when it
    // returns.
    QTimer::singleShot(0, [&] {
        button->click();
        aliveAfterHandler = !form.isNull();
        // Two hops: the deferred deletion is delivered before the loop is asked to stop.
        QTimer::singleShot(0, [&] { QTimer::singleShot(0, &loop, &QEventLoop::quit); });
    });
    loop.exec();

    EXPECT_TRUE(aliveAtEndOfHandler);
    EXPECT_TRUE(aliveAfterHandler);
    EXPECT_TRUE(form.isNull());
}

TEST_F(UiApplicationTest, ReleasedWindowNotYetDestroyedGoesWithTheApplication)
{
    // The window is released, but no event loop runs before reset, so it is the Application's
    // destruction that deletes it.
    QPointer<QWidget> window = new QWidget;
    app->release(window);
    EXPECT_FALSE(window.isNull());
    app.reset();
    EXPECT_TRUE(window.isNull());
}

TEST_F(UiApplicationTest, WaitCursorRestoresThePreviousCursorOnEveryPath)
{
    // With no override cursor set, the shape counts as the arrow.
    const auto shape = [] {
        const QCursor *c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    };
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    {
        norva::ui::WaitCursor wait;
        EXPECT_EQ(shape(), Qt::WaitCursor);
        {
            // A nested WaitCursor keeps the wait shape, and leaving it does not end the outer one.
            norva::ui::WaitCursor nested;
            EXPECT_EQ(shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(shape(), Qt::PointingHandCursor);

    // The exception path checks that unwinding restores the cursor just as normal scope exit does.
    try {
        norva::ui::WaitCursor wait;
        throw norva::test::HandlerFailure("ORA-01013: user requested cancel of current operation");
    } catch (const norva::test::HandlerFailure &) { }
    EXPECT_EQ(shape(), Qt::PointingHandCursor);
    // Popping the test's own override leaves the stack empty, which shows the WaitCursors pushed
    // no extra entries.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

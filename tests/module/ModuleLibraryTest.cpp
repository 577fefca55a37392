// The load, DBSync, LibExit and unload steps of the module, linked directly: what load creates
// and in whose ownership, what DBSync does, and what LibExit and unload free.
#include "support/ModuleTestSupport.h"

#include "module/ModuleError.h"
#include "module/ModuleFormat.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_NORVA.h"
#include "plugin/ModuleLibrary.h"
#include "support/RecordingDialogs.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace norva::module;
using namespace norva::module::test;
using norva::db::Database;
using norva::db::Session;
using norva::ui::Application;

namespace {

// Registers the host-style QApplication before any test runs; the pointer is kept only so that the
// call happens during static initialisation. Every test here therefore runs with a QApplication
// the module did not make, which is why the application object is expected not to own one.
const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Members are built in declaration order: the ERP file first, because the settings path and the
// host connection both use it, then the dialog recorder, then the settings variable for a
// norva.conf that no test here writes, then the host connection logged on as TESTE. They are
// destroyed in the reverse order.
class ModuleLibraryTest : public ::testing::Test
{
protected:
    TestErp erp;
    norva::test::ScopedRecordingDialogs dialogs;
    ScopedEnvironment settingsPath{ "NORVA_SETTINGS",
                                    erp.folder() + QStringLiteral("/norva.conf") };
    HostConnection host{ QStringLiteral("Host_Base"), erp };
};

TEST_F(ModuleLibraryTest, LoadCreatesTheApplicationAndTheDataModuleWithoutConnecting)
{
    // Sets a format other than the module's own, so the test can see that construction replaces it
    // with dd/mm/yyyy.
    setShortDateFormat(QStringLiteral("yyyy-mm-dd"));
    // Baseline taken before the library exists, so the later check shows that load opened no
    // connection of its own.
    const int connections = Session::instance().connectionCount();
    {
        // Constructing ModuleLibrary is the load step, and the block scope makes its destructor
        // the unload step that is checked after the braces.
        ModuleLibrary library;
        ASSERT_EQ(Application::instance(), &library.application());
        ASSERT_NE(DataModule_Library, nullptr);
        // ownedObjects lists what the application object destroys along with itself. The data
        // module must be among them so that unload without LibExit still removes it.
        const std::vector<QObject *> owned = library.application().ownedObjects();
        EXPECT_NE(std::find(owned.begin(), owned.end(), DataModule_Library), owned.end());
        EXPECT_EQ(DataModule_Library->Database1->state(), Database::State::Closed);
        EXPECT_EQ(Session::instance().connectionCount(), connections);
        EXPECT_EQ(shortDateFormat(), QStringLiteral("dd/mm/yyyy"));
        EXPECT_EQ(moduleFormatSettings().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
        // The host's QApplication is the module's.
        EXPECT_FALSE(library.application().ownsQApplication());
        EXPECT_EQ(library.application().mainWindow(), nullptr);
    }
    // Unload without LibExit: the application object took the data module with it.
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(Application::instance(), nullptr);
    // Data_Base is registered with the Session only while the data module lives.
    EXPECT_EQ(Session::instance().findDatabase(QStringLiteral("Data_Base")), nullptr);
}

TEST_F(ModuleLibraryTest, TheWaitCursorShowsWhileAStatementRunsUntilUnload)
{
    // The statement observer is a process-wide hook in the Session. Load installs one that sets
    // the wait cursor, and unload must restore the earlier null one.
    ASSERT_EQ(Session::instance().statementObserver(), nullptr);
    {
        ModuleLibrary library;
        const Session::StatementObserver observer = Session::instance().statementObserver();
        ASSERT_NE(observer, nullptr);
        // true marks a statement starting and pushes the wait cursor; false must pop it again,
        // leaving no override cursor at all.
        observer(true);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        observer(false);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // Its code goes with the library: the observer before it is back.
    EXPECT_EQ(Session::instance().statementObserver(), nullptr);
}

TEST_F(ModuleLibraryTest, DBSyncMakesTheMainWindowAndHandsTheConnectionOver)
{
    ModuleLibrary library;
    // One hand-over row, LANGUAGE=3 at position 1, plus the host session's company set to 2.
    // DBSync should take both.
    host.writeParameter(QStringLiteral("LANGUAGE"), QStringLiteral("3"), 1);
    host.setCompany(2);

    library.DBSync(host.handle());

    QWidget *window = library.application().mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(DataModule_Library->Database1->handle(), host.handle());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);
    EXPECT_EQ(EmpresaAtual(), 2);

    // Same handle again: the window is reused. The expected language of 1 rests on the first call
    // having removed the LANGUAGE row.
    library.DBSync(host.handle());
    EXPECT_EQ(library.application().mainWindow(), window);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
}

TEST_F(ModuleLibraryTest, DBSyncFailureReachesTheCallerAfterTheWindowExists)
{
    ModuleLibrary library;
    // No connection was opened under this handle, so adoption throws DatabaseError. The window was
    // made before the failure and stays, while Database1 stays Closed rather than half adopted.
    EXPECT_THROW(library.DBSync(424242), norva::db::DatabaseError);
    EXPECT_NE(library.application().mainWindow(), nullptr);
    EXPECT_EQ(DataModule_Library->Database1->state(), Database::State::Closed);
}

TEST_F(ModuleLibraryTest, LibExitFreesTheDataModuleOnceAndKeepsTheHostsConnection)
{
    ModuleLibrary library;
    library.DBSync(host.handle());
    // QPointer clears itself when its object is deleted, so isNull shows the data module was
    // destroyed, not just that the global was reset.
    QPointer<TDataModule_Library> dataModule = DataModule_Library;

    library.LibExit();
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_TRUE(dataModule.isNull());
    EXPECT_EQ(Session::instance().findDatabase(QStringLiteral("Data_Base")), nullptr);
    // What LibExit leaves to the application object: the multi-select lookup dialog alone.
    const std::vector<QObject *> left = library.application().ownedObjects();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->objectName(), QStringLiteral("F_PesquisaGlobal5Report"));
    // The host's connection was only released.
    EXPECT_TRUE(Session::instance().hasConnection(host.handle()));
    EXPECT_EQ(host.sessionRows(), QStringList());

    // A second LibExit does nothing. DBSync after it throws ModuleError because the data module is
    // gone.
    EXPECT_NO_THROW(library.LibExit());
    EXPECT_THROW(library.DBSync(host.handle()), ModuleError);
}

TEST_F(ModuleLibraryTest, LoadFailsWhenAnotherApplicationIsAliveAndLeavesNothing)
{
    // A live Application makes the library's own construction throw logic_error. The load must
    // roll back completely: no data module, no Data_Base, and the other object stays the instance.
    Application other;
    EXPECT_THROW(ModuleLibrary(), std::logic_error);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(Session::instance().findDatabase(QStringLiteral("Data_Base")), nullptr);
    EXPECT_EQ(Application::instance(), &other);
}

TEST_F(ModuleLibraryTest, LoadFailsWhenTheConnectionNameIsTakenAndLeavesNothing)
{
    // A Database already named DATA_BASE makes the module's Data_Base fail with DatabaseError, so
    // the names clash regardless of case. The rollback must also drop the application object the
    // load had already created.
    Database taken(QStringLiteral("DATA_BASE"));
    EXPECT_THROW(ModuleLibrary(), norva::db::DatabaseError);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(Application::instance(), nullptr);
}

} // namespace

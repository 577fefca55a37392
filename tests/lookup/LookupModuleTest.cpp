// The lookup dialogs as module-wide objects: created at load in their order before the error
// dialog, owned by the application object, freed by LibExit in their order except the report
// lookup, which the application object destroys at unload.
#include "LookupTestSupport.h"

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/ui/Application.h"
#include "plugin/ModuleLibrary.h"
#include "support/RecordingDialogs.h"

#include <QPointer>

#include <algorithm>
#include <optional>

using namespace norva::lookup;

namespace {

// Registers the Qt application environment for the whole test binary during static initialisation;
// the pointer is kept only so that the call runs before main.
const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);

TEST(LookupModuleTest, CreatedAtLoadInOrderAndFreedByLibExitButTheReportLookup)
{
    norva::module::test::TestErp erp;
    norva::test::ScopedRecordingDialogs dialogs;
    norva::module::test::ScopedEnvironment settings{ "NORVA_SETTINGS",
                                                     erp.folder() + QStringLiteral("/norva.conf") };
    // The library sits in an optional so that the test can destroy it at a chosen point with
    // reset() and check, apart from LibExit, what unloading frees.
    std::optional<norva::module::ModuleLibrary> library;
    library.emplace();

    // objects and names are matched by index, and the loop below runs over all five of them, the
    // error dialog last.
    QObject *const objects[] = { F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                 F_PesquisaGlobal5Report, norva::errors::F_Erro };
    const char *const names[] = { "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                  "F_PesquisaGlobal5Report", "F_Erro" };
    const std::vector<QObject *> owned = library->application().ownedObjects();
    // Starts at -1 so the first dialog may sit at position 0. Each position found must be greater
    // than the one before, so the application object holds the five in the order of objects. A
    // missing object gives at equal to owned.size(), which the first check catches.
    std::ptrdiff_t previous = -1;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(objects[i], nullptr);
        EXPECT_EQ(objects[i]->objectName(), QString::fromLatin1(names[i]));
        const std::ptrdiff_t at = std::find(owned.begin(), owned.end(), objects[i]) - owned.begin();
        EXPECT_LT(at, std::ptrdiff_t(owned.size()));
        EXPECT_GT(at, previous);
        previous = at;
    }

    // QPointer is taken before LibExit so that deletion can be seen, not only the clearing of the
    // globals.
    QPointer<QObject> freed[] = { F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5 };
    QPointer<QObject> report = F_PesquisaGlobal5Report;
    library->LibExit();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    for (const QPointer<QObject> &object : freed)
        EXPECT_TRUE(object.isNull());
    // Left to the application object, which still owns it.
    EXPECT_EQ(F_PesquisaGlobal5Report, report.data());
    EXPECT_FALSE(report.isNull());
    EXPECT_EQ(library->application().ownedObjects(), std::vector<QObject *>{ report.data() });
    // A second LibExit must not throw and must still leave the report lookup alive.
    EXPECT_NO_THROW(library->LibExit());
    EXPECT_FALSE(report.isNull());

    // Destroying the library, and with it the application object, is what frees the report lookup
    // and clears its global.
    library.reset();
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
    EXPECT_TRUE(report.isNull());
}

} // namespace

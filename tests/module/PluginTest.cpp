// The real plug-in, loaded with dlopen by this test program acting as the host: its exported
// interface, the load and unload steps, the hand-over through DBSync, LibExit, failures that
// reach the host as exceptions, and repeated load and unload cycles.
#include "LoadedPlugin.h"
#include "support/ModuleTestSupport.h"

#include "module/ModuleError.h"
#include "module/ModuleExports.h"
#include "platform/ui/Application.h"
#include "support/RecordingDialogs.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <set>
#include <string>

using namespace norva::module;
using namespace norva::module::test;
using norva::db::Database;
using norva::db::Session;
using norva::ui::Application;

namespace {

// Same host QApplication as in the linked tests; the plug-in finds it instead of making its own.
const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// The module's data module, found through the application object that libnorvaui shares.
QObject *dataModule()
{
    // With no application object the module is not loaded, so there is nothing to search.
    if (!Application::instance())
        return nullptr;
    // Looked up by object name, because this program reaches the module only through dlopen.
    for (QObject *object : Application::instance()->ownedObjects())
        if (object->objectName() == QLatin1String("DataModule_Library"))
            return object;
    return nullptr;
}

// Reads the dispatcher's activeLanguage through Qt's property system, returning -1 when there is
// no such child. It uses dataModule() unchecked, so call it only while the module is loaded.
int activeLanguage()
{
    QObject *dispatcher =
            dataModule()->findChild<QObject *>(QStringLiteral("siLangDispatcher_Main"));
    return dispatcher ? dispatcher->property("activeLanguage").toInt() : -1;
}

// One defined dynamic symbol: its name and its ELF symbol type, such as STT_FUNC.
struct DynamicSymbol
{
    std::string name;
    unsigned char type;
};

// The global and weak symbols that the library file defines in its dynamic symbol table.
std::vector<DynamicSymbol> definedDynamicSymbols(const QString &path)
{
    // The whole file is read into memory, and every offset below indexes into image.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the plug-in");
    const QByteArray image = file.readAll();
    const auto *header = reinterpret_cast<const Elf64_Ehdr *>(image.constData());
    // Only the header's size and the 64-bit class are checked before its fields are used.
    if (image.size() < qsizetype(sizeof(Elf64_Ehdr)) || header->e_ident[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error("not a 64-bit ELF file");
    const auto *sections =
            reinterpret_cast<const Elf64_Shdr *>(image.constData() + header->e_shoff);
    std::vector<DynamicSymbol> symbols;
    // Only SHT_DYNSYM sections are read, the table dlsym resolves against, so symbols kept in the
    // static table alone do not count as exported.
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        // A symbol table's sh_link names its string table section, and each st_name is an offset
        // into that section.
        const Elf64_Shdr &strings = sections[sections[i].sh_link];
        const auto *entries =
                reinterpret_cast<const Elf64_Sym *>(image.constData() + sections[i].sh_offset);
        // Elf64_Sym is 24 bytes, so for example a 4800-byte section holds 200 entries.
        const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t s = 0; s < count; ++s) {
            const Elf64_Sym &symbol = entries[s];
            const unsigned char binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined entries are imports from other libraries and local bindings are not
            // visible outside, so what remains is what the plug-in itself offers a host.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            symbols.push_back({ std::string(image.constData() + strings.sh_offset + symbol.st_name),
                                static_cast<unsigned char>(ELF64_ST_TYPE(symbol.st_info)) });
        }
    }
    return symbols;
}

class PluginTest : public ::testing::Test
{
protected:
    TestErp erp;
    norva::test::ScopedRecordingDialogs dialogs;
    ScopedEnvironment settingsPath{ "NORVA_SETTINGS",
                                    erp.folder() + QStringLiteral("/norva.conf") };
    HostConnection host{ QStringLiteral("Host_Base"), erp };
};

TEST(PluginInterfaceTest, OnlyTheEntryPointsAreExportedFunctions)
{
    const std::set<std::string> entryPoints{ kDBSyncName, kLibExitName, kReportEntryName,
                                             kPdfExportName, kFileExportName };
    std::set<std::string> functions;
    for (const DynamicSymbol &symbol : definedDynamicSymbols(QString::fromStdString(pluginPath))) {
        // An STT_GNU_IFUNC symbol is resolved through a resolver at load time but is called like a
        // function, so it counts as one.
        if (symbol.type == STT_FUNC || symbol.type == STT_GNU_IFUNC)
            functions.insert(symbol.name);
        else
            // Data may be exported only as the type information of the module's exception
            // classes (typeinfo and its name), which a host needs to catch them by type.
            EXPECT_TRUE(symbol.name.rfind("_ZTIN5norva6module", 0) == 0
                        || symbol.name.rfind("_ZTSN5norva6module", 0) == 0)
                    << symbol.name;
    }
    // Each exported function must be an entry point, and the five checks below require each entry
    // point to be present.
    for (const std::string &name : functions)
        EXPECT_TRUE(entryPoints.count(name)) << name;
    EXPECT_TRUE(functions.count(kDBSyncName));
    EXPECT_TRUE(functions.count(kLibExitName));
    EXPECT_TRUE(functions.count(kReportEntryName));
    EXPECT_TRUE(functions.count(kPdfExportName));
    EXPECT_TRUE(functions.count(kFileExportName));
}

TEST_F(PluginTest, LoadCreatesTheModuleObjectsAndUnloadRemovesThem)
{
    const int connections = Session::instance().connectionCount();
    {
        LoadedPlugin plugin;
        // LoadedPlugin leaves a pointer null when dlsym finds no such export.
        ASSERT_NE(plugin.dbSync, nullptr);
        ASSERT_NE(plugin.libExit, nullptr);
        // dlopen alone, with no DBSync yet, must create the application object and the data
        // module, and must register Data_Base without connecting it.
        ASSERT_NE(Application::instance(), nullptr);
        EXPECT_NE(dataModule(), nullptr);
        Database *dataBase = Session::instance().findDatabase(QStringLiteral("Data_Base"));
        ASSERT_NE(dataBase, nullptr);
        EXPECT_EQ(dataBase->state(), Database::State::Closed);
        EXPECT_EQ(Session::instance().connectionCount(), connections);
        EXPECT_TRUE(dialogs->messages.empty());
    }
    // The destructor ran dlclose. An RTLD_NOLOAD probe shows the library is no longer mapped, and
    // the library's teardown removed the application object and Data_Base.
    EXPECT_FALSE(pluginIsMapped());
    EXPECT_EQ(Application::instance(), nullptr);
    EXPECT_EQ(Session::instance().findDatabase(QStringLiteral("Data_Base")), nullptr);
}

TEST_F(PluginTest, DBSyncHandsTheConnectionOver)
{
    LoadedPlugin plugin;
    // SERVER NAME=X is not a usable server. The params check below shows the rows are copied
    // verbatim in position order while the connection itself stays the host's.
    host.writeParameter(QStringLiteral("SERVER NAME"), QStringLiteral("X"), 1);
    host.writeParameter(QStringLiteral("LANGUAGE"), QStringLiteral("2"), 2);

    // The first and third arguments are never read.
    plugin.dbSync(reinterpret_cast<void *>(0x1), host.handle(), reinterpret_cast<void *>(0x2));

    Database *dataBase = Session::instance().findDatabase(QStringLiteral("Data_Base"));
    ASSERT_NE(dataBase, nullptr);
    EXPECT_EQ(dataBase->state(), Database::State::Adopted);
    EXPECT_EQ(dataBase->handle(), host.handle());
    EXPECT_EQ(dataBase->params().lines(),
              (QStringList{ QStringLiteral("SERVER NAME=X"), QStringLiteral("LANGUAGE=2") }));
    EXPECT_EQ(activeLanguage(), 2);
    // DBSync removed the hand-over rows it read.
    EXPECT_EQ(host.sessionRows(), QStringList());
    ASSERT_NE(Application::instance()->mainWindow(), nullptr);
    EXPECT_FALSE(Application::instance()->mainWindow()->isVisible());
    plugin.libExit();
}

TEST_F(PluginTest, SecondDBSyncWithAnotherHandleReplacesTheFirst)
{
    LoadedPlugin plugin;
    host.writeParameter(QStringLiteral("LANGUAGE"), QStringLiteral("3"), 1);
    plugin.dbSync(nullptr, host.handle(), nullptr);
    ASSERT_EQ(activeLanguage(), 3);

    // A second connection to the same file, with DEFAULT COMPANY alone. The params are replaced as
    // a whole, and the language is 1 because no LANGUAGE row was handed over.
    HostConnection other(QStringLiteral("Host_Other"), erp);
    other.writeParameter(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("2"), 1);
    plugin.dbSync(nullptr, other.handle(), nullptr);

    Database *dataBase = Session::instance().findDatabase(QStringLiteral("Data_Base"));
    EXPECT_EQ(dataBase->handle(), other.handle());
    EXPECT_EQ(dataBase->params().lines(), QStringList{ QStringLiteral("DEFAULT COMPANY=2") });
    EXPECT_EQ(activeLanguage(), 1);
    plugin.libExit();
    // Both handles are still open, so taking the second released the first without closing it.
    EXPECT_TRUE(Session::instance().hasConnection(host.handle()));
    EXPECT_TRUE(Session::instance().hasConnection(other.handle()));
}

TEST_F(PluginTest, DBSyncFailureWhileReadingTheRowsKeepsTheHandleAndTheRows)
{
    // Registers WRAPPED and keeps its shared state, so the test can make statements fail on the
    // host connection that goes through it.
    std::shared_ptr<WrappingDriver::State> driver =
            WrappingDriver::install(QStringLiteral("WRAPPED"));
    HostConnection wrapped(QStringLiteral("Host_Wrapped"), erp, QStringLiteral("WRAPPED"));
    LoadedPlugin plugin;
    wrapped.writeParameter(QStringLiteral("LANGUAGE"), QStringLiteral("2"), 1);
    // Set after the row is written, so only the plug-in's statement containing this text fails
    // (case-insensitively). The check below shows no removal of rows ran after it.
    driver->failOn = QStringLiteral("from norva.norva_session where");
    EXPECT_THROW(plugin.dbSync(nullptr, wrapped.handle(), nullptr), norva::db::DatabaseError);
    // Cleared so that libExit and sessionRows run normally.
    driver->failOn.clear();

    Database *dataBase = Session::instance().findDatabase(QStringLiteral("Data_Base"));
    EXPECT_EQ(dataBase->state(), Database::State::Adopted);
    // No row supplied OPEN MODE, so it comes from the module's own parameters. The language stays
    // at 1 because the rows were never read.
    EXPECT_EQ(dataBase->params().value(QStringLiteral("OPEN MODE")), QStringLiteral("READ/WRITE"));
    EXPECT_EQ(activeLanguage(), 1);
    EXPECT_EQ(wrapped.sessionRows(), QStringList{ QStringLiteral("*BDE*LANGUAGE") });
    plugin.libExit();
}

TEST_F(PluginTest, DBSyncFailureReachesTheHostAsItsOwnType)
{
    LoadedPlugin plugin;
    try {
        // The FAIL line is reached only if nothing is thrown. Catching by type in the host is what
        // this test checks.
        plugin.dbSync(nullptr, 31337, nullptr);
        FAIL() << "DBSync accepted an unknown handle";
    } catch (const norva::db::DatabaseError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    plugin.libExit();
}

TEST_F(PluginTest, LibExitTwiceThenUnload)
{
    LoadedPlugin plugin;
    plugin.dbSync(nullptr, host.handle(), nullptr);
    plugin.libExit();
    EXPECT_EQ(dataModule(), nullptr);
    EXPECT_EQ(Session::instance().findDatabase(QStringLiteral("Data_Base")), nullptr);
    EXPECT_NO_THROW(plugin.libExit());
    // Calling DBSync after LibExit breaks the contract; it fails, with the module's own
    // exception type, instead of crashing.
    EXPECT_THROW(plugin.dbSync(nullptr, host.handle(), nullptr), ModuleError);
    plugin.unload();

    EXPECT_FALSE(pluginIsMapped());
    // The host's connection outlives the module.
    EXPECT_TRUE(Session::instance().hasConnection(host.handle()));
    // A statement on the host connection after unload shows the connection still works.
    host.setCompany(1);
}

TEST_F(PluginTest, LoadAfterAFailedLoadReportsTheFailureFromDBSync)
{
    // Another application object in the process makes the load fail; the failure waits for
    // the host's first call.
    norva::ui::Application other;
    // Constructing LoadedPlugin does not throw, because dlopen succeeds. The load's logic_error is
    // kept and thrown from the first DBSync.
    LoadedPlugin plugin;
    EXPECT_THROW(plugin.dbSync(nullptr, host.handle(), nullptr), std::logic_error);
    // After a failed load, LibExit is harmless and leaves no Data_Base behind.
    EXPECT_NO_THROW(plugin.libExit());
    EXPECT_EQ(Session::instance().findDatabase(QStringLiteral("Data_Base")), nullptr);
}

TEST_F(PluginTest, HundredLoadSyncExitUnloadCycles)
{
    for (int cycle = 0; cycle < 100; ++cycle) {
        // The language cycles 1, 2, 3: cycle 0 gives 1, 4 gives 2, 8 gives 3. A fresh row is
        // written before each load because each DBSync removes it.
        host.writeParameter(QStringLiteral("LANGUAGE"), QString::number(cycle % 3 + 1), 1);
        LoadedPlugin plugin;
        plugin.dbSync(nullptr, host.handle(), nullptr);
        ASSERT_EQ(activeLanguage(), cycle % 3 + 1) << cycle;
        plugin.libExit();
        plugin.unload();
        // Each cycle must truly unmap the library, so the next dlopen starts from a fresh image
        // with none of the earlier state.
        ASSERT_FALSE(pluginIsMapped()) << cycle;
    }
    // All 100 rows were consumed and no cycle showed a message dialog.
    EXPECT_EQ(host.sessionRows(), QStringList());
    EXPECT_TRUE(dialogs->messages.empty());
}

} // namespace

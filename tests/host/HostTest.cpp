// The reference host: its command line, its own session and the hand-over rows it writes, the
// loading of a module and the calls into it (through a fake module that records them), its
// window, and whole runs with the real module, in this process and as the norva-host program.
#include "support/ModuleTestSupport.h"

#include "FakeModule.h"
#include "host/Host.h"
#include "host/HostOptions.h"
#include "host/HostSession.h"
#include "host/HostWindow.h"
#include "host/ModuleLoader.h"
#include "platform/ui/Application.h"
#include "support/RecordingDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace norva::host;
using namespace norva::module::test;
using norva::db::DatabaseError;
using norva::db::Query;

namespace {

// Registers the Qt application environment before main runs; Google Test owns the object.
const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// The three library paths come from build-time definitions.
const QString fakeModulePath = QStringLiteral(NORVA_FAKE_MODULE);
const QString fakeModuleWithoutReportPath = QStringLiteral(NORVA_FAKE_MODULE_WITHOUT_REPORT);
const QString realModulePath = QStringLiteral(NORVA_REAL_MODULE);

// The fake module held open by the test, so that its record stays reachable while the host
// loads and unloads it.
class FakeModule
{
public:
    // The test opens the fake library itself. dlopen counts references, so the library and its
    // record pointer stay loaded while the host's loader opens and closes it. RTLD_NOW resolves
    // every symbol at once.
    explicit FakeModule(const QString &path = fakeModulePath)
        : m_handle(dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(dlerror());
        auto attach =
                reinterpret_cast<FakeModuleAttachFunction>(dlsym(m_handle, "FakeModuleAttach"));
        // From here on, every export writes into this object's `record`.
        attach(&record);
    }
    ~FakeModule()
    {
        // Detaches before closing, so a call made after the test's handle is gone finds a null
        // record and does nothing.
        reinterpret_cast<FakeModuleAttachFunction>(dlsym(m_handle, "FakeModuleAttach"))(nullptr);
        dlclose(m_handle);
    }
    // Copying is refused because two copies would detach and dlclose the same handle twice.
    FakeModule(const FakeModule &) = delete;
    FakeModule &operator=(const FakeModule &) = delete;

    FakeModuleRecord record;

private:
    void *m_handle;
};

// ---------------------------------------------------------------------------------------------
// Command line

TEST(HostOptionsTest, ReadsEveryOption)
{
    const HostOptions options = parseHostOptions(
            { QStringLiteral("/opt/norva/bin/norva-host"), QStringLiteral("--database"),
              QStringLiteral("/x/erp.db"), QStringLiteral("--user"), QStringLiteral("u"),
              QStringLiteral("--password"), QStringLiteral("p"), QStringLiteral("--company"),
              QStringLiteral("3"), QStringLiteral("--module"), QStringLiteral("/m.so"),
              QStringLiteral("--screenshot"), QStringLiteral("/s.png") });
    EXPECT_EQ(options.databasePath, QStringLiteral("/x/erp.db"));
    EXPECT_EQ(options.user, QStringLiteral("u"));
    EXPECT_EQ(options.password, QStringLiteral("p"));
    ASSERT_TRUE(options.company.has_value());
    EXPECT_EQ(*options.company, 3);
    EXPECT_EQ(options.modulePath, QStringLiteral("/m.so"));
    EXPECT_EQ(options.screenshotPath, QStringLiteral("/s.png"));
    // A password on the command line is visible in the process list: accepted with a warning.
    ASSERT_EQ(options.warnings.size(), 1);
    EXPECT_TRUE(options.warnings[0].contains(QStringLiteral("NORVA_PASSWORD")));
    EXPECT_FALSE(options.warnings[0].contains(QStringLiteral("p ")));
}

TEST(HostOptionsTest, PasswordComesFromTheEnvironmentWithoutAWarning)
{
    // Set just for the parse and removed right after, so the other tests see no password in the
    // environment.
    qputenv("NORVA_PASSWORD", "do-ambiente");
    const HostOptions options = parseHostOptions(
            { QStringLiteral("norva-host"), QStringLiteral("--user"), QStringLiteral("u") });
    qunsetenv("NORVA_PASSWORD");
    EXPECT_EQ(options.password, QStringLiteral("do-ambiente"));
    EXPECT_TRUE(options.warnings.isEmpty());
}

TEST(HostOptionsTest, DefaultsTakeTheModuleFromTheLibFolder)
{
    // The module path follows argv[0]: from /opt/norva/bin/norva-host it goes to the sibling lib
    // folder.
    const HostOptions options = parseHostOptions({ QStringLiteral("/opt/norva/bin/norva-host") });
    EXPECT_EQ(options.modulePath,
              QStringLiteral("/opt/norva/lib/libRelOrdensCompraPrevisaoEntrega.so"));
    EXPECT_TRUE(options.databasePath.isEmpty());
    EXPECT_FALSE(options.company.has_value());
    EXPECT_TRUE(options.screenshotPath.isEmpty());
    // The same rule applied to the build's bin folder finds the real module.
    EXPECT_EQ(defaultModulePath(QStringLiteral(NORVA_BINARY_DIR "/bin")), realModulePath);
}

TEST(HostOptionsTest, RefusesWhatItCannotUseWithoutShowingThePassword)
{
    // Each case must be refused. A password with no user, and a user with no password (the
    // environment has none here), are both refused. Company must be a whole, finite, positive
    // number, and supplier and family must fit the range the parser accepts. Stray words, unknown
    // options and an option without its value are refused too.
    const std::vector<QStringList> cases{
        { QStringLiteral("--password"), QStringLiteral("segredo") },
        { QStringLiteral("--user"), QStringLiteral("u") },
        { QStringLiteral("--company"), QStringLiteral("x") },
        { QStringLiteral("--company"), QStringLiteral("0") },
        // Not finite, not whole or beyond any code: never "every company".
        { QStringLiteral("--company"), QStringLiteral("nan") },
        { QStringLiteral("--company"), QStringLiteral("inf") },
        { QStringLiteral("--company"), QStringLiteral("1e300") },
        { QStringLiteral("--company"), QStringLiteral("2.5") },
        { QStringLiteral("--pdf"), QStringLiteral("/r.pdf"), QStringLiteral("--supplier"),
          QStringLiteral("99999999999999999999") },
        { QStringLiteral("--pdf"), QStringLiteral("/r.pdf"), QStringLiteral("--family"),
          QStringLiteral("9007199254740993") },
        { QStringLiteral("extra") },
        { QStringLiteral("--bogus") },
        { QStringLiteral("--database") },
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        try {
            parseHostOptions(QStringList{ QStringLiteral("norva-host") } + arguments);
            ADD_FAILURE() << "accepted";
        } catch (const OptionsError &e) {
            // Whatever the case, the refusal's text never quotes the password given.
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("segredo")))
                    << e.what();
        }
    }
}

TEST(HostOptionsTest, ReadsTheRequestOfABatchRun)
{
    // A batch run: report company 0, an empty --to, and only partial and full selected.
    const HostOptions options = parseHostOptions(
            { QStringLiteral("norva-host"), QStringLiteral("--pdf"), QStringLiteral("/t/r.pdf"),
              QStringLiteral("--xlsx"), QStringLiteral("/t/r.xlsx"), QStringLiteral("--format"),
              QStringLiteral("synthetic"), QStringLiteral("--report-company"), QStringLiteral("0"),
              QStringLiteral("--from"), QStringLiteral("01/12/2026"), QStringLiteral("--to"),
              QStringLiteral(""), QStringLiteral("--supplier"), QStringLiteral("12"),
              QStringLiteral("--buyer"), QStringLiteral("joao"), QStringLiteral("--situations"),
              QStringLiteral("partial,full") });
    ASSERT_TRUE(options.batch.has_value());
    const BatchRequestOptions &request = *options.batch;
    EXPECT_EQ(request.pdfFile, QStringLiteral("/t/r.pdf"));
    EXPECT_EQ(request.xlsxFile, QStringLiteral("/t/r.xlsx"));
    EXPECT_TRUE(request.csvFile.isEmpty());
    EXPECT_FALSE(request.analytic);
    EXPECT_EQ(request.company, 0);
    EXPECT_EQ(request.from, QStringLiteral("01/12/2026"));
    // Given but empty: an empty date field, which the window refuses with its message.
    ASSERT_TRUE(request.to.has_value());
    EXPECT_TRUE(request.to->isEmpty());
    EXPECT_EQ(request.supplier, 12);
    EXPECT_EQ(request.family, 0);
    EXPECT_EQ(request.buyer, QStringLiteral("joao"));
    EXPECT_FALSE(request.awaiting);
    EXPECT_TRUE(request.partial);
    EXPECT_TRUE(request.full);

    // Left out, each keeps the window's default.
    const HostOptions defaults = parseHostOptions(
            { QStringLiteral("norva-host"), QStringLiteral("--pdf"), QStringLiteral("r.pdf") });
    ASSERT_TRUE(defaults.batch.has_value());
    EXPECT_TRUE(defaults.batch->analytic);
    // A negative company means "not given", so the window's own default applies.
    EXPECT_LT(defaults.batch->company, 0);
    EXPECT_FALSE(defaults.batch->from.has_value());
    EXPECT_TRUE(defaults.batch->awaiting && defaults.batch->partial && defaults.batch->full);
    // Without --pdf, --xlsx or --csv there is no batch request at all.
    EXPECT_FALSE(parseHostOptions({ QStringLiteral("norva-host") }).batch.has_value());
    // Any of the three files makes a batch run.
    const HostOptions csvOnly = parseHostOptions(
            { QStringLiteral("norva-host"), QStringLiteral("--csv"), QStringLiteral("r.csv") });
    ASSERT_TRUE(csvOnly.batch.has_value());
    EXPECT_EQ(csvOnly.batch->csvFile, QStringLiteral("r.csv"));
    EXPECT_TRUE(csvOnly.batch->pdfFile.isEmpty());
}

TEST(HostOptionsTest, RefusesABatchRequestItCannotUse)
{
    // Refused: a format without an output file, an unknown format ("pdf"), a negative or
    // fractional code, an unknown situation list, a screenshot together with a batch file, and an
    // empty CSV path.
    const std::vector<QStringList> cases{
        { QStringLiteral("--format"), QStringLiteral("analytic") }, // without --pdf
        { QStringLiteral("--pdf"), QStringLiteral("r.pdf"), QStringLiteral("--format"),
          QStringLiteral("pdf") },
        { QStringLiteral("--pdf"), QStringLiteral("r.pdf"), QStringLiteral("--supplier"),
          QStringLiteral("-1") },
        { QStringLiteral("--pdf"), QStringLiteral("r.pdf"), QStringLiteral("--family"),
          QStringLiteral("1.5") },
        { QStringLiteral("--pdf"), QStringLiteral("r.pdf"), QStringLiteral("--situations"),
          QStringLiteral("todas") },
        { QStringLiteral("--pdf"), QStringLiteral("r.pdf"), QStringLiteral("--screenshot"),
          QStringLiteral("s.png") },
        { QStringLiteral("--xlsx"), QStringLiteral("r.xlsx"), QStringLiteral("--screenshot"),
          QStringLiteral("s.png") },
        { QStringLiteral("--csv"), QString() },
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_THROW(parseHostOptions(QStringList{ QStringLiteral("norva-host") } + arguments),
                     OptionsError);
    }
}

// NORVA_SETTINGS is set to an empty value for each test, so only the settings file beside the test
// database can be found.
class HostLogonTest : public ::testing::Test
{
protected:
    TestErp erp;
    ScopedEnvironment noSettings{ "NORVA_SETTINGS", QString() };
};

TEST_F(HostLogonTest, CompletesTheLogonFromTheSettingsBesideTheDatabase)
{
    erp.writeSettingsFile(erp.settingsLines());
    HostOptions options;
    options.databasePath = erp.path();
    const HostLogon logon = resolveLogon(options);
    EXPECT_EQ(logon.databasePath, erp.path());
    EXPECT_EQ(logon.user, kUser);
    EXPECT_EQ(logon.password, kPassword);
}

TEST_F(HostLogonTest, CommandLineCredentialsNeedNoSettingsFile)
{
    // A settings file that would be refused is not even read.
    erp.writeSettingsFile(erp.settingsLines(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    HostOptions options;
    options.databasePath = erp.path();
    options.user = QStringLiteral("OUTRO");
    options.password = QStringLiteral("outra");
    const HostLogon logon = resolveLogon(options);
    EXPECT_EQ(logon.user, QStringLiteral("OUTRO"));
    EXPECT_EQ(logon.password, QStringLiteral("outra"));
}

TEST_F(HostLogonTest, WithoutADatabaseTheSettingsOfTheEnvironmentNameIt)
{
    const QString file = erp.writeSettingsFile(erp.settingsLines());
    ScopedEnvironment settings("NORVA_SETTINGS", file);
    // With no database given, the file named by NORVA_SETTINGS supplies the path and the
    // credentials.
    const HostLogon logon = resolveLogon(HostOptions{});
    EXPECT_EQ(logon.databasePath, erp.path());
    EXPECT_EQ(logon.user, kUser);
}

TEST_F(HostLogonTest, NoDatabaseNoSettingsIsAnError)
{
    EXPECT_THROW(resolveLogon(HostOptions{}), OptionsError);
}

TEST_F(HostLogonTest, RefusedOrMissingSettingsFileFailsWithoutShowingPasswords)
{
    HostOptions options;
    options.databasePath = erp.path();
    // No settings file has been written yet, so the logon fails.
    EXPECT_THROW(resolveLogon(options), std::runtime_error);

    // Group-readable: refused. The message names norva.conf but neither password inside it.
    erp.writeSettingsFile(erp.settingsLines(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    try {
        resolveLogon(options);
        FAIL() << "a settings file readable by its group was read";
    } catch (const std::runtime_error &e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains(QStringLiteral("norva.conf"))) << message;
        EXPECT_FALSE(message.contains(kPassword));
        EXPECT_FALSE(message.contains(kRolePassword));
    }
}

// ---------------------------------------------------------------------------------------------
// The host's session and its hand-over rows

class HostSessionTest : public ::testing::Test
{
protected:
    TestErp erp;
    // A fresh logon for each test, on that test's own database.
    HostLogon logon{ erp.path(), kUser, kPassword };
};

TEST_F(HostSessionTest, DefaultCompanyIsTheFirstTheUserMaySee)
{
    // Without permission for company 1, the default falls to 2, the lowest remaining.
    erp.exec("DELETE FROM \"NORVA.PERMISSAO_EMPRESA\" WHERE CODIGO_EMPRESA = 1");
    HostSession session(logon, std::nullopt);
    EXPECT_EQ(session.company(), 2);
    EXPECT_EQ(session.companyName(), QStringLiteral("ação ótica ltda"));
    EXPECT_EQ(session.user(), kUser);

    // The session's context function must report the same company, so server-side code sees it
    // too.
    Query context(QStringLiteral("Host_Base"));
    context.setText(QStringLiteral("select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"));
    context.open();
    EXPECT_EQ(context.value(0).asInteger(), 2);
}

TEST_F(HostSessionTest, CompanyOfTheCommandLine)
{
    HostSession session(logon, 3.0);
    EXPECT_EQ(session.company(), 3);
    EXPECT_EQ(session.companyName(), QStringLiteral("Empresa Três"));
}

TEST_F(HostSessionTest, UserWhoMaySeeNoCompanyCannotStart)
{
    erp.exec("DELETE FROM \"NORVA.PERMISSAO_EMPRESA\"");
    // A user with no permitted company at all is refused before any session exists.
    EXPECT_THROW(HostSession(logon, std::nullopt), OptionsError);
}

TEST_F(HostSessionTest, WrongPasswordFailsAtLogon)
{
    logon.password = QStringLiteral("errada");
    try {
        HostSession session(logon, std::nullopt);
        FAIL() << "logged on";
    } catch (const DatabaseError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("errada")));
    }
}

TEST_F(HostSessionTest, HandOverRowsCarryTheParametersButNoPassword)
{
    HostSession session(logon, 2.0);
    // Four parameters in a fixed order; the password is not among them.
    const QStringList expected{ QStringLiteral("SERVER NAME=") + erp.path(),
                                QStringLiteral("USER NAME=") + kUser,
                                QStringLiteral("DEFAULT COMPANY=2"), QStringLiteral("LANGUAGE=3") };
    EXPECT_EQ(session.handOverParameters(3), expected);

    // Rows are read back ordered by n_value. Each row's n_value is its 1-based position, and
    // name=c_value rebuilds the line with a "*BDE*" prefix, for example "*BDE*DEFAULT COMPANY=2".
    session.writeHandOverRows(3);
    Query rows(QStringLiteral("Host_Base"));
    rows.setText(QStringLiteral(
            "select name, c_value, n_value from norva.norva_session order by n_value"));
    QStringList written;
    int position = 0;
    for (rows.open(); !rows.eof(); rows.next()) {
        EXPECT_EQ(rows.value(2).asInteger(), ++position);
        written.append(rows.value(0).asText() + QLatin1Char('=') + rows.value(1).asText());
    }
    QStringList marked;
    for (const QString &line : expected)
        marked.append(QStringLiteral("*BDE*") + line);
    EXPECT_EQ(written, marked);
}

// ---------------------------------------------------------------------------------------------
// Loading a module and calling it

TEST(ModuleLoaderTest, CallsTheEntryPointsWithTheirArgumentsAndLibExitOnce)
{
    // The fake is opened before the loader, so its record is attached before any call.
    FakeModule fake;
    {
        ModuleLoader loader(fakeModulePath);
        EXPECT_TRUE(loader.hasReport());
        // The handle reaches the module unchanged, and the two unused arguments arrive as null.
        loader.dbSync(77);
        EXPECT_EQ(fake.record.dbSyncCalls, 1);
        EXPECT_EQ(fake.record.lastHandle, 77u);
        EXPECT_TRUE(fake.record.unusedArgumentsWereNull);
        loader.showReport(true);
        EXPECT_EQ(fake.record.lastModal, 1);
        loader.showReport(false);
        EXPECT_EQ(fake.record.lastModal, 0);
        EXPECT_EQ(fake.record.reportCalls, 2);
        loader.libExit();
        EXPECT_EQ(fake.record.libExitCalls, 1);
    }
    EXPECT_EQ(fake.record.libExitCalls, 1);
    {
        // A loader destroyed without an explicit libExit calls it once on its own, bringing the
        // count to 2.
        ModuleLoader loader(fakeModulePath);
    }
    EXPECT_EQ(fake.record.libExitCalls, 2);
}

TEST(ModuleLoaderTest, FailuresOfTheEntryPointsReachTheCaller)
{
    FakeModule fake;
    fake.record.failDbSync = true;
    fake.record.failReport = true;
    ModuleLoader loader(fakeModulePath);
    // Exceptions thrown inside the library cross the C boundary to the caller as
    // std::runtime_error.
    EXPECT_THROW(loader.dbSync(1), std::runtime_error);
    EXPECT_THROW(loader.showReport(true), std::runtime_error);
}

TEST(ModuleLoaderTest, TheBatchExportGetsTheRequestAndGivesPagesOrTheModulesMessage)
{
    FakeModule fake;
    ModuleLoader loader(fakeModulePath);
    // comprador is left unset and arrives as "(null)". With aguardando 0 and the other two flags
    // at their defaults, the packed situations read 11.
    norva::module::RelatorioPdfPedido request;
    request.empresa = 0;
    request.fornecedor = 12;
    request.dataInicial = "01/12/2026";
    request.analitico = 0;
    request.aguardando = 0;
    // The return value is the page count the module wrote (the fake's 3); a non-ASCII path arrives
    // byte for byte.
    EXPECT_EQ(loader.exportPdf(request, QStringLiteral("/tmp/relatório.pdf")), 3);
    EXPECT_EQ(fake.record.pdfCalls, 1);
    EXPECT_EQ(fake.record.lastEmpresa, 0);
    EXPECT_EQ(fake.record.lastFornecedor, 12);
    EXPECT_STREQ(fake.record.lastDataInicial, "01/12/2026");
    EXPECT_STREQ(fake.record.lastComprador, "(null)");
    EXPECT_EQ(fake.record.lastAnalitico, 0);
    EXPECT_EQ(fake.record.lastSituacoes, 11);
    EXPECT_STREQ(fake.record.lastPdfPath, "/tmp/relatório.pdf");

    // The module's message becomes the exception's what() without change.
    fake.record.failPdfWith = "É preciso selecionar uma situação!";
    try {
        loader.exportPdf(request, QStringLiteral("r.pdf"));
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "É preciso selecionar uma situação!");
    }
}

TEST(ModuleLoaderTest, ModuleWithoutTheReportEntryPoint)
{
    // A build of the fake without the report exports. Every report and export call fails with
    // ModuleLoadError instead of calling anything.
    FakeModule fake(fakeModuleWithoutReportPath);
    ModuleLoader loader(fakeModuleWithoutReportPath);
    EXPECT_FALSE(loader.hasReport());
    EXPECT_THROW(loader.showReport(true), ModuleLoadError);
    EXPECT_THROW(loader.exportPdf({}, QStringLiteral("r.pdf")), ModuleLoadError);
    for (const auto kind : { norva::module::TipoArquivoPdf, norva::module::TipoArquivoXlsx }) {
        EXPECT_THROW(loader.exportFile({}, kind, QStringLiteral("r")), ModuleLoadError);
    }
}

TEST(ModuleLoaderTest, RefusesWhatIsNoModule)
{
    try {
        // The refusal names the path it could not load.
        ModuleLoader loader(QStringLiteral("/nonexistent/libModulo.so"));
        FAIL() << "loaded";
    } catch (const ModuleLoadError &e) {
        EXPECT_TRUE(
                QString::fromUtf8(e.what()).contains(QStringLiteral("/nonexistent/libModulo.so")));
    }
    // A library that exports no entry points.
    EXPECT_THROW(ModuleLoader(QStringLiteral(NORVA_NOT_A_MODULE)), ModuleLoadError);
}

// ---------------------------------------------------------------------------------------------
// The window

class HostWindowTest : public ::testing::Test
{
protected:
    TestErp erp;
    norva::test::ScopedRecordingDialogs dialogs;
    // A session on company 1, shared by the window tests.
    HostSession session{ HostLogon{ erp.path(), kUser, kPassword }, 1.0 };
};

TEST_F(HostWindowTest, ReportButtonsCallTheModuleAndShowItsFailures)
{
    FakeModule fake;
    ModuleLoader loader(fakeModulePath);
    // With the report present, both buttons are on and no "noReportNote" label exists.
    HostWindow window(session, loader, true);
    ASSERT_TRUE(window.modalButton()->isEnabled());
    ASSERT_TRUE(window.nonModalButton()->isEnabled());
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("noReportNote")), nullptr);

    window.modalButton()->click();
    EXPECT_EQ(fake.record.lastModal, 1);
    window.nonModalButton()->click();
    EXPECT_EQ(fake.record.lastModal, 0);
    EXPECT_TRUE(dialogs->messages.empty());

    fake.record.failReport = true;
    // A failing report call still counts (3 calls in all) and turns into one error box. The box
    // has the host's caption and the exception text.
    window.modalButton()->click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages.front().kind, norva::ui::MessageKind::Error);
    EXPECT_EQ(dialogs->messages.front().caption, hostCaption());
    EXPECT_EQ(dialogs->messages.front().text, QStringLiteral("falha simulada do relatório"));
    EXPECT_EQ(fake.record.reportCalls, 3);
}

TEST_F(HostWindowTest, WithoutTheReportEntryPointTheButtonsAreDisabled)
{
    FakeModule fake(fakeModuleWithoutReportPath);
    ModuleLoader loader(fakeModuleWithoutReportPath);
    // With false as the third argument, the hand-over label reads that DBSync failed.
    HostWindow window(session, loader, false);
    EXPECT_FALSE(window.modalButton()->isEnabled());
    EXPECT_FALSE(window.nonModalButton()->isEnabled());
    EXPECT_NE(window.findChild<QLabel *>(QStringLiteral("noReportNote")), nullptr);
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("handOverState"))->text(),
              QStringLiteral("não entregue: DBSync falhou"));
}

TEST_F(HostWindowTest, TitlesAreTheWindowsOwnWithNothingAppended)
{
    nameApplication();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("norva-host"));
    // A display name set apart from the name is what the platform appends to every title
    // ("Visualização — Norva ERP").
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    FakeModule fake;
    ModuleLoader loader(fakeModulePath);
    HostWindow window(session, loader, true);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Norva ERP — host de referência"));
}

TEST(HostGuardedCallTest, AnyFailureBecomesAMessage)
{
    norva::test::ScopedRecordingDialogs dialogs;
    // guardedCall returns true when the callable returns and false when it throws. Even a
    // non-standard exception such as an int gives a non-empty message.
    EXPECT_TRUE(HostWindow::guardedCall([] {}));
    EXPECT_FALSE(HostWindow::guardedCall(
            [] { throw DatabaseError(QStringLiteral("ORA-00942: tabela")); }));
    EXPECT_FALSE(HostWindow::guardedCall([] { throw 42; }));
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages.at(0).text, QStringLiteral("ORA-00942: tabela"));
    EXPECT_FALSE(dialogs->messages.at(1).text.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Whole runs

class HostRunTest : public ::testing::Test
{
protected:
    TestErp erp;
    norva::test::ScopedRecordingDialogs dialogs;
    ScopedEnvironment noSettings{ "NORVA_SETTINGS", QString() };
    // Each run writes its screenshot into this temporary folder, removed with the fixture.
    QTemporaryDir output;

    // Builds the options for a run with full credentials and a screenshot path, varying only the
    // module.
    HostOptions options(const QString &module) const
    {
        HostOptions o;
        o.databasePath = erp.path();
        o.user = kUser;
        o.password = kPassword;
        o.modulePath = module;
        o.screenshotPath = output.filePath(QStringLiteral("host.png"));
        return o;
    }
};

TEST_F(HostRunTest, HandsTheConnectionOverThenExitsTheModule)
{
    FakeModule fake;
    // A run returns 0, hands over a non-zero connection handle once, and calls LibExit once.
    EXPECT_EQ(runHost(options(fakeModulePath)), 0);
    EXPECT_EQ(fake.record.dbSyncCalls, 1);
    EXPECT_NE(fake.record.lastHandle, 0u);
    EXPECT_EQ(fake.record.libExitCalls, 1);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(HostRunTest, LibExitFailureIsShownAndTheModuleStillUnloads)
{
    FakeModule fake;
    fake.record.failLibExit = true;
    // A failing LibExit is shown, but the run still returns 0 and the module is still unloaded.
    EXPECT_EQ(runHost(options(fakeModulePath)), 0);
    EXPECT_EQ(fake.record.libExitCalls, 1);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages.front().text, QStringLiteral("falha simulada do LibExit"));
}

TEST_F(HostRunTest, ABatchRunWritesEachFileAskedForInTheOrderPdfXlsxCsv)
{
    FakeModule fake;
    HostOptions batch = options(fakeModulePath);
    batch.screenshotPath.clear();
    BatchRequestOptions request;
    // Set in the order csv, pdf, xlsx, but called as pdf, xlsx, csv. pdfCalls stays 0, so even the
    // PDF goes through the file export.
    request.csvFile = QStringLiteral("r.csv");
    request.pdfFile = QStringLiteral("r.pdf");
    request.xlsxFile = QStringLiteral("r.xlsx");
    batch.batch = request;
    EXPECT_EQ(runHost(batch), 0);
    ASSERT_EQ(fake.record.fileCalls, 3);
    EXPECT_EQ(fake.record.fileKinds[0], norva::module::TipoArquivoPdf);
    EXPECT_EQ(fake.record.fileKinds[1], norva::module::TipoArquivoXlsx);
    EXPECT_EQ(fake.record.fileKinds[2], norva::module::TipoArquivoCsv);
    EXPECT_STREQ(fake.record.filePaths[2], "r.csv");
    EXPECT_EQ(fake.record.pdfCalls, 0);
    EXPECT_EQ(fake.record.libExitCalls, 1);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(HostRunTest, RunsWithTheRealModule)
{
    EXPECT_EQ(runHost(options(realModulePath)), 0);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front().text;
    const QImage shot(output.filePath(QStringLiteral("host.png")));
    EXPECT_FALSE(shot.isNull());
    // The module was unloaded at the end.
    EXPECT_EQ(norva::ui::Application::instance(), nullptr);
}

TEST_F(HostRunTest, FailuresBeforeTheWindowAreShownAndEndTheRun)
{
    HostOptions wrongPassword = options(realModulePath);
    wrongPassword.password = QStringLiteral("errada");
    // Both runs return 1 with one message each. The logon failure is a database message without
    // the password, and the load failure names the path.
    EXPECT_EQ(runHost(wrongPassword), 1);
    EXPECT_EQ(runHost(options(QStringLiteral("/nonexistent/libModulo.so"))), 1);
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_TRUE(dialogs->messages.at(0).text.startsWith(QStringLiteral("ORA-")))
            << dialogs->messages.at(0).text;
    EXPECT_FALSE(dialogs->messages.at(0).text.contains(QStringLiteral("errada")));
    EXPECT_TRUE(dialogs->messages.at(1).text.contains(QStringLiteral("/nonexistent/libModulo.so")));
}

TEST_F(HostRunTest, DBSyncFailureIsShownAndTheWindowOpensAllTheSame)
{
    FakeModule fake;
    fake.record.failDbSync = true;
    EXPECT_EQ(runHost(options(fakeModulePath)), 0);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages.front().text, QStringLiteral("falha simulada do DBSync"));
    EXPECT_FALSE(QImage(output.filePath(QStringLiteral("host.png"))).isNull());
    EXPECT_EQ(fake.record.libExitCalls, 1);
}

TEST_F(HostRunTest, TheProgramTakesItsLogonFromTheSettingsBesideTheDatabase)
{
    erp.writeSettingsFile(erp.settingsLines());
    const QString shot = output.filePath(QStringLiteral("program.png"));
    // Runs the real program offscreen with NORVA_SETTINGS removed, so the logon comes from the
    // file beside the database.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("NORVA_SETTINGS"));
    program.setProcessEnvironment(environment);
    program.start(
            QStringLiteral(NORVA_HOST_PROGRAM),
            { QStringLiteral("--database"), erp.path(), QStringLiteral("--screenshot"), shot });
    // Waits at most 60 seconds; on a timeout, stderr is shown.
    ASSERT_TRUE(program.waitForFinished(60000)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(shot).isNull());
}

TEST_F(HostRunTest, ABatchRunWithARefusedModuleSettingsFileTellsItAndGoesOn)
{
    erp.writeSettingsFile(erp.settingsLines());
    // The module's own settings, readable by the group: refused while the module loads.
    const QString moduleSettings = output.filePath(QStringLiteral("module.conf"));
    QFile::copy(erp.folder() + QStringLiteral("/norva.conf"), moduleSettings);
    QFile::setPermissions(moduleSettings, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QString pdf = output.filePath(QStringLiteral("batch.pdf"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display variables: a message box could not be closed, so the run must report on stderr
    // and carry on.
    for (const char *name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("NORVA_SETTINGS"), moduleSettings);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(NORVA_HOST_PROGRAM),
                  { QStringLiteral("--database"), erp.path(), QStringLiteral("--pdf"), pdf,
                    QStringLiteral("--from"), QStringLiteral("01/01/2000"), QStringLiteral("--to"),
                    QStringLiteral("31/12/2099") });
    ASSERT_TRUE(program.waitForFinished(60000)) << "the run waits for a box nobody can close";
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
    // The refusal is reported on stderr with the file's path, and the PDF is still written.
    EXPECT_TRUE(err.contains(moduleSettings)) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

TEST_F(HostRunTest, TheProgramWritesTheDataFilesWithoutADisplay)
{
    erp.writeSettingsFile(erp.settingsLines());
    const QString xlsx = output.filePath(QStringLiteral("dados.xlsx"));
    const QString csv = output.filePath(QStringLiteral("dados.csv"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "NORVA_SETTINGS" })
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    // The "--csv=path" form is accepted as well as a separate value.
    program.start(QStringLiteral(NORVA_HOST_PROGRAM),
                  { QStringLiteral("--database"), erp.path(), QStringLiteral("--xlsx"), xlsx,
                    QStringLiteral("--csv=") + csv, QStringLiteral("--format"),
                    QStringLiteral("synthetic"), QStringLiteral("--from"),
                    QStringLiteral("01/01/2000"), QStringLiteral("--to"),
                    QStringLiteral("31/12/2099") });
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // Path and count of rows of each, in that order.
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(xlsx + QStringLiteral(": "))) << out.toStdString();
    EXPECT_TRUE(lines[1].startsWith(csv + QStringLiteral(": "))) << out.toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" linhas"))
                || lines[1].endsWith(QStringLiteral(" linha")))
            << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(xlsx));
    EXPECT_TRUE(QFileInfo::exists(csv));
}

} // namespace

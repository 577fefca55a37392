// The report entry points of the real plug-in, loaded with dlopen by this test program acting as
// the host: the report window shown modally or not, the clock check of the modal report, and
// the batch exports to PDF, XLSX and CSV with their failures reported as messages, never as
// dialogs.
#include "LoadedPlugin.h"
#include "support/ModuleTestSupport.h"

#include "module/ModuleError.h"
#include "platform/ui/Application.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/stat.h>

using namespace norva::module;
using namespace norva::module::test;
using norva::ui::MessageKind;

namespace {

const auto *const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

const QString kForm = QStringLiteral("F_RelOrdensCompraPrevisaoEntrega");
const QString kClockWarning =
        QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// The report forms alive now, shown or not.
QList<QWidget *> reportForms()
{
    QList<QWidget *> forms;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == kForm)
            forms.append(w);
    return forms;
}

// Runs action on the first visible report form once a modal loop shows it; gives up after about
// ten seconds so that a form that never shows fails the test instead of hanging it.
void whenFormShown(QObject *context, std::function<void(QWidget *)> action, int tries = 1000)
{
    QTimer::singleShot(10, context, [=] {
        for (QWidget *w : reportForms())
            if (w->isVisible()) {
                action(w);
                return;
            }
        if (tries > 0)
            whenFormShown(context, action, tries - 1);
    });
}

// Waits for the start of a fresh second, so that the server's clock (to the second) and the
// computer's, read a moment later, fall within the same second.
void atTheStartOfASecond()
{
    while (QTime::currentTime().msec() > 200)
        QThread::msleep(20);
}

class ReportEntryPointTest : public ::testing::Test
{
protected:
    ReportEntryPointTest() { plugin.dbSync(nullptr, host.handle(), nullptr); }
    ~ReportEntryPointTest() override
    {
        qunsetenv("NORVA_ERPDB_CLOCK_OFFSET");
        if (plugin.handle()) // a test may have unloaded it already
            plugin.libExit();
    }

    void setServerClockAhead(qint64 seconds)
    {
        qputenv("NORVA_ERPDB_CLOCK_OFFSET", QByteArray::number(seconds));
    }

    TestErp erp;
    norva::test::ScopedRecordingDialogs dialogs;
    ScopedEnvironment settingsPath{ "NORVA_SETTINGS",
                                    erp.folder() + QStringLiteral("/norva.conf") };
    HostConnection host{ QStringLiteral("Host_Base"), erp };
    LoadedPlugin plugin;
    QObject pollContext;
};

TEST_F(ReportEntryPointTest, TheModalReportOpensOnlyWhenTheClocksAreAtMostThreeHoursApart)
{
    constexpr qint64 hours3 = 3 * 3600;
    struct Case
    {
        qint64 serverAhead; // seconds
        bool opens;
    };
    const Case cases[] = {
        { 0, true },           { hours3, true },       { -hours3, true },
        { hours3 + 1, false }, { -hours3 - 1, false }, { 10 * 3600, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverAhead);
        setServerClockAhead(c.serverAhead);
        dialogs->messages.clear();
        bool shown = false;
        whenFormShown(
                &pollContext,
                [&](QWidget *form) {
                    shown = true;
                    EXPECT_TRUE(form->isModal());
                    form->close();
                },
                c.opens ? 1000 : 20);
        atTheStartOfASecond();
        plugin.report(nullptr, 1);
        EXPECT_EQ(shown, c.opens);
        if (c.opens) {
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(dialogs->messages[0].kind, MessageKind::Warning);
            EXPECT_EQ(dialogs->messages[0].text, kClockWarning);
        }
        // Freed before the call returned, shown or not.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(reportForms().isEmpty());
    }
}

TEST_F(ReportEntryPointTest, NonModalFormsStayOpenTogetherAndClosingOnlyHidesThem)
{
    // The clocks are not compared without a modal loop.
    setServerClockAhead(10 * 3600);
    plugin.report(nullptr, 0);
    plugin.report(nullptr, 0);
    EXPECT_TRUE(dialogs->messages.empty());
    QList<QWidget *> forms = reportForms();
    ASSERT_EQ(forms.size(), 2);
    QPointer<QWidget> first = forms[0];
    QPointer<QWidget> second = forms[1];
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_FALSE(first->isModal());
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // The application object destroys them when the library is unloaded.
    plugin.libExit();
    plugin.unload();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST_F(ReportEntryPointTest, TheWindowOfTheLoadedPluginShowsThePicturesOfItsButtons)
{
    // The pictures are resources of the shared UI library: the window the plug-in makes finds
    // them, at the size of each button.
    plugin.report(nullptr, 0);
    const QList<QWidget *> forms = reportForms();
    ASSERT_EQ(forms.size(), 1);
    QList<QImage> pictures;
    for (const char *name : { "B_Visualiza", "B_Imprime", "B_Sair", "b_fornecedor" }) {
        SCOPED_TRACE(name);
        const auto *button = forms[0]->findChild<QToolButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        ASSERT_EQ(picture.size(), button->iconSize());
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) == 255;
        EXPECT_TRUE(drawn);
        for (const QImage &other : pictures)
            EXPECT_FALSE(other == picture);
        pictures.append(picture);
    }
}

TEST_F(ReportEntryPointTest, AFailingServerClockFailsTheCallInBothModesAndShowsNoForm)
{
    std::shared_ptr<WrappingDriver::State> driver =
            WrappingDriver::install(QStringLiteral("WRAPPED"));
    HostConnection wrapped(QStringLiteral("Host_Wrapped"), erp, QStringLiteral("WRAPPED"));
    plugin.dbSync(nullptr, wrapped.handle(), nullptr);
    driver->failOn = QStringLiteral("sysdate");
    for (const std::uint8_t modal : { std::uint8_t(1), std::uint8_t(0) }) {
        SCOPED_TRACE(int(modal));
        EXPECT_THROW(plugin.report(nullptr, modal), norva::db::DatabaseError);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(reportForms().isEmpty());
    }
    driver->failOn.clear();
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ReportEntryPointTest, AfterLibExitTheReportFailsWithTheModulesError)
{
    plugin.libExit();
    EXPECT_THROW(plugin.report(nullptr, 1), ModuleError);
    RelatorioPdfPedido request;
    char message[256] = {};
    std::int32_t pages = -1;
    EXPECT_NE(plugin.exportPdf(&request, "r.pdf", &pages, message, sizeof message), 0);
    EXPECT_STRNE(message, "");
}

// The text of a PDF file, through pdftotext (layout kept).
QString pdfText(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  { QStringLiteral("-layout"), file, QStringLiteral("-") });
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PdfExportTest : public ReportEntryPointTest
{
protected:
    PdfExportTest()
    {
        // Two orders of company 1 expected today, one of supplier 10 still awaited.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        erp.exec(QStringLiteral("INSERT INTO \"NORVA_MAT.ORDEM_COMPRA\" (ANO_ORDEM_COMPRA, "
                                "NUMERO_ORDEM_COMPRA,"
                                " CODIGO_EMPRESA, CODIGO_FORNECEDOR, PREVISAO_ENTREGA, "
                                "DATA_EMISSAO, DATA_BAIXA,"
                                " VALOR_TOTAL, FRETE, DESCONTO, ACRESCIMOS, ENVIADA, "
                                "USUARIO_CRIACAO) VALUES"
                                " (2026, 1, 1, 10, '%1 00:00:00', '%1 00:00:00', NULL, 150, 0, 0, "
                                "0, 1, 'COMPRADOR'),"
                                " (2026, 2, 1, 10, '%1 00:00:00', '%1 00:00:00', NULL, -20.5, 0, "
                                "0, 0, 1, 'COMPRADOR')")
                         .arg(today)
                         .toUtf8()
                         .constData());
        erp.exec("INSERT INTO \"NORVA_MAT.ITEM_COMPRA\" VALUES"
                 " (2026, 1, 1, 1000, 15, 0, 10, 150, 0, 1), (2026, 2, 2, 1000, 1, 0, -20.5, "
                 "-20.5, 0, 1)");
        host.setCompany(1);
    }

    // Runs the export; the message it gave, empty on success.
    QString run(const RelatorioPdfPedido &request, const QString &file,
                std::int32_t *pages = nullptr)
    {
        char message[512];
        std::fill(std::begin(message), std::end(message), 'x');
        std::int32_t written = -1;
        const int result = plugin.exportPdf(&request, file.toUtf8().constData(), &written, message,
                                            sizeof message);
        if (pages)
            *pages = written;
        const QString text = QString::fromUtf8(message);
        EXPECT_EQ(result == 0, text.isEmpty()) << text;
        return text;
    }

    QString pdf(const char *name) const
    {
        return erp.folder() + QLatin1Char('/') + QLatin1String(name);
    }
};

TEST_F(PdfExportTest, WritesThePagesTheWindowWouldPrintInEitherFormat)
{
    RelatorioPdfPedido request;
    request.analitico = 0;
    std::int32_t pages = 0;
    EXPECT_EQ(run(request, pdf("sintetico.pdf"), &pages), QString());
    EXPECT_EQ(pages, 1);
    const QString sintetico = pdfText(pdf("sintetico.pdf"));
    EXPECT_TRUE(sintetico.contains(
            QStringLiteral("Ordens de Compra por Previsão de Entrega (Sintético)")));
    EXPECT_TRUE(sintetico.contains(QStringLiteral("1 - EMPRESA UM"))
                || sintetico.contains(QStringLiteral("1 - Empresa Um")))
            << sintetico;
    EXPECT_TRUE(sintetico.contains(QStringLiteral("129,50"))) << sintetico; // 150 - 20,50
    EXPECT_TRUE(sintetico.contains(QStringLiteral("-20,50"))) << sintetico;

    request.analitico = 1;
    request.fornecedor = 10;
    request.comprador = "comprador";
    EXPECT_EQ(run(request, pdf("analitico.pdf"), &pages), QString());
    EXPECT_EQ(pages, 1);
    const QString analitico = pdfText(pdf("analitico.pdf"));
    EXPECT_TRUE(analitico.contains(QStringLiteral("(Analítico)"))) << analitico;
    EXPECT_TRUE(analitico.contains(QStringLiteral("10 - Fornecedor Dez"))) << analitico;
    // Typed in the buyer field, which turns letters to upper case.
    EXPECT_TRUE(analitico.contains(QStringLiteral("COMPRADOR - Comprador Um"))) << analitico;
    // No window and no message box on the way.
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(reportForms().isEmpty());
}

// The file export writes each kind of file with its count, and refuses a kind it does not know,
// through the plug-in's entry point as a host calls it.
TEST_F(PdfExportTest, TheFileExportWritesEachKindWithItsCount)
{
    const struct
    {
        std::int32_t kind;
        const char *file;
        std::int32_t count; // -1: the call fails
        QByteArray start; // of the file
    } cases[] = {
        { TipoArquivoPdf, "relatorio.pdf", 1, "%PDF-" },
        { TipoArquivoXlsx, "relatorio.xlsx", 2, "PK\x03\x04" }, // a zip archive
        { TipoArquivoCsv, "relatorio.csv", 2, "\xEF\xBB\xBFPrevis" },
        { 3, "relatorio.ods", -1, {} },
    };
    RelatorioPdfPedido request;
    request.analitico = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        char message[512];
        std::fill(std::begin(message), std::end(message), 'x');
        std::int32_t count = -1;
        const int result = plugin.exportFile(&request, c.kind, pdf(c.file).toUtf8().constData(),
                                             &count, message, sizeof message);
        EXPECT_EQ(result == 0, c.count >= 0) << message;
        QFile file(pdf(c.file));
        if (c.count < 0) {
            EXPECT_TRUE(QString::fromUtf8(message).startsWith(
                    QStringLiteral("Tipo de arquivo desconhecido")))
                    << message;
            EXPECT_FALSE(file.exists());
            continue;
        }
        EXPECT_STREQ(message, "");
        EXPECT_EQ(count, c.count);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(c.start.size()) == c.start);
    }
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(reportForms().isEmpty());
}

TEST_F(PdfExportTest, TheFileNamesTheReportAndItsUser)
{
    RelatorioPdfPedido request;
    request.analitico = 0;
    ASSERT_EQ(run(request, pdf("sintetico.pdf")), QString());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf("sintetico.pdf") });
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
            "Title:\\s+Ordens de Compra por Previsão de Entrega \\(Sintético\\)\n"))))
            << text;
    // The user the page footer names after "Usuário:".
    const QRegularExpressionMatch user = QRegularExpression(QStringLiteral("Usuário:\\s+(\\S+)"))
                                                 .match(pdfText(pdf("sintetico.pdf")));
    ASSERT_TRUE(user.hasMatch());
    EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("Author:\\s+%1\n").arg(user.captured(1)))))
            << text;
}

// A file size limit stops the writes part way, as a full disk does: the export must say so,
// leave no file and keep the previous one.
TEST_F(PdfExportTest, AFailedWriteIsReportedAndLeavesThePreviousFile)
{
    RelatorioPdfPedido request;
    request.analitico = 0;
    const QString file = pdf("relatorio.pdf");
    ASSERT_EQ(run(request, file), QString());
    const qint64 whole = QFileInfo(file).size();
    ASSERT_GT(whole, 4096);
    QFile previous(file);
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    const QByteArray before = previous.readAll();
    previous.close();

    std::int32_t pages = -1;
    QString message;
    {
        const norva::test::FileSizeLimit fullDisk(static_cast<rlim_t>(whole / 2));
        message = run(request, file, &pages);
    }

    EXPECT_TRUE(message.startsWith(QStringLiteral("Não foi possível gravar o arquivo PDF")))
            << message;
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), before);
    const QStringList files =
            QDir(erp.folder())
                    .entryList({ QStringLiteral("*relatorio.pdf*") }, QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList{ QStringLiteral("relatorio.pdf") });

    // A folder that does not exist: the message names the cause.
    const QString missing = erp.folder() + QStringLiteral("/sem-pasta/relatorio.pdf");
    EXPECT_TRUE(run(request, missing).contains(QStringLiteral("a pasta não existe")));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(PdfExportTest, RefusedRequestsGiveTheWindowsMessageAndWriteNothing)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString yesterday =
            QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    const QByteArray todayText = today.toUtf8();
    const QByteArray yesterdayText = yesterday.toUtf8();
    struct Case
    {
        const char *name;
        std::function<void(RelatorioPdfPedido &)> change;
        QString message; // empty: any message
    };
    const Case cases[] = {
        { "period backwards",
          [&](RelatorioPdfPedido &r) {
              r.dataInicial = todayText.constData();
              r.dataFinal = yesterdayText.constData();
          },
          QStringLiteral("Data de Inicio não pode ser maior que a data final!") },
        { "no situation", [](RelatorioPdfPedido &r) { r.aguardando = r.parcial = r.integral = 0; },
          QStringLiteral("É preciso selecionar uma situação!") },
        { "empty first date", [](RelatorioPdfPedido &r) { r.dataInicial = ""; }, QString() },
        { "not a date", [](RelatorioPdfPedido &r) { r.dataFinal = "31/02/2026"; }, QString() },
        { "company the user may not see", [](RelatorioPdfPedido &r) { r.empresa = 3; }, QString() },
        { "older request layout", [](RelatorioPdfPedido &r) { r.size = 8; }, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RelatorioPdfPedido request;
        c.change(request);
        const QString file = pdf("recusado.pdf");
        const QString message = run(request, file);
        EXPECT_FALSE(message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_FALSE(QFile::exists(file));
    }
    EXPECT_TRUE(dialogs->messages.empty());
    // A message longer than the caller's buffer is cut and terminated.
    RelatorioPdfPedido request;
    request.aguardando = 0;
    request.parcial = 0;
    request.integral = 0;
    char small[8];
    EXPECT_NE(plugin.exportPdf(&request, pdf("x.pdf").toUtf8().constData(), nullptr, small,
                               sizeof small),
              0);
    EXPECT_LT(std::strlen(small), sizeof small);
}

TEST(ReportBeforeDBSyncTest, TheModuleConnectsOnItsOwnSettings)
{
    // No hand-over at all: the report's first statement connects through the deployment
    // settings, and the after-connect steps set the company context.
    TestErp erp;
    norva::test::ScopedRecordingDialogs dialogs;
    ScopedEnvironment settings{ "NORVA_SETTINGS", erp.writeSettingsFile(erp.settingsLines()) };
    LoadedPlugin plugin;
    RelatorioPdfPedido request;
    request.empresa = 1;
    const QString file = erp.folder() + QStringLiteral("/sem-dbsync.pdf");
    char message[256] = {};
    std::int32_t pages = 0;
    EXPECT_EQ(
            plugin.exportPdf(&request, file.toUtf8().constData(), &pages, message, sizeof message),
            0)
            << message;
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(dialogs->messages.empty());
    plugin.libExit();
}

// A host without a Qt application object and without a display (a batch export started on a
// server): loading the plug-in must not abort the process, and a failure reported while it
// loads must reach standard error instead of a box that nobody can close.
TEST(BatchHostWithoutDisplayTest, LoadsExportsAndNeverWaitsForAUser)
{
    TestErp erp;
    QTemporaryDir hostFolder; // the host's executable folder, where the translation file lives
    const QString host = hostFolder.filePath(QStringLiteral("host_without_qt"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NORVA_HOST_WITHOUT_QT), host));
    const QString translation = hostFolder.filePath(QStringLiteral("traducaodevexpress.ini"));
    const QString fifo = erp.folder() + QStringLiteral("/fifo.conf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct
    {
        const char *name;
        std::function<QString()> settings; // prepares the case; the settings file to use
        bool exported;
        QString told; // a part of what standard error must say; empty: nothing
    } cases[] = {
        { "settings of the owner only", [&] { return erp.writeSettingsFile(erp.settingsLines()); },
          true, QString() },
        { "settings the group may read",
          [&] {
              return erp.writeSettingsFile(erp.settingsLines(),
                                           QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
          },
          false, QStringLiteral("foi recusado") },
        { "a FIFO in place of the settings", [&] { return fifo; }, false,
          QStringLiteral("não é um arquivo comum") },
        { "a malformed translation file",
          [&] {
              QFile file(translation);
              EXPECT_TRUE(file.open(QIODevice::WriteOnly));
              file.write("[Languages]\nPortuguês\n[Português]\nsem separador\n");
              file.close();
              return erp.writeSettingsFile(erp.settingsLines());
          },
          true, translation },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString settings = c.settings();
        const QString pdf = erp.folder() + QStringLiteral("/batch.pdf");
        QFile::remove(pdf);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("NORVA_SETTINGS"), settings);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(host, { QString::fromStdString(pluginPath), pdf });
        ASSERT_TRUE(process.waitForFinished(60000)) << "still waiting: a box nobody can close?";
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(process.exitCode(), c.exported ? 0 : 1) << out.toStdString();
        EXPECT_EQ(QFileInfo::exists(pdf), c.exported) << out.toStdString();
        EXPECT_TRUE(
                out.startsWith(c.exported ? QStringLiteral("pages ") : QStringLiteral("message ")))
                << out.toStdString();
        if (!c.told.isEmpty()) {
            EXPECT_TRUE(err.contains(c.told)) << err.toStdString();
        }
    }
}

} // namespace

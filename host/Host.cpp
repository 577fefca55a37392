// The host's run: connection, hand-over, module, window, exit.
#include "Host.h"

#include "HostSession.h"
#include "HostWindow.h"
#include "ModuleLoader.h"

#include "platform/files/AtomicFile.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>

namespace norva::host {

namespace {

// Ends the event loop when the window it watches is closed.
class QuitOnClose : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            QCoreApplication::quit();
        return false;
    }
};

} // namespace

namespace {

// The batch run: the module writes the report of the request to its PDF file, its data to the
// XLSX and CSV files, in that order. No window and no message box: every failure is printed
// and ends the run with a non-zero code.
int runBatch(const HostOptions &options)
{
    // Declared in this order so that the module goes first (LibExit and dlclose), then the
    // host's own connection.
    std::unique_ptr<HostSession> session;
    std::unique_ptr<ModuleLoader> module;
    const BatchRequestOptions &request = *options.batch;
    const QByteArray from = request.from.value_or(QString()).toUtf8();
    const QByteArray to = request.to.value_or(QString()).toUtf8();
    const QByteArray buyer = request.buyer.toUtf8();
    norva::module::RelatorioPdfPedido pedido;
    pedido.empresa = request.company;
    pedido.dataInicial = request.from ? from.constData() : nullptr;
    pedido.dataFinal = request.to ? to.constData() : nullptr;
    pedido.fornecedor = request.supplier;
    pedido.familia = request.family;
    pedido.material = request.material;
    pedido.comprador = buyer.isEmpty() ? nullptr : buyer.constData();
    pedido.analitico = request.analytic ? 1 : 0;
    pedido.aguardando = request.awaiting ? 1 : 0;
    pedido.parcial = request.partial ? 1 : 0;
    pedido.integral = request.full ? 1 : 0;
    try {
        session = std::make_unique<HostSession>(resolveLogon(options), options.company);
        module = std::make_unique<ModuleLoader>(options.modulePath);
        session->writeHandOverRows();
        module->dbSync(session->handle());
        const struct
        {
            const QString &file;
            norva::module::TipoArquivo kind;
            const char *one;
            const char *many;
        } outputs[] = {
            { request.pdfFile, norva::module::TipoArquivoPdf, "página", "páginas" },
            { request.xlsxFile, norva::module::TipoArquivoXlsx, "linha", "linhas" },
            { request.csvFile, norva::module::TipoArquivoCsv, "linha", "linhas" },
        };
        for (const auto &output : outputs) {
            if (output.file.isEmpty())
                continue;
            const int count = module->exportFile(pedido, output.kind, output.file);
            std::printf("%s: %d %s\n",
                        QFileInfo(output.file).absoluteFilePath().toUtf8().constData(), count,
                        count == 1 ? output.one : output.many);
        }
        module->libExit();
        return 0;
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "norva-host: %s\n", failure.what());
        return 1;
    }
}

// The picture as a PNG file, written whole or not at all; a failure is told on standard error.
bool saveScreenshot(const QPixmap &picture, const QString &path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    try {
        if (!picture.save(&buffer, "PNG"))
            throw norva::files::FileError(
                    QStringLiteral("Não foi possível gerar a imagem %1.").arg(path));
        norva::files::AtomicFile file(path, QStringLiteral("a imagem"));
        file.write(png.constData(), static_cast<std::size_t>(png.size()));
        file.commit();
        return true;
    } catch (const norva::files::FileError &e) {
        std::fprintf(stderr, "norva-host: %s\n", e.what());
        return false;
    }
}

} // namespace

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("norva-host"));
}

int runHost(const HostOptions &options)
{
    if (options.batch)
        return runBatch(options);

    // Declared in this order so that the window goes first, then the module (LibExit and
    // dlclose), then the host's own connection.
    std::unique_ptr<HostSession> session;
    std::unique_ptr<ModuleLoader> module;
    const bool started = HostWindow::guardedCall([&] {
        session = std::make_unique<HostSession>(resolveLogon(options), options.company);
        module = std::make_unique<ModuleLoader>(options.modulePath);
    });
    if (!started)
        return 1;
    // The rows go through the very connection whose handle DBSync gets.
    const bool handedOver = HostWindow::guardedCall([&] {
        session->writeHandOverRows();
        module->dbSync(session->handle());
    });

    HostWindow window(*session, *module, handedOver);
    // The module's windows never end the program; closing the host's window does.
    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnClose quitOnClose;
    window.installEventFilter(&quitOnClose);
    window.show();

    bool screenshotSaved = true;
    if (!options.screenshotPath.isEmpty()) {
        // Once the window has been laid out and painted.
        QTimer::singleShot(200, &window, [&] {
            screenshotSaved = saveScreenshot(window.grab(), options.screenshotPath);
            window.close();
        });
    }
    const int code = QApplication::exec();
    // Called here rather than by the loader's destructor, so that its failure is shown too.
    HostWindow::guardedCall([&] { module->libExit(); });
    return code != 0 ? code : (screenshotSaved ? 0 : 1);
}

} // namespace norva::host

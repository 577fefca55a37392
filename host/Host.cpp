// The host's run: connection, hand-over, module, window, exit.
#include "Host.h"

#include "HostSession.h"
#include "HostWindow.h"
#include "ModuleLoader.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>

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

int runHost(const HostOptions &options)
{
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
            screenshotSaved = window.grab().save(options.screenshotPath);
            window.close();
        });
    }
    // The batch option --pdf joins here: it runs the report into a PDF file without a window.

    const int code = QApplication::exec();
    // Called here rather than by the loader's destructor, so that its failure is shown too.
    HostWindow::guardedCall([&] { module->libExit(); });
    return code != 0 ? code : (screenshotSaved ? 0 : 1);
}

} // namespace norva::host

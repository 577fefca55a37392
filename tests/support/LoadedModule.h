// Fixtures of the tests of the module's windows (errors, lookup, report): the module loaded and
// synchronised with a host connection on a test database through its load steps linked
// directly (link norva_module_library), a Dialogs service whose print dialog sends the print to
// a PDF file, and a helper that acts on a window once its modal loop shows it.
#pragma once

#include "errors/U_Erro.h"
#include "plugin/ModuleLibrary.h"
#include "support/ModuleTestSupport.h"
#include "support/RecordingDialogs.h"

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace norva::module::test {

// Records like RecordingDialogs; an accepted print dialog points the printer at a PDF file
// (one new file per print) instead of a real printer.
class PdfPrintDialogs : public norva::test::RecordingDialogs
{
public:
    QString folder;
    QStringList printedFiles;
    bool printDialog(QPrinter &printer, bool pageRangeEnabled) override
    {
        RecordingDialogs::printDialog(printer, pageRangeEnabled);
        if (!acceptPrintDialog)
            return false;
        const QString file = folder + QStringLiteral("/print%1.pdf").arg(printedFiles.size() + 1);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printedFiles.append(file);
        return true;
    }
};

// The first visible and active top-level window with this object name, or null: keys reach a
// window's shortcuts only once it is active.
inline QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isActiveWindow() && w->objectName() == name)
            return w;
    return nullptr;
}

// Runs action once a window named name is visible (polling the event loop that shows it).
// Gives up after about ten seconds, so that a window that never shows fails the test instead of
// hanging it; polling stops when context is destroyed (the test's fixture).
inline void whenShown(const QObject *context, const QString &name,
                      std::function<void(QWidget *)> action, int tries = 1000)
{
    QTimer::singleShot(10, context, [=] {
        if (QWidget *w = visibleWindow(name))
            action(w);
        else if (tries > 0)
            whenShown(context, name, action, tries - 1);
    });
}

// The text of a PDF file, through pdftotext (layout kept).
inline QString pdfText(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  { QStringLiteral("-layout"), file, QStringLiteral("-") });
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class LoadedModule : public ::testing::Test
{
protected:
    LoadedModule()
    {
        dialogs.folder = erp.folder();
        library.DBSync(host.handle());
    }

    norva::module::test::TestErp erp;
    std::unique_ptr<PdfPrintDialogs> dialogsOwned = std::make_unique<PdfPrintDialogs>();
    PdfPrintDialogs &dialogs = *dialogsOwned;
    norva::ui::ScopedDialogs dialogsGuard{ std::move(dialogsOwned) };
    norva::module::test::ScopedEnvironment settingsPath{
        "NORVA_SETTINGS", erp.folder() + QStringLiteral("/norva.conf")
    };
    norva::module::test::HostConnection host{ QStringLiteral("Host_Base"), erp };
    norva::module::ModuleLibrary library;
    // Owner of the polling of whenShown: a poll left over never outlives its test.
    QObject pollContext;

    void whenShown(const QString &name, std::function<void(QWidget *)> action, int tries = 1000)
    {
        norva::module::test::whenShown(&pollContext, name, std::move(action), tries);
    }
};

} // namespace norva::module::test

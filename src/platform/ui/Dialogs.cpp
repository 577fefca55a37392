// The Dialogs service: the process-wide installed instance and the default implementation over
// QMessageBox, QApplication::beep, QClipboard and QPrintDialog.
#include "platform/ui/Dialogs.h"

#include "platform/ui/Display.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>

namespace norva::ui {

namespace {

// Boxes are centred over the window the user is working in, when there is one.
QWidget *dialogParent()
{
    // A modal dialog comes before the active window, so a box raised from inside a dialog sits
    // over that dialog; with neither, the box has no parent.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

class DefaultDialogs final : public Dialogs
{
public:
    explicit DefaultDialogs(WithoutScreen withoutScreen) : m_withoutScreen(withoutScreen) { }

    void message(MessageKind kind, const QString &caption, const QString &text) override
    {
        // With no screen seen, the message becomes one line on standard error, "caption: text", or
        // just the text when the caption is empty; the flush makes it appear at once.
        if (!shown()) {
            const QByteArray line =
                    (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text)
                            .toLocal8Bit();
            std::fprintf(stderr, "%s\n", line.constData());
            std::fflush(stderr);
            return;
        }
        // Error, and any kind not matched below, gets the Critical icon.
        QMessageBox::Icon icon = QMessageBox::Critical;
        if (kind == MessageKind::Warning)
            icon = QMessageBox::Warning;
        else if (kind == MessageKind::Information)
            icon = QMessageBox::Information;
        QMessageBox box(icon, caption, text, QMessageBox::Ok, dialogParent());
        // Markup in the text is shown as written instead of being taken as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void beep() override
    {
        if (shown())
            QApplication::beep();
    }

    // The clipboard is used whether or not the windows are seen.
    void setClipboardText(const QString &text) override
    {
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    }

    QString clipboardText() override
    {
        return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    }

    bool printDialog(QPrinter &printer, bool pageRangeEnabled) override
    {
        // With no screen seen, the print counts as cancelled and the printer is left as it was.
        if (!shown()) {
            std::fprintf(stderr, "%s\n",
                         QStringLiteral("Impressão cancelada: não há tela para escolher a "
                                        "impressora.")
                                 .toLocal8Bit()
                                 .constData());
            return false;
        }
        QPrintDialog dialog(&printer, dialogParent());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, pageRangeEnabled);
        return dialog.exec() == QDialog::Accepted;
    }

    SaveChoice saveFileDialog(const QString &caption, const QString &suggested,
                              const QStringList &filters) override
    {
        // An empty path with filter -1, the same as a cancelled dialog.
        if (!shown())
            return {};
        // The first filter is preselected (an empty string when there are none); the dialog writes
        // the chosen filter back here, and indexOf yields -1 when it is not in the list.
        QString chosenFilter = filters.value(0);
        SaveChoice choice;
        choice.path =
                QFileDialog::getSaveFileName(dialogParent(), caption, suggested,
                                             filters.join(QStringLiteral(";;")), &chosenFilter);
        choice.filter = int(filters.indexOf(chosenFilter));
        return choice;
    }

private:
    // ShowAnyway opens boxes even on the offscreen or minimal platforms.
    bool shown() const { return m_withoutScreen == WithoutScreen::ShowAnyway || windowsAreSeen(); }

    WithoutScreen m_withoutScreen;
};

// The installed service. A function-local static so that it exists before any caller, in any
// library of the process, asks for it.
std::unique_ptr<Dialogs> &installed()
{
    static std::unique_ptr<Dialogs> service;
    return service;
}

} // namespace

Dialogs::~Dialogs() = default;

Dialogs &Dialogs::instance()
{
    // The default is created on the first request, and again after install(null).
    std::unique_ptr<Dialogs> &service = installed();
    if (!service)
        service = makeDefault();
    return *service;
}

std::unique_ptr<Dialogs> Dialogs::install(std::unique_ptr<Dialogs> service)
{
    std::unique_ptr<Dialogs> previous = std::move(installed());
    installed() = std::move(service);
    // Any DefaultDialogs is destroyed here and null is returned, even one installed explicitly
    // with ShowAnyway; the next instance() then builds a fresh default with WriteToStandardError.
    if (previous && dynamic_cast<DefaultDialogs *>(previous.get()))
        previous.reset();
    return previous;
}

std::unique_ptr<Dialogs> Dialogs::makeDefault(WithoutScreen withoutScreen)
{
    return std::make_unique<DefaultDialogs>(withoutScreen);
}

ScopedDialogs::ScopedDialogs(std::unique_ptr<Dialogs> service)
    : m_previous(Dialogs::install(std::move(service)))
{ }

ScopedDialogs::~ScopedDialogs()
{
    // Putting back a null previous restores the default, which is rebuilt lazily.
    Dialogs::install(std::move(m_previous));
}

} // namespace norva::ui

// The one service through which the module talks to the user outside its own windows: message
// boxes, the beep, the clipboard's plain text and the print dialog. The process has one
// installed service, shared by the module and the program that loaded it; tests install a fake
// that records what would be shown and answers at once, so no test ever blocks on a modal box.
// Where no user sees the windows, the default service writes its messages to standard error.
#pragma once

#include "platform/ui/UiExport.h"

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace norva::ui {

enum class MessageKind { Error, Warning, Information };

class NORVA_UI_EXPORT Dialogs
{
public:
    virtual ~Dialogs();

    // A modal message box of the given kind with a single OK button; returns when it is closed.
    // The text is shown as plain text, line breaks included.
    virtual void message(MessageKind kind, const QString &caption, const QString &text) = 0;
    virtual void beep() = 0;
    // Plain text of the system clipboard; setting it replaces whatever the clipboard held.
    virtual void setClipboardText(const QString &text) = 0;
    virtual QString clipboardText() = 0;
    // The standard print dialog over printer, which it configures when accepted (printer
    // choice, copies and, when pageRangeEnabled, the page range). True when the user accepted.
    virtual bool printDialog(QPrinter &printer, bool pageRangeEnabled) = 0;
    // The standard dialog that asks where to save a file: `filters` are the file kinds offered
    // ("PDF (*.pdf)"), the first chosen at the start, `suggested` the name proposed. The path
    // chosen and the index of the kind chosen; an empty path when the user cancelled.
    struct SaveChoice
    {
        QString path;
        int filter = -1;
    };
    virtual SaveChoice saveFileDialog(const QString &caption, const QString &suggested,
                                      const QStringList &filters) = 0;

    void error(const QString &caption, const QString &text)
    {
        message(MessageKind::Error, caption, text);
    }
    void warning(const QString &caption, const QString &text)
    {
        message(MessageKind::Warning, caption, text);
    }
    void information(const QString &caption, const QString &text)
    {
        message(MessageKind::Information, caption, text);
    }

    // The installed service; the default one (Qt's standard boxes and dialogs) until another
    // is installed. Needs a QApplication when the default one is used.
    static Dialogs &instance();
    // Installs service as the process's service and returns the one it replaces (null when
    // that was the default). Installing null restores the default.
    static std::unique_ptr<Dialogs> install(std::unique_ptr<Dialogs> service);
    // What the default service does when no user sees the windows (Qt's offscreen platform, a
    // batch run): a modal box there would wait for ever. By default a message then goes to
    // standard error ("caption: text") and the print dialog counts as cancelled.
    enum class WithoutScreen { WriteToStandardError, ShowAnyway };
    // A new instance of the default service.
    static std::unique_ptr<Dialogs>
    makeDefault(WithoutScreen withoutScreen = WithoutScreen::WriteToStandardError);
};

// Installs a service for the life of the guard, then puts the previous one back.
class NORVA_UI_EXPORT ScopedDialogs
{
public:
    explicit ScopedDialogs(std::unique_ptr<Dialogs> service);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs &) = delete;
    ScopedDialogs &operator=(const ScopedDialogs &) = delete;

private:
    std::unique_ptr<Dialogs> m_previous;
};

} // namespace norva::ui

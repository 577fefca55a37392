// The reference host's main window: the connected company and user, and the two buttons that
// ask the module for its report, modal and non-modal, enabled only when the module exports the
// report entry point. Every call into the module runs through guardedCall, so a failure is
// shown in a message box and never ends the program.
#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>

class QPushButton;

namespace norva::host {

class HostSession;
class ModuleLoader;

class HostWindow : public QMainWindow
{
    Q_OBJECT

public:
    // handedOver tells whether DBSync succeeded, which the window shows.
    HostWindow(const HostSession &session, ModuleLoader &module, bool handedOver,
               QWidget *parent = nullptr);

    QPushButton *modalButton() const { return m_modal; }
    QPushButton *nonModalButton() const { return m_nonModal; }

    // Runs call; a failure (any exception) is shown in an error message box through the
    // Dialogs service, with the failure's text. True when call returned normally.
    static bool guardedCall(const std::function<void()> &call);

private:
    ModuleLoader &m_module;
    QPushButton *m_modal = nullptr;
    QPushButton *m_nonModal = nullptr;
};

// The caption of the host's window and message boxes.
QString hostCaption();

} // namespace norva::host

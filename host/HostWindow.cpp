// The reference host's main window and its guarded calls into the module.
#include "HostWindow.h"

#include "HostSession.h"
#include "ModuleLoader.h"

#include "platform/db/Value.h"
#include "platform/ui/Dialogs.h"

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace norva::host {

QString hostCaption()
{
    return QStringLiteral("Norva ERP");
}

// The window keeps only the module reference, which must outlive the window because the button
// handlers call through it; the session is read once here for the labels and not kept.
HostWindow::HostWindow(const HostSession &session, ModuleLoader &module, bool handedOver,
                       QWidget *parent)
    : QMainWindow(parent), m_module(module)
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(hostCaption() + QStringLiteral(" — host de referência"));
    setMinimumWidth(560);

    // Every widget is created with central as its parent, and setCentralWidget hands central to
    // the window, so the window owns and deletes them all.
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);

    auto *heading = new QLabel(QStringLiteral("Compras — relatórios"), central);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto *facts = new QFormLayout;
    facts->addRow(QStringLiteral("Empresa:"),
                  new QLabel(norva::db::Value::real(session.company()).asText()
                                     + QStringLiteral(" — ") + session.companyName(),
                             central));
    facts->addRow(QStringLiteral("Usuário:"), new QLabel(session.user(), central));
    facts->addRow(QStringLiteral("Banco de dados:"), new QLabel(session.databasePath(), central));
    facts->addRow(QStringLiteral("Módulo:"), new QLabel(module.path(), central));
    auto *handOver = new QLabel(handedOver ? QStringLiteral("entregue ao módulo (DBSync)")
                                           : QStringLiteral("não entregue: DBSync falhou"),
                                central);
    handOver->setObjectName(QStringLiteral("handOverState"));
    facts->addRow(QStringLiteral("Conexão:"), handOver);
    layout->addLayout(facts);

    // The note and the disabled buttons both follow hasReport, so a module without the report
    // entry point opens a window whose two buttons cannot be pressed.
    if (!module.hasReport()) {
        auto *note =
                new QLabel(QStringLiteral("Este módulo ainda não oferece o relatório."), central);
        note->setObjectName(QStringLiteral("noReportNote"));
        layout->addWidget(note);
    }

    auto *buttons = new QHBoxLayout;
    m_modal = new QPushButton(QStringLiteral("Relatório (modal)"), central);
    m_modal->setObjectName(QStringLiteral("modalButton"));
    m_nonModal = new QPushButton(QStringLiteral("Relatório (não modal)"), central);
    m_nonModal->setObjectName(QStringLiteral("nonModalButton"));
    for (QPushButton *button : { m_modal, m_nonModal }) {
        button->setEnabled(module.hasReport());
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    layout->addStretch();
    setCentralWidget(central);

    // With this as context, the connections end when the window is destroyed. Each click goes
    // through guardedCall, so a ModuleLoadError from showReport, or anything the module throws,
    // becomes a message box.
    connect(m_modal, &QPushButton::clicked, this,
            [this] { guardedCall([this] { m_module.showReport(true); }); });
    connect(m_nonModal, &QPushButton::clicked, this,
            [this] { guardedCall([this] { m_module.showReport(false); }); });
}

// Returns true as soon as call returns. It catches std::exception to use its what() text and
// anything else under a fixed text, and the message box is shown only after the try block has been
// left.
bool HostWindow::guardedCall(const std::function<void()> &call)
{
    QString failure;
    try {
        call();
        return true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Erro desconhecido.");
    }
    norva::ui::Dialogs::instance().error(hostCaption(), failure);
    return false;
}

} // namespace norva::host

// Load, DBSync, LibExit and unload of the module library.
#include "plugin/ModuleLibrary.h"

#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "module/ModuleError.h"
#include "module/ModuleFormat.h"
#include "module/U_Datamodule_Library.h"
#include "platform/db/Session.h"

#include <QGuiApplication>

#include <utility>

namespace norva::module {

TDataModule_Library *DataModule_Library = nullptr;

namespace {

// Clears the reference before the object goes, so that a reference is never left naming a
// freed object and a cleared one is never freed twice.
template<class T>
void freeReference(T *&reference)
{
    delete std::exchange(reference, nullptr);
}

void clearReferences()
{
    norva::lookup::F_PesquisaGlobal = nullptr;
    norva::lookup::F_PesquisaGlobal2 = nullptr;
    norva::lookup::F_PesquisaGlobal5 = nullptr;
    norva::lookup::F_PesquisaGlobal5Report = nullptr;
    norva::errors::F_Erro = nullptr;
    DataModule_Library = nullptr;
}

// The wait cursor while a statement of the module runs (opening a report, a lookup's search,
// the name of a code); the override-cursor stack makes nested statements balance.
void showWaitWhileRunning(bool running)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (running)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

ModuleLibrary::ModuleLibrary()
{
    m_application = std::make_unique<norva::ui::Application>();
    try {
        QObject *owner = m_application->owner();
        // The module-wide objects, in this order, each owned by the application object:
        //   F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report
        //     (the lookup dialogs, with their subsystem),
        //   F_Erro (the error dialog, with its subsystem),
        //   DataModule_Library.
        // A widget cannot have the plain owner object as parent: it is adopted instead.
        norva::lookup::F_PesquisaGlobal =
                m_application->adopt(new norva::lookup::TF_PesquisaGlobal());
        norva::lookup::F_PesquisaGlobal2 =
                m_application->adopt(new norva::lookup::TF_PesquisaGlobal2());
        norva::lookup::F_PesquisaGlobal5 =
                m_application->adopt(new norva::lookup::TF_PesquisaGlobal5());
        norva::lookup::F_PesquisaGlobal5Report =
                m_application->adopt(new norva::lookup::TF_PesquisaGlobal5Report());
        norva::errors::F_Erro = m_application->adopt(new norva::errors::TF_Erro());
        DataModule_Library = new TDataModule_Library(owner);
    } catch (...) {
        clearReferences();
        m_application.reset();
        throw;
    }
    setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    m_previousObserver = norva::db::Session::instance().setStatementObserver(&showWaitWhileRunning);
}

ModuleLibrary::~ModuleLibrary()
{
    // The observer is code of this library, which is about to be unloaded.
    norva::db::Session &session = norva::db::Session::instance();
    if (session.statementObserver() == &showWaitWhileRunning)
        session.setStatementObserver(m_previousObserver);
    clearReferences();
    m_application.reset();
}

void ModuleLibrary::DBSync(norva::db::ConnectionHandle handle)
{
    if (!DataModule_Library)
        throw ModuleError(QStringLiteral("DBSync chamado depois de LibExit."));
    m_application->ensureMainWindow();
    // From here on every failure that escapes a handler goes to Translate of F_Erro; what
    // Translate throws travels on to the host (Application.h).
    // LibExit removes the handler before it frees F_Erro, so the dialog is there whenever the
    // handler runs.
    m_application->setExceptionHandler([](const std::exception &failure) {
        if (norva::errors::F_Erro)
            norva::errors::F_Erro->Translate(nullptr, failure);
    });
    DataModule_Library->RecebeConexao(handle);
}

void ModuleLibrary::LibExit()
{
    // In this order: F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_Erro (with their
    // subsystems), DataModule_Library. F_PesquisaGlobal5Report is left to the application
    // object. Freeing the data module closes Database1; a handed-over handle is only released.
    // The handler goes before the dialog it calls.
    m_application->setExceptionHandler({});
    freeReference(norva::lookup::F_PesquisaGlobal);
    freeReference(norva::lookup::F_PesquisaGlobal2);
    freeReference(norva::lookup::F_PesquisaGlobal5);
    freeReference(norva::errors::F_Erro);
    freeReference(DataModule_Library);
}

} // namespace norva::module

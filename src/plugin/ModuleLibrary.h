// The life of the module library inside the host's process: what happens when it is loaded,
// the steps of the entry points DBSync and LibExit, and what is left when it is unloaded.
// Exports.cpp holds the library's exported functions and delegates to the one ModuleLibrary.
//
// Load creates the module's application object (norva::ui::Application: the host's
// QApplication, the hidden main window, ownership of the module-wide objects), then the
// module-wide objects in their fixed order, each owned by the application object, then sets
// the module-wide short date format "dd/mm/yyyy" and shows the wait cursor while a statement
// runs (the Session's statement observer, put back at unload). Nothing connects to the database.
// Unload destroys the application object and with it whatever module-wide object is still
// alive.
//
// The load runs from the library's initialisers, before those of the static libraries linked
// into it: a unit whose code runs at load (the module-wide objects' constructors) must not
// rely on a namespace-scope global that needs run-time initialisation (a QString, a container);
// constants and function-local statics are fine.
//
// Module-wide objects, in the order of creation (see ModuleLibrary.cpp):
//   F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report, F_Erro,
//   DataModule_Library.
#pragma once

#include "platform/db/Session.h"
#include "platform/ui/Application.h"

#include <memory>

namespace norva::module {

class TDataModule_Library;

// Module-wide references: each names its object from load until LibExit frees it (or unload,
// for the objects LibExit leaves to the application object); null before and after.
extern TDataModule_Library *DataModule_Library;

class ModuleLibrary
{
public:
    // The load steps. Throws when the application object cannot be made (another one is alive
    // in the process, or the process's Qt application has no widgets), or when a module-wide
    // object fails to be created; nothing is left behind then.
    ModuleLibrary();
    // The unload: clears every module-wide reference, then destroys the application object,
    // which destroys the objects still alive in reverse order of creation.
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;

    norva::ui::Application &application() { return *m_application; }

    // Ensures the hidden main window, installs the application-wide exception handler and
    // performs the hand-over of the host's connection. Failures propagate to the caller; the
    // steps already done stay done. Throws ModuleError after LibExit.
    void DBSync(norva::db::ConnectionHandle handle);

    // Frees the module-wide objects that LibExit frees, in their order, each reference cleared
    // before its object is freed; a second call finds the references cleared and frees nothing.
    void LibExit();

private:
    std::unique_ptr<norva::ui::Application> m_application;
    // The statement observer in place before this library showed its wait cursor.
    norva::db::Session::StatementObserver m_previousObserver = nullptr;
};

} // namespace norva::module

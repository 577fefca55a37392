// A stand-in for the module library in the host's tests: it exports the module's entry points
// (the report entry point only unless NORVA_FAKE_WITHOUT_REPORT is defined), records the calls
// in a record that the test attaches, and fails the calls the record asks to fail.
#include "FakeModule.h"

#include <QtCore/qglobal.h>

#include <stdexcept>

namespace {

FakeModuleRecord *s_record = nullptr;

} // namespace

extern "C" {

Q_DECL_EXPORT void FakeModuleAttach(FakeModuleRecord *record)
{
    s_record = record;
}

Q_DECL_EXPORT void DBSync(void *first, std::uint32_t handle, void *third)
{
    if (!s_record)
        return;
    ++s_record->dbSyncCalls;
    s_record->lastHandle = handle;
    s_record->unusedArgumentsWereNull = first == nullptr && third == nullptr;
    if (s_record->failDbSync)
        throw std::runtime_error("falha simulada do DBSync");
}

#ifndef NORVA_FAKE_WITHOUT_REPORT
Q_DECL_EXPORT void Ex_F_RelOrdensCompraPrevisaoEntrega(void *, std::uint8_t modal)
{
    if (!s_record)
        return;
    ++s_record->reportCalls;
    s_record->lastModal = modal;
    if (s_record->failReport)
        throw std::runtime_error("falha simulada do relatório");
}
#endif

Q_DECL_EXPORT void LibExit()
{
    if (!s_record)
        return;
    ++s_record->libExitCalls;
    if (s_record->failLibExit)
        throw std::runtime_error("falha simulada do LibExit");
}

} // extern "C"

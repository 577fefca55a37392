// A stand-in for the module library in the host's tests: it exports the module's entry points
// (the report entry point and the batch exports only unless NORVA_FAKE_WITHOUT_REPORT is
// defined), records the calls
// in a record that the test attaches, and fails the calls the record asks to fail.
#include "FakeModule.h"

#include "module/ModuleExports.h"

#include <QtCore/qglobal.h>

#include <cstdio>

#include <stdexcept>

namespace {

// Shared by every export below and null until a test attaches a record. While it is null, each
// export returns at once: void ones do nothing, and the int ones return 1.
FakeModuleRecord *s_record = nullptr;

} // namespace

extern "C" {

// A test passes its record to start recording and nullptr to stop; the record must stay alive in
// between.
Q_DECL_EXPORT void FakeModuleAttach(FakeModuleRecord *record)
{
    s_record = record;
}

// Records the call first and only then throws when failDbSync is set, so a failing call still
// shows in dbSyncCalls and lastHandle.
Q_DECL_EXPORT void DBSync(void *first, std::uint32_t handle, void *third)
{
    if (!s_record)
        return;
    ++s_record->dbSyncCalls;
    s_record->lastHandle = handle;
    // The host is expected to pass null for the first and third parameters; this keeps whether it
    // did.
    s_record->unusedArgumentsWereNull = first == nullptr && third == nullptr;
    if (s_record->failDbSync)
        throw std::runtime_error("falha simulada do DBSync");
}

#ifndef NORVA_FAKE_WITHOUT_REPORT
// The modal byte is stored as an int, so a call with true reads back as 1 and one with false as 0.
Q_DECL_EXPORT void Ex_F_RelOrdensCompraPrevisaoEntrega(void *, std::uint8_t modal)
{
    if (!s_record)
        return;
    ++s_record->reportCalls;
    s_record->lastModal = modal;
    if (s_record->failReport)
        throw std::runtime_error("falha simulada do relatório");
}

Q_DECL_EXPORT int
ExPdf_RelOrdensCompraPrevisaoEntrega(const norva::module::RelatorioPdfPedido *request,
                                     const char *pdfPath, std::int32_t *pages, char *message,
                                     std::uint32_t messageSize)
{
    if (!s_record)
        return 1;
    ++s_record->pdfCalls;
    // snprintf cuts the text to the record's buffer and always terminates it; a null pointer is
    // written as "(null)".
    const auto copy = [](char *to, std::size_t size, const char *from) {
        std::snprintf(to, size, "%s", from ? from : "(null)");
    };
    s_record->lastEmpresa = request->empresa;
    s_record->lastFornecedor = request->fornecedor;
    copy(s_record->lastDataInicial, sizeof s_record->lastDataInicial, request->dataInicial);
    copy(s_record->lastComprador, sizeof s_record->lastComprador, request->comprador);
    s_record->lastAnalitico = request->analitico;
    // Packs the three situation flags as decimal digits. For example, aguardando 0, parcial 1 and
    // integral 1 give 0*100+1*10+1 = 11.
    s_record->lastSituacoes = request->aguardando * 100 + request->parcial * 10 + request->integral;
    copy(s_record->lastPdfPath, sizeof s_record->lastPdfPath, pdfPath);
    // A failure writes the record's message into the caller's buffer and returns 1, leaving *pages
    // untouched.
    if (s_record->failPdfWith) {
        std::snprintf(message, messageSize, "%s", s_record->failPdfWith);
        return 1;
    }
    *pages = 3;
    return 0;
}

Q_DECL_EXPORT int
ExArquivo_RelOrdensCompraPrevisaoEntrega(const norva::module::RelatorioPdfPedido *,
                                         std::int32_t kind, const char *path, std::int32_t *count,
                                         char *, std::uint32_t)
{
    // Only four calls fit in the arrays; from the fifth on, the call fails with 1 and records
    // nothing.
    if (!s_record || s_record->fileCalls >= 4)
        return 1;
    const int call = s_record->fileCalls++;
    s_record->fileKinds[call] = kind;
    std::snprintf(s_record->filePaths[call], sizeof s_record->filePaths[call], "%s", path);
    *count = 10 + kind;
    return 0;
}
#endif

// Like DBSync, the call is counted before the optional throw.
Q_DECL_EXPORT void LibExit()
{
    if (!s_record)
        return;
    ++s_record->libExitCalls;
    if (s_record->failLibExit)
        throw std::runtime_error("falha simulada do LibExit");
}

} // extern "C"

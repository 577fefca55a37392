// The exported entry points of libRelOrdensCompraPrevisaoEntrega.so and its load and unload
// steps. Everything here delegates to the one ModuleLibrary (ModuleLibrary.h).
//
// The load runs from the library's initialisers when the host loads it. Initialisers of
// different units run in no fixed order, so no unit of the module may keep a global that needs
// initialising at run time (a QString, a container); constants and function-local statics are
// fine.
#include "module/ModuleError.h"
#include "module/ModuleExports.h"
#include "module/ModuleVisibility.h"
#include "plugin/ModuleLibrary.h"
#include "plugin/ReportEntryPoints.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

// Plain pointers, initialised as constants, so that no initialiser of this unit can run after
// the load below has set them.
norva::module::ModuleLibrary *s_library = nullptr;
std::exception_ptr *s_loadFailure = nullptr;

__attribute__((constructor)) void loadModule()
{
    try {
        s_library = new norva::module::ModuleLibrary();
    } catch (...) {
        // No exception may leave the loader; the host gets the failure from its first call.
        s_loadFailure = new std::exception_ptr(std::current_exception());
    }
}

__attribute__((destructor)) void unloadModule()
{
    delete std::exchange(s_library, nullptr);
    delete std::exchange(s_loadFailure, nullptr);
}

norva::module::ModuleLibrary &library()
{
    if (!s_library) {
        if (s_loadFailure)
            std::rethrow_exception(*s_loadFailure);
        throw norva::module::ModuleError(QStringLiteral("O módulo não foi carregado."));
    }
    return *s_library;
}

// A failed load: the message of its failure, as every other failure of the exports.
bool carregado(char *message, std::uint32_t messageSize)
{
    try {
        library();
        return true;
    } catch (const std::exception &failure) {
        if (message && messageSize > 0)
            std::snprintf(message, messageSize, "%s", failure.what());
        return false;
    }
}

} // namespace

extern "C" {

NORVA_MODULE_EXPORT void DBSync(void * /*unused*/, std::uint32_t handle, void * /*unused*/)
{
    library().DBSync(handle);
}

NORVA_MODULE_EXPORT void Ex_F_RelOrdensCompraPrevisaoEntrega(void * /*unused*/, std::uint8_t modal)
{
    norva::module::executaRelatorio(library(), modal != 0);
}

NORVA_MODULE_EXPORT int
ExPdf_RelOrdensCompraPrevisaoEntrega(const norva::module::RelatorioPdfPedido *request,
                                     const char *pdfPath, std::int32_t *pages, char *message,
                                     std::uint32_t messageSize)
{
    if (!carregado(message, messageSize))
        return 1;
    return norva::module::exportaPdf(request, pdfPath, pages, message, messageSize);
}

NORVA_MODULE_EXPORT int
ExArquivo_RelOrdensCompraPrevisaoEntrega(const norva::module::RelatorioPdfPedido *request,
                                         std::int32_t kind, const char *path, std::int32_t *count,
                                         char *message, std::uint32_t messageSize)
{
    if (!carregado(message, messageSize))
        return 1;
    return norva::module::exportaArquivo(request, kind, path, count, message, messageSize);
}

NORVA_MODULE_EXPORT void LibExit()
{
    // After a failed load there is nothing to free.
    if (s_library)
        s_library->LibExit();
}

} // extern "C"

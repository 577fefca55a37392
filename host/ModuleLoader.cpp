// Loading the module library and calling its entry points.
#include "ModuleLoader.h"

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace norva::host {

using namespace norva::module;

namespace {

// dlsym gives a null pointer for a name the library does not export, so each function pointer
// below is null when its entry point is missing.
template<class Function>
Function entryPoint(void *library, const char *name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

} // namespace

ModuleLoader::ModuleLoader(const QString &path) : m_path(path)
{
    // RTLD_NOW resolves every undefined symbol now, so a missing dependency fails here rather than
    // at the first call; RTLD_LOCAL keeps the library's symbols out of later symbol lookups by
    // other libraries.
    m_library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        const char *reason = dlerror();
        throw ModuleLoadError(QStringLiteral("Não foi possível carregar o módulo %1: %2")
                                      .arg(path, QString::fromLocal8Bit(reason ? reason : "?"))
                                      .toStdString());
    }
    m_dbSync = entryPoint<DBSyncFunction>(m_library, kDBSyncName);
    m_report = entryPoint<ReportEntryFunction>(m_library, kReportEntryName);
    m_libExit = entryPoint<LibExitFunction>(m_library, kLibExitName);
    m_exportPdf = entryPoint<PdfExportFunction>(m_library, kPdfExportName);
    m_exportFile = entryPoint<FileExportFunction>(m_library, kFileExportName);
    // The report entry and the two exports may be missing; only DBSync and LibExit are required.
    // Because the constructor throws, the destructor will not run, so the library is closed here.
    if (!m_dbSync || !m_libExit) {
        dlclose(std::exchange(m_library, nullptr));
        throw ModuleLoadError(QStringLiteral("O módulo %1 não exporta DBSync e LibExit.")
                                      .arg(path)
                                      .toStdString());
    }
}

ModuleLoader::~ModuleLoader()
{
    try {
        // LibExit runs first, while the library is still mapped; after dlclose its code may no
        // longer be there.
        libExit();
    } catch (...) {
        // The library is unloaded all the same; there is nobody left to tell.
    }
    dlclose(m_library);
}

void ModuleLoader::dbSync(norva::db::ConnectionHandle handle)
{
    m_dbSync(nullptr, handle, nullptr);
}

void ModuleLoader::showReport(bool modal)
{
    if (!m_report)
        throw ModuleLoadError(QStringLiteral("O módulo %1 não exporta %2.")
                                      .arg(m_path, QString::fromLatin1(kReportEntryName))
                                      .toStdString());
    m_report(nullptr, modal ? 1 : 0);
}

int ModuleLoader::exportPdf(const RelatorioPdfPedido &request, const QString &pdfPath)
{
    if (!m_exportPdf)
        throw ModuleLoadError(QStringLiteral("O módulo %1 não exporta %2.")
                                      .arg(m_path, QString::fromLatin1(kPdfExportName))
                                      .toStdString());
    // The message buffer is zeroed and its size passed, so an export that fails without writing a
    // message throws with an empty text. The UTF-8 path lives until the call returns.
    std::int32_t pages = 0;
    char message[2048] = {};
    if (m_exportPdf(&request, pdfPath.toUtf8().constData(), &pages, message, sizeof message) != 0)
        throw std::runtime_error(message);
    return pages;
}

int ModuleLoader::exportFile(const RelatorioPdfPedido &request, TipoArquivo kind,
                             const QString &path)
{
    // Without the file export, only a PDF can still be made, through the PDF export; XLSX and CSV
    // requests fail.
    if (!m_exportFile) {
        if (kind == TipoArquivoPdf)
            return exportPdf(request, path);
        throw ModuleLoadError(QStringLiteral("O módulo %1 não exporta %2.")
                                      .arg(m_path, QString::fromLatin1(kFileExportName))
                                      .toStdString());
    }
    std::int32_t count = 0;
    char message[2048] = {};
    if (m_exportFile(&request, kind, path.toUtf8().constData(), &count, message, sizeof message)
        != 0)
        throw std::runtime_error(message);
    return count;
}

void ModuleLoader::libExit()
{
    // exchange sets m_exited and returns its old value, so only the first call reaches LibExit,
    // even when that call throws.
    if (std::exchange(m_exited, true))
        return;
    m_libExit();
}

} // namespace norva::host

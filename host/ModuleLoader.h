// The module library as the host holds it: loaded with dlopen, its entry points found with
// dlsym, LibExit and dlclose when the holder goes.
#pragma once

#include "module/ModuleExports.h"
#include "platform/db/Session.h"

#include <QString>

#include <stdexcept>

namespace norva::host {

class ModuleLoadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ModuleLoader
{
public:
    // Loads the library (its load steps run now). Throws ModuleLoadError when it cannot be
    // loaded or lacks DBSync or LibExit.
    explicit ModuleLoader(const QString &path);
    // Calls LibExit unless called already (a failure of it is swallowed: the library is going
    // anyway), then unloads the library.
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader &) = delete;
    ModuleLoader &operator=(const ModuleLoader &) = delete;

    const QString &path() const { return m_path; }
    // Whether the library exports the report entry point.
    bool hasReport() const { return m_report != nullptr; }

    // The entry points. Whatever they throw reaches the caller.
    void dbSync(norva::db::ConnectionHandle handle);
    // Throws ModuleLoadError when the library has no report entry point.
    void showReport(bool modal);
    // The batch export: writes the report of request to pdfPath and returns its page count.
    // Throws ModuleLoadError when the library lacks the export, and std::runtime_error with the
    // module's message when the export fails.
    int exportPdf(const norva::module::RelatorioPdfPedido &request, const QString &pdfPath);
    // The batch export of a file of the given kind: returns the page count of a PDF, the count
    // of rows of an XLSX or CSV file. A module without the file export still writes a PDF
    // through the PDF export. Throws as exportPdf does.
    int exportFile(const norva::module::RelatorioPdfPedido &request,
                   norva::module::TipoArquivo kind, const QString &path);
    // Once; later calls do nothing.
    void libExit();

private:
    QString m_path;
    void *m_library = nullptr;
    norva::module::DBSyncFunction m_dbSync = nullptr;
    norva::module::ReportEntryFunction m_report = nullptr;
    norva::module::LibExitFunction m_libExit = nullptr;
    norva::module::PdfExportFunction m_exportPdf = nullptr;
    norva::module::FileExportFunction m_exportFile = nullptr;
    bool m_exited = false;
};

} // namespace norva::host

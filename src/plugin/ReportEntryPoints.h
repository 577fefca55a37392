// The module's report entry points: the report window for a user (Ex_F_...) and the report
// service without a window to write a PDF, XLSX or CSV file (the batch exports). They belong to
// the plug-in library itself, which links the report window, its service and the exports of
// its data; Exports.cpp exports them.
#pragma once

#include "module/ModuleExports.h"

#include <QDateTime>

#include <cstdint>

namespace norva::module {

class ModuleLibrary;

// The clocks of the modal report: true when the server's and the computer's date and time
// (both naive, to the second) lie at most 3 hours apart, either way; exactly 3 hours passes.
bool relogiosConferem(const QDateTime &servidor, const QDateTime &local);

// Creates a new report form owned by the application object and shows it: non-modal, shown and
// left open (closing hides it; unload destroys it); modal, shown and freed when it closes,
// unless the clocks differ by more than 3 hours, when a warning replaces it. The server's
// clock is read in both modes; its failure, and a failure of the modal loop, reach the caller.
// Throws ModuleError after LibExit.
void executaRelatorio(ModuleLibrary &library, bool modal);

// The batch exports (see ModuleExports.h). Never throw.
int exportaPdf(const RelatorioPdfPedido *request, const char *pdfPath, std::int32_t *pages,
               char *message, std::uint32_t messageSize) noexcept;
int exportaArquivo(const RelatorioPdfPedido *request, std::int32_t kind, const char *path,
                   std::int32_t *count, char *message, std::uint32_t messageSize) noexcept;

} // namespace norva::module

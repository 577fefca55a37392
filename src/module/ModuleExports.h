// The entry points of the module library as a host sees them: their names and the types to
// call them through after dlsym. All have C linkage and return nothing; a failure inside one
// reaches the caller as a C++ exception derived from std::exception (for example
// norva::db::DatabaseError or norva::module::ModuleError).
//
//   DBSync(unused, handle, unused)  hands over the host's connection (a 32-bit handle of the
//                                   access layer's Session); the first and third arguments,
//                                   pointer-sized, are never read
//   Ex_F_RelOrdensCompraPrevisaoEntrega(unused, modal)
//                                   shows the report parameter form, modally when modal is
//                                   non-zero (one byte); the first argument is never read
//   LibExit()                       frees the module-wide objects before the host unloads
//                                   the library; nothing else may be called after it
//
// One further entry point serves hosts without a screen (batch runs, scheduled jobs):
//
//   ExPdf_RelOrdensCompraPrevisaoEntrega(request, pdfPath, pages, message, messageSize)
//                                   runs the request as the report window would, without a
//                                   window (the same starting values, checks, names, statements
//                                   and layout), and writes the pages that the window would
//                                   print to the PDF file pdfPath (UTF-8). Returns 0 and the
//                                   page count in *pages; on any failure (the window's messages
//                                   for a refused request included)
//                                   returns non-zero and the message, UTF-8, cut to fit and
//                                   always terminated, in message. Never shows a dialog and
//                                   never throws. Call it after DBSync, like the report.
//
//   ExArquivo_RelOrdensCompraPrevisaoEntrega(request, kind, path, count, message, messageSize)
//                                   the same for a file of the kind asked for (TipoArquivo):
//                                   the PDF above (count: its pages), or the report's data as
//                                   an Excel workbook (XLSX) or a CSV file (count: the rows of
//                                   data, orders in the synthetic format and items in the
//                                   analytic one). Returns 0, or non-zero and the message as
//                                   above; an unknown kind fails with a message. The file
//                                   appears whole or not at all.
#pragma once

#include <cstdint>

namespace norva::module {

inline constexpr char kModuleLibraryName[] = "libRelOrdensCompraPrevisaoEntrega.so";
inline constexpr char kDBSyncName[] = "DBSync";
inline constexpr char kReportEntryName[] = "Ex_F_RelOrdensCompraPrevisaoEntrega";
inline constexpr char kLibExitName[] = "LibExit";
inline constexpr char kPdfExportName[] = "ExPdf_RelOrdensCompraPrevisaoEntrega";
inline constexpr char kFileExportName[] = "ExArquivo_RelOrdensCompraPrevisaoEntrega";

using DBSyncFunction = void (*)(void *, std::uint32_t, void *);
using ReportEntryFunction = void (*)(void *, std::uint8_t);
using LibExitFunction = void (*)();

// The request of the batch export: the report window's fields, as C data. Texts are UTF-8 and
// typed into their fields as they stand; a null text leaves the field as the window shows it.
struct RelatorioPdfPedido
{
    std::uint32_t size = sizeof(RelatorioPdfPedido); // checked by the module
    double empresa = -1; // the company; 0: all the user may see; < 0: the host's current
    const char *dataInicial = nullptr; // "dd/mm/yyyy"; null: the server's date; "": an empty field
    const char *dataFinal = nullptr;
    double fornecedor = 0; // 0: any supplier
    double familia = 0; // 0: any family
    double material = 0; // 0: any material
    const char *comprador = nullptr; // the buyer's user name; null or "": any buyer
    std::uint8_t analitico = 1; // non-zero: "Analítico"; zero: "Sintético"
    std::uint8_t aguardando = 1; // the situation boxes; all three set ticks "Todas"
    std::uint8_t parcial = 1;
    std::uint8_t integral = 1;
};
using PdfExportFunction = int (*)(const RelatorioPdfPedido *request, const char *pdfPath,
                                  std::int32_t *pages, char *message, std::uint32_t messageSize);

// The kinds of file of ExArquivo_..., as its second argument.
enum TipoArquivo : std::int32_t {
    TipoArquivoPdf = 0,
    TipoArquivoXlsx = 1,
    TipoArquivoCsv = 2,
};
using FileExportFunction = int (*)(const RelatorioPdfPedido *request, std::int32_t kind,
                                   const char *path, std::int32_t *count, char *message,
                                   std::uint32_t messageSize);

} // namespace norva::module

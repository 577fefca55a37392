// Sending a document out: a PDF file, PNG images of pages, a printer.
//
// Each takes the pages from the document's cache, generating those still missing. The print
// dialog belongs to the user-interface layer: print() takes a QPrinter already configured.
#pragma once

#include <QString>

class QPrinter;

namespace norva::reporting {

class Document;

struct PdfOptions
{
    QString title;
    QString creator = QStringLiteral("Norva");
    int resolution = 1200; // dpi of the PDF's user space; the layout's own reference resolution
};

// Writes every page to a PDF file on paper of the report's size, with selectable text and
// embedded fonts. Throws ReportError when the file cannot be written, and whatever a handler
// throws while the missing pages are generated (the file is then left incomplete).
void writePdf(Document &document, const QString &path, const PdfOptions &options = {});

// Writes page `index` (0-based) as a PNG image at `dpi`. Throws ReportError when the page does
// not exist or the file cannot be written.
void writePng(Document &document, int index, const QString &path, double dpi = 150.0);

// 1-based, inclusive page numbers; 0 as `last` means the last page of the report.
struct PageRange
{
    int first = 1;
    int last = 0;
};

// Prints the pages of `range` that exist on `printer`, one sheet per page, under the job name
// "Report". The printer's paper is set to the report's; each page is drawn from the corner of
// the sheet, so the report's own margins place it. Throws ReportError when the printer cannot
// start.
void print(Document &document, QPrinter &printer, const PageRange &range = {});

} // namespace norva::reporting

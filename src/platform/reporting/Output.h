// Sending a report out: a PDF file, PNG images of pages, a printer.
//
// PDF files are written by the engine's own writer (PdfWriter.h), atomically: the file appears
// complete or not at all, and a previous file of that name stays until the new one is whole.
// The print dialog belongs to the user-interface layer: print() takes a QPrinter already
// configured.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QPrinter;

namespace norva::reporting {

class Document;
class Report;

// The document information of a PDF. An empty title or author is the report's own
// (Report::title(), Report::author(), as they stand when the last page is done).
struct PdfOptions
{
    QString title;
    QString creator = QStringLiteral("Norva");
    QString author;
    QDateTime created; // invalid: the time of writing
    // Told each page written (its count so far); what it throws ends the writing and leaves
    // no file (a user who cancelled).
    std::function<void(int pages)> progress;
};

// Generates the report straight into a PDF file: a new generation (the report's before-print
// handler runs), each page written as it is completed and not kept, so memory does not grow
// with the number of pages. Returns the number of pages. Throws ReportError when the file
// cannot be written, and whatever a handler throws; either way no file is left.
int writePdf(Report &report, const QString &path, const PdfOptions &options = {});

// Writes the document's pages to a PDF file, from its cache, generating those still missing.
// Returns the number of pages; throws as above.
int writePdf(Document &document, const QString &path, const PdfOptions &options = {});

// Writes page `index` (0-based) as a PNG image at `dpi`, atomically. Throws ReportError when the
// page does not exist or the file cannot be written.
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

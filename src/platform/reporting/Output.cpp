// PDF, PNG and printer output of documents.
#include "Output.h"

#include "Document.h"
#include "Generator_p.h"
#include "PagePainter.h"
#include "PdfWriter.h"
#include "Report.h"
#include "ReportError.h"
#include "platform/files/AtomicFile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace norva::reporting {

namespace {

// A custom size from the page's own width and height in mm; ExactMatch keeps Qt from snapping it
// to a nearby standard paper size.
QPageSize paperOf(const Page &page)
{
    return QPageSize(QSizeF(page.width(), page.height()), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

// Options override the report only when non-empty; the report's title and author are read when
// this runs, which both callers do after the last page.
PdfInfo infoOf(const Report &report, const PdfOptions &options)
{
    PdfInfo info;
    info.title = options.title.isEmpty() ? report.title() : options.title;
    info.author = options.author.isEmpty() ? report.author() : options.author;
    info.creator = options.creator;
    info.created = options.created;
    return info;
}

} // namespace

int writePdf(Report &report, const QString &path, const PdfOptions &options)
{
    PdfWriter writer(path);
    // The sink writes each page as the generator completes it and keeps none; progress gets the
    // count so far, and what it throws leaves through step().
    Generator generator(report, [&](Page &&page) {
        writer.addPage(page);
        if (options.progress)
            options.progress(writer.pageCount());
    });
    while (!generator.isFinished())
        generator.step();
    writer.finish(infoOf(report, options));
    return writer.pageCount();
}

int writePdf(Document &document, const QString &path, const PdfOptions &options)
{
    // The first page is generated before the file is created, so a report that fails at once
    // does not touch the disk.
    document.page(0);
    PdfWriter writer(path);
    // progress gets i + 1, the number of pages written so far.
    for (int i = 0; document.hasPage(i); ++i) {
        writer.addPage(document.page(i));
        if (options.progress)
            options.progress(i + 1);
    }
    writer.finish(infoOf(document.report(), options));
    return writer.pageCount();
}

void writePng(Document &document, int index, const QString &path, double dpi)
{
    // The image is encoded into memory before the file is opened, so an encoding failure creates
    // nothing; file errors are then rethrown as ReportError.
    const QImage image = renderPage(document.page(index), dpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw ReportError(QStringLiteral("Não foi possível gerar a imagem %1.").arg(path));
    try {
        files::AtomicFile file(path, QStringLiteral("a imagem"));
        file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        file.commit();
    } catch (const files::FileError &e) {
        throw ReportError(QString::fromUtf8(e.what()));
    }
}

void print(Document &document, QPrinter &printer, const PageRange &range)
{
    // The first page sets the paper of the whole job, and full-page mode drops the printer's
    // margins.
    const Page &first = document.page(0);
    printer.setDocName(QStringLiteral("Report"));
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(paperOf(first), QPageLayout::Portrait, QMarginsF(),
                                      QPageLayout::Millimeter));
    // A first below 1 becomes 1, and a last of 0 or below means no limit: {0, 0} prints every
    // page, while {3, 2} or a first past the end returns without starting the painter.
    const int from = std::max(range.first, 1);
    const int to = range.last > 0 ? range.last : std::numeric_limits<int>::max();
    if (!document.hasPage(from - 1) || from > to)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão."));
    // With full-page printing the device's origin is the corner of the sheet.
    const double pixelsPerMm = printer.resolution() / MmPerInch;
    for (int i = from - 1; i < to && document.hasPage(i); ++i) {
        // A new sheet only between pages, so the job does not open with a blank one.
        if (i > from - 1)
            printer.newPage();
        paintPage(painter, document.page(i), pixelsPerMm);
    }
    painter.end();
}

} // namespace norva::reporting

// PDF, PNG and printer output of documents.
#include "Output.h"

#include "Document.h"
#include "PagePainter.h"
#include "ReportError.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace norva::reporting {

namespace {

QPageSize paperOf(const Page &page)
{
    return QPageSize(QSizeF(page.width(), page.height()), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

} // namespace

void writePdf(Document &document, const QString &path, const PdfOptions &options)
{
    const Page &first = document.page(0);
    QPdfWriter writer(path);
    writer.setResolution(options.resolution);
    writer.setTitle(options.title);
    writer.setCreator(options.creator);
    writer.setPageLayout(QPageLayout(paperOf(first), QPageLayout::Portrait, QMarginsF(),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Cannot write the PDF file %1").arg(path));
    const double pixelsPerMm = options.resolution / MmPerInch;
    for (int i = 0; document.hasPage(i); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, document.page(i), pixelsPerMm);
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("Cannot write the PDF file %1").arg(path));
}

void writePng(Document &document, int index, const QString &path, double dpi)
{
    const QImage image = renderPage(document.page(index), dpi);
    if (!image.save(path, "PNG"))
        throw ReportError(QStringLiteral("Cannot write the image file %1").arg(path));
}

void print(Document &document, QPrinter &printer, const PageRange &range)
{
    const Page &first = document.page(0);
    printer.setDocName(QStringLiteral("Report"));
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(paperOf(first), QPageLayout::Portrait, QMarginsF(),
                                      QPageLayout::Millimeter));
    const int from = std::max(range.first, 1);
    const int to = range.last > 0 ? range.last : std::numeric_limits<int>::max();
    if (!document.hasPage(from - 1) || from > to)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("The printer could not start"));
    // With full-page printing the device's origin is the corner of the sheet.
    const double pixelsPerMm = printer.resolution() / MmPerInch;
    for (int i = from - 1; i < to && document.hasPage(i); ++i) {
        if (i > from - 1)
            printer.newPage();
        paintPage(painter, document.page(i), pixelsPerMm);
    }
    painter.end();
}

} // namespace norva::reporting

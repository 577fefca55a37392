// The report viewer: page commands over a lazily generated Document, zoom, the scroll box's
// geometry, painting of the page on display, and printing through the platform's dialog.
#include "platform/reporting/viewer/ReportViewer.h"

#include "platform/reporting/Document.h"
#include "platform/reporting/Geometry.h"
#include "platform/reporting/Output.h"
#include "platform/reporting/PagePainter.h"
#include "platform/reporting/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Progress.h"
#include "platform/ui/WaitCursor.h"

#include <QEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace norva::reporting {

namespace {

// The smallest zoom, in pixels per mm, so that a tiny window still shows a (tiny) page.
constexpr double MinScale = 0.05;
constexpr int LastPossiblePage = std::numeric_limits<int>::max();

} // namespace

ReportViewer::ReportViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The vertical bar stays, so that fitting the page to the width never makes the bar
    // appear and disappear in turn as the width it takes changes the zoom.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(LineStep);
    horizontalScrollBar()->setSingleStep(LineStep);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, [this] { countNextPage(); });
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setCountsPagesInBackground(bool counts)
{
    m_countsInBackground = counts;
    if (!counts)
        m_countTimer.stop();
}

void ReportViewer::countNextPage()
{
    // Long work under way lets the event loop run: its pages come first.
    if (norva::ui::Progress::busy())
        return;
    if (!m_document || m_document->isComplete()) {
        m_countTimer.stop();
        return;
    }
    try {
        m_document->hasPage(m_document->generatedPageCount());
    } catch (...) {
        // Told when a command reaches that page; the count stops here.
        m_countTimer.stop();
        return;
    }
    if (m_document->isComplete()) {
        m_countTimer.stop();
        setStatus(pageStatus());
    }
}

void ReportViewer::setReport(Report *report)
{
    m_report = report;
    m_document.reset();
    ++m_documentSerial;
    m_pageIndex = -1;
    m_pixmap = QPixmap();
    layoutScrollBars();
    viewport()->update();
    setStatus(QString());
}

void ReportViewer::generate()
{
    if (!m_report)
        throw std::logic_error("ReportViewer: no report to generate");
    norva::ui::WaitCursor wait;
    auto document = std::make_unique<Document>(*m_report);
    try {
        generateTo(*document, 0);
    } catch (...) {
        setStatus(pageStatus());
        throw;
    }
    m_document = std::move(document);
    ++m_documentSerial;
    m_pageIndex = -1;
    m_highlights.clear();
    m_currentHighlight = -1;
    showPage(0);
}

bool ReportViewer::generateTo(Document &document, int index)
{
    // Many pages to make (the last page of a long report): a bar with "Cancelar" after half a
    // second; cancelling ends the command where it is, the page on display staying.
    norva::ui::Progress progress(QStringLiteral("Gerando as páginas do relatório..."), 0, this);
    while (document.generatedPageCount() <= index && !document.isComplete()) {
        const int next = document.generatedPageCount();
        setStatus(QStringLiteral("Gerando a página %1...").arg(next + 1));
        if (!document.hasPage(next))
            break;
        progress.step(next + 1);
    }
    return index < document.generatedPageCount();
}

void ReportViewer::firstPage()
{
    gotoPage(1);
}

void ReportViewer::priorPage()
{
    gotoPage(m_pageIndex);
}

void ReportViewer::nextPage()
{
    gotoPage(m_pageIndex < LastPossiblePage - 1 ? m_pageIndex + 2 : LastPossiblePage);
}

void ReportViewer::lastPage()
{
    gotoPage(LastPossiblePage);
}

void ReportViewer::gotoPage(int page)
{
    if (!m_document)
        return;
    norva::ui::WaitCursor wait;
    int index = std::max(page, 1) - 1;
    try {
        if (!generateTo(*m_document, index))
            index = m_document->generatedPageCount() - 1;
    } catch (...) {
        setStatus(pageStatus());
        throw;
    }
    showPage(index);
}

void ReportViewer::showPage(int index)
{
    const bool other = index != m_pageIndex;
    if (other) {
        m_highlights.clear();
        m_currentHighlight = -1;
    }
    m_pageIndex = index;
    layoutScrollBars();
    if (other)
        verticalScrollBar()->setValue(0);
    viewport()->update();
    setStatus(pageStatus());
    if (m_countsInBackground && m_document && !m_document->isComplete())
        m_countTimer.start();
    emit pageChanged();
}

void ReportViewer::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

QString ReportViewer::pageStatus() const
{
    if (!m_document || m_pageIndex < 0)
        return QString();
    if (m_document->isComplete())
        return QStringLiteral("Página %1 de %2")
                .arg(m_pageIndex + 1)
                .arg(m_document->generatedPageCount());
    if (m_countsInBackground)
        return QStringLiteral("Página %1 de ?").arg(m_pageIndex + 1);
    return QStringLiteral("Página %1").arg(m_pageIndex + 1);
}

void ReportViewer::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        // One step per notch (120 eighths of a degree), a touchpad's small deltas gathered.
        m_zoomWheel += delta;
        const int steps = m_zoomWheel / QWheelEvent::DefaultDeltasPerStep;
        m_zoomWheel -= steps * QWheelEvent::DefaultDeltasPerStep;
        if (steps != 0)
            emit zoomStepRequested(steps);
        event->accept();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    if (m_document && m_pageIndex >= 0 && delta != 0) {
        // A page that fails to generate is told by the dispatch, as a click's failure is; the
        // page on display stays.
        if (delta < 0 && bar->value() >= bar->maximum()) {
            // Past the page's end: on to the top of the next page, when there is one.
            norva::ui::dispatch([this] { gotoPage(m_pageIndex + 2); });
            event->accept();
            return;
        }
        if (delta > 0 && bar->value() <= bar->minimum() && m_pageIndex > 0) {
            // Above the page's top: on to the foot of the previous page.
            norva::ui::dispatch([this] {
                gotoPage(m_pageIndex);
                verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            });
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    layoutScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percentage)
{
    m_zoomPercentage = std::max(percentage, 1);
    setZoomSetting(ZoomSetting::Percentage);
}

QSizeF ReportViewer::paperSize() const
{
    if (m_document && m_pageIndex >= 0) {
        // Made already: asking for it generates nothing.
        const Page &page = m_document->page(m_pageIndex);
        return QSizeF(page.width(), page.height());
    }
    if (m_report)
        return QSizeF(m_report->pageSetup().paperWidth, m_report->pageSetup().paperHeight);
    const PageSetup a4;
    return QSizeF(a4.paperWidth, a4.paperHeight);
}

double ReportViewer::scale() const
{
    const QSizeF paper = paperSize();
    const QSize view = viewport()->size();
    const double fitWidth = (view.width() - 2 * PageGap) / paper.width();
    const double fitHeight = (view.height() - 2 * PageGap) / paper.height();
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth:
        return std::max(MinScale, fitWidth);
    case ZoomSetting::WholePage:
        return std::max(MinScale, std::min(fitWidth, fitHeight));
    case ZoomSetting::Percentage:
        break;
    }
    return logicalDpiX() / MmPerInch * m_zoomPercentage / 100.0;
}

QSize ReportViewer::pagePixels() const
{
    // Rounded down, so that a page fitted to the visible area never needs a scroll bar.
    const QSizeF paper = paperSize();
    const double s = scale();
    return QSize(std::max(1, static_cast<int>(std::floor(paper.width() * s + 1e-9))),
                 std::max(1, static_cast<int>(std::floor(paper.height() * s + 1e-9))));
}

void ReportViewer::layoutScrollBars()
{
    const QSize view = viewport()->size();
    const QSize content =
            m_pageIndex < 0 ? QSize(0, 0) : pagePixels() + QSize(2 * PageGap, 2 * PageGap);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setPageStep(std::max(1, view.width()));
    horizontal->setRange(0, std::max(0, content.width() - view.width()));
    QScrollBar *vertical = verticalScrollBar();
    vertical->setPageStep(std::max(1, view.height()));
    vertical->setRange(0, std::max(0, content.height() - view.height()));
}

int ReportViewer::pageEnd() const
{
    // A scroll box's range is the height of its contents, and Qt's maximum is that range less
    // the visible height (the page step).
    return verticalScrollBar()->maximum();
}

QRect ReportViewer::pageRect() const
{
    if (m_pageIndex < 0)
        return QRect();
    const QSize page = pagePixels();
    const QSize view = viewport()->size();
    const auto place = [](int pageExtent, int viewExtent, int scrolled) {
        if (pageExtent + 2 * PageGap <= viewExtent)
            return (viewExtent - pageExtent) / 2;
        return PageGap - scrolled;
    };
    return QRect(QPoint(place(page.width(), view.width(), horizontalScrollBar()->value()),
                        place(page.height(), view.height(), verticalScrollBar()->value())),
                 page);
}

const QPixmap &ReportViewer::pagePixmap()
{
    const QSize size = pagePixels();
    const qreal ratio = devicePixelRatioF();
    if (!m_pixmap.isNull() && m_pixmapSerial == m_documentSerial && m_pixmapPage == m_pageIndex
        && m_pixmapSize == size && m_pixmapRatio == ratio)
        return m_pixmap;
    m_pixmap = QPixmap(size * ratio);
    m_pixmap.setDevicePixelRatio(ratio);
    m_pixmap.fill(palette().color(QPalette::Base));
    QPainter painter(&m_pixmap);
    paintPage(painter, m_document->page(m_pageIndex), scale());
    painter.end();
    m_pixmapSerial = m_documentSerial;
    m_pixmapPage = m_pageIndex;
    m_pixmapSize = size;
    m_pixmapRatio = ratio;
    return m_pixmap;
}

void ReportViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!m_document || m_pageIndex < 0)
        return;
    const QRect page = pageRect();
    painter.drawPixmap(page.topLeft(), pagePixmap());
    const double s = scale();
    for (std::size_t i = 0; i < m_highlights.size(); ++i) {
        const QRectF &box = m_highlights[i];
        const QRectF pixels(page.left() + box.left() * s, page.top() + box.top() * s,
                            box.width() * s, box.height() * s);
        const bool current = int(i) == m_currentHighlight;
        // Translucent, so the text stays legible under it.
        painter.fillRect(pixels, current ? QColor(255, 140, 0, 150) : QColor(255, 230, 0, 110));
    }
}

void ReportViewer::setHighlights(std::vector<QRectF> boxes, int current)
{
    m_highlights = std::move(boxes);
    m_currentHighlight = current;
    viewport()->update();
}

void ReportViewer::ensureVisible(const QRectF &box)
{
    if (m_pageIndex < 0)
        return;
    const double s = scale();
    // Positions in the scrolled contents: the page starts PageGap pixels in.
    const auto bring = [](QScrollBar *bar, double from, double to, int visible) {
        const int start = int(std::floor(from)) + PageGap;
        const int end = int(std::ceil(to)) + PageGap;
        if (start < bar->value())
            bar->setValue(std::max(0, start - visible / 4));
        else if (end > bar->value() + visible)
            bar->setValue(std::min(bar->maximum(), end - visible + visible / 4));
    };
    bring(verticalScrollBar(), box.top() * s, box.bottom() * s, viewport()->height());
    bring(horizontalScrollBar(), box.left() * s, box.right() * s, viewport()->width());
}

void ReportViewer::resizeEvent(QResizeEvent *)
{
    layoutScrollBars();
    viewport()->update();
}

void ReportViewer::scrollContentsBy(int, int)
{
    // The page is placed from the scroll positions at each paint (it may be centred, which
    // a plain scroll of the pixels would not keep).
    viewport()->update();
}

void ReportViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_pixmap = QPixmap();
    QAbstractScrollArea::changeEvent(event);
}

bool ReportViewer::print()
{
    if (!m_report)
        throw std::logic_error("ReportViewer: no report to print");
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Report"));
    printer.setDuplex(QPrinter::DuplexNone);
    if (!norva::ui::Dialogs::instance().printDialog(printer, true))
        return false;

    PageRange range;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        range.first = printer.fromPage();
        range.last = std::max(printer.toPage(), printer.fromPage());
    } else if (printer.printRange() == QPrinter::CurrentPage && m_pageIndex >= 0) {
        range.first = range.last = m_pageIndex + 1;
    }

    norva::ui::WaitCursor wait;
    Document printed(*m_report);
    try {
        generateTo(printed, range.last > 0 ? range.last - 1 : LastPossiblePage - 1);
        setStatus(QStringLiteral("Imprimindo..."));
        reporting::print(printed, printer, range);
    } catch (...) {
        setStatus(pageStatus());
        throw;
    }
    setStatus(pageStatus());
    return true;
}

} // namespace norva::reporting

#include "printing/PreviewSidePanel.h"

#include "platform/reporting/Document.h"
#include "platform/reporting/PagePainter.h"
#include "platform/reporting/viewer/ReportViewer.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Progress.h"

#include <QListWidget>
#include <QPixmap>

namespace norva::printing {

using norva::reporting::ReportViewer;

namespace {

// Item data: the 0-based page and the top (mm) to show.
constexpr int PageRole = Qt::UserRole;
constexpr int TopRole = Qt::UserRole + 1;
// Thumbnails at this resolution: an A4 page is about 100 by 140 pixels.
constexpr double ThumbnailDpi = 12.0;

} // namespace

PreviewSidePanel::PreviewSidePanel(ReportViewer *viewer, QWidget *parent)
    : QTabWidget(parent), m_viewer(viewer)
{
    setObjectName(QStringLiteral("SidePanel"));
    Outline = new QListWidget(this);
    Outline->setObjectName(QStringLiteral("Outline"));
    Thumbnails = new QListWidget(this);
    Thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    Thumbnails->setViewMode(QListView::IconMode);
    Thumbnails->setFlow(QListView::TopToBottom);
    Thumbnails->setWrapping(false);
    Thumbnails->setIconSize(QSize(100, 142));
    Thumbnails->setMovement(QListView::Static);
    addTab(Outline, QStringLiteral("Índice"));
    addTab(Thumbnails, QStringLiteral("Miniaturas"));
    setFixedWidth(170);
    hide();

    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { norva::ui::dispatch([this] { listNextPage(); }); });
    for (QListWidget *list : { Outline, Thumbnails })
        connect(list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem *item) { norva::ui::dispatch([this, item] { go(item); }); });
    // A new generation (the report made again) starts the lists again.
    connect(viewer, &ReportViewer::pageChanged, this, [this] { restartIfNewDocument(); });
}

void PreviewSidePanel::showEvent(QShowEvent *event)
{
    QTabWidget::showEvent(event);
    restartIfNewDocument();
    if (m_viewer->document() && !m_viewer->document()->isComplete())
        m_timer.start();
    else if (m_viewer->document() && m_listed < m_viewer->document()->generatedPageCount())
        m_timer.start();
}

void PreviewSidePanel::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QTabWidget::hideEvent(event);
}

void PreviewSidePanel::restartIfNewDocument()
{
    if (m_viewer->document() == m_document)
        return;
    m_document = m_viewer->document();
    m_listed = 0;
    Outline->clear();
    Thumbnails->clear();
    if (isVisible() && m_document)
        m_timer.start();
}

void PreviewSidePanel::listNextPage()
{
    // Long work under way lets the event loop run: its pages come first.
    if (norva::ui::Progress::busy())
        return;
    norva::reporting::Document *document = m_viewer->document();
    restartIfNewDocument();
    // A page that fails to generate ends the filling; the failure is told by the dispatch.
    if (!document || !document->hasPage(m_listed)) {
        m_timer.stop();
        return;
    }
    const norva::reporting::Page &page = document->page(m_listed);
    for (const norva::reporting::OutlineEntry &entry : page.outline()) {
        auto *item = new QListWidgetItem(entry.title, Outline);
        item->setData(PageRole, m_listed);
        item->setData(TopRole, entry.top);
        item->setToolTip(QStringLiteral("Página %1").arg(m_listed + 1));
    }
    auto *thumbnail = new QListWidgetItem(
            QIcon(QPixmap::fromImage(norva::reporting::renderPage(page, ThumbnailDpi))),
            QString::number(m_listed + 1), Thumbnails);
    thumbnail->setData(PageRole, m_listed);
    thumbnail->setData(TopRole, 0.0);
    ++m_listed;
}

void PreviewSidePanel::go(QListWidgetItem *item)
{
    const int page = item->data(PageRole).toInt();
    const double top = item->data(TopRole).toDouble();
    m_viewer->gotoPage(page + 1);
    // The entry's first band at the top of the view.
    m_viewer->ensureVisible(QRectF(0.0, top, 1.0, 1.0));
}

} // namespace norva::printing

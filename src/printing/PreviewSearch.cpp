/*
 * Searches the viewer's report for the text of the search field, one page per timer tick.
 * restart() takes the field's text, clears the previous results and starts a zero-interval timer;
 * each tick runs scanNextPage() through the dispatch, which appends the match boxes of one more
 * page until the document has no further page. next() and previous() move among the matches found
 * so far; a move that needs a match not found yet is kept in m_wanted and carried out by a later
 * tick. refreshHighlights() hands the viewer the boxes of the page on display, and setCountText()
 * keeps the label and countText() in step.
 */
#include "printing/PreviewSearch.h"

#include "platform/reporting/Document.h"
#include "platform/reporting/TextSearch.h"
#include "platform/reporting/viewer/ReportViewer.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Progress.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace norva::printing {

using norva::reporting::ReportViewer;

PreviewSearch::PreviewSearch(ReportViewer *viewer, QWidget *parent)
    : QFrame(parent), m_viewer(viewer)
{
    setObjectName(QStringLiteral("SearchBar"));
    setFrameShape(QFrame::StyledPanel);
    Label = new QLabel(QStringLiteral("Localizar:"), this);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("SearchText"));
    Edit->setClearButtonEnabled(true);
    Edit->setFixedWidth(260);
    Count = new QLabel(this);
    Count->setObjectName(QStringLiteral("SearchCount"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(Label);
    layout->addWidget(Edit);
    layout->addWidget(Count, 1);
    hide();

    // One page per turn of the event loop: the window keeps answering.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { norva::ui::dispatch([this] { scanNextPage(); }); });
    connect(Edit, &QLineEdit::textChanged, this,
            [this] { norva::ui::dispatch([this] { restart(); }); });
    connect(viewer, &ReportViewer::pageChanged, this, [this] { refreshHighlights(); });
    Edit->installEventFilter(this);
}

// Accepting the ShortcutOverride for Esc makes Qt deliver it to the field as an ordinary key press
// instead of triggering the window's Esc action, which would close the preview.
bool PreviewSearch::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in the search field is the field's (it closes the search): the window's Esc shortcut
    // must not take it first.
    if (watched == Edit && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void PreviewSearch::open()
{
    show();
    Edit->setFocus(Qt::ShortcutFocusReason);
    Edit->selectAll();
    // A text typed while the viewer had no document leaves the search stopped with nothing
    // scanned; opening the bar again then starts it. After close() the text is cleared, so this
    // does not run.
    if (!m_needle.isEmpty() && !isSearching() && m_matches.empty() && m_scanned == 0)
        restart();
}

void PreviewSearch::close()
{
    m_timer.stop();
    m_needle.clear();
    m_matches.clear();
    m_current = -1;
    m_scanned = 0;
    m_wanted = 0;
    // An empty list with index -1 removes every highlight and marks none as current.
    m_viewer->setHighlights({}, -1);
    hide();
    setCountText();
}

void PreviewSearch::restart()
{
    m_needle = Edit->text();
    m_matches.clear();
    m_current = -1;
    m_scanned = 0;
    m_wanted = 0;
    m_viewer->setHighlights({}, -1);
    // With text but no document the count reads "0 de 0 ocorrências", since m_current + 1 is 0.
    if (m_needle.isEmpty() || !m_viewer->document())
        m_timer.stop();
    else
        m_timer.start();
    setCountText();
}

void PreviewSearch::scanNextPage()
{
    // Long work under way lets the event loop run: its pages come first.
    if (norva::ui::Progress::busy())
        return;
    norva::reporting::Document *document = m_viewer->document();
    if (!document || m_needle.isEmpty()) {
        m_timer.stop();
        setCountText();
        return;
    }
    // A failing page ends the search; the failure is told as the viewer's own are.
    struct StopOnFailure
    {
        QTimer &timer;
        bool done = false;
        ~StopOnFailure()
        {
            if (!done)
                timer.stop();
        }
    } guard{ m_timer };
    if (!document->hasPage(m_scanned)) {
        guard.done = true;
        m_timer.stop();
    } else {
        const std::vector<QRectF> boxes =
                norva::reporting::findMatches(document->page(m_scanned), m_needle);
        for (const QRectF &box : boxes)
            m_matches.push_back({ m_scanned, box });
        // m_scanned is 0-based and absolutePageNo() 1-based: matches on the page on display are
        // highlighted as soon as that page is searched.
        if (m_scanned == m_viewer->absolutePageNo() - 1)
            refreshHighlights();
        ++m_scanned;
        guard.done = true;
    }
    // A move asked for before its match existed.
    if (m_wanted > 0 && m_current + 1 < matchCount()) {
        m_wanted = 0;
        showMatch(m_current + 1);
    } else if (m_wanted != 0 && !isSearching()) {
        const int wanted = m_wanted;
        m_wanted = 0;
        if (wanted > 0)
            next();
        else
            previous();
    }
    setCountText();
}

void PreviewSearch::next()
{
    if (m_needle.isEmpty())
        return;
    // Wraps only after the search ends: with 3 matches and index 2 current, next() shows index 0,
    // or waits while pages remain.
    if (m_current + 1 < matchCount()) {
        showMatch(m_current + 1);
    } else if (isSearching()) {
        m_wanted = 1;
    } else if (!m_matches.empty()) {
        showMatch(0);
    }
}

void PreviewSearch::previous()
{
    if (m_needle.isEmpty())
        return;
    // Covers both -1 (no match chosen yet) and 0: either goes to the last match once the search
    // has ended.
    if (m_current > 0) {
        showMatch(m_current - 1);
    } else if (isSearching()) {
        // The last match is known only once every page is searched.
        m_wanted = -1;
    } else if (!m_matches.empty()) {
        showMatch(matchCount() - 1);
    }
}

void PreviewSearch::showMatch(int match)
{
    m_current = match;
    // Callers pass an index below matchCount().
    const Match &m = m_matches[std::size_t(match)];
    if (m_viewer->absolutePageNo() != m.page + 1)
        m_viewer->gotoPage(m.page + 1);
    refreshHighlights();
    m_viewer->ensureVisible(m.box);
    setCountText();
}

void PreviewSearch::refreshHighlights()
{
    const int page = m_viewer->absolutePageNo() - 1;
    std::vector<QRectF> boxes;
    int current = -1;
    // current is the position among this page's boxes, not the global index: if matches 3 and 4
    // are on the page and m_current is 4, current becomes 1.
    for (int i = 0; i < matchCount(); ++i) {
        if (m_matches[std::size_t(i)].page != page)
            continue;
        if (i == m_current)
            current = int(boxes.size());
        boxes.push_back(m_matches[std::size_t(i)].box);
    }
    m_viewer->setHighlights(std::move(boxes), current);
}

QString PreviewSearch::countText() const
{
    return m_count;
}

void PreviewSearch::setCountText()
{
    QString text;
    if (!m_needle.isEmpty()) {
        // Before a match is chosen this reads "0 de 12 ocorrências"; the count grows while pages
        // are scanned.
        text = QStringLiteral("%1 de %2 ocorrências").arg(m_current + 1).arg(matchCount());
        if (isSearching())
            text += QStringLiteral(" (procurando...)");
    }
    Count->setText(text);
    // countChanged is emitted only when the text really changes, so listeners react only to real
    // changes.
    if (text != m_count) {
        m_count = text;
        emit countChanged();
    }
}

} // namespace norva::printing

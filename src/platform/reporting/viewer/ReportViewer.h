// The report viewer: a scroll box that shows one page of a generated report at a time, at a
// zoom chosen by setting (whole page, page width) or by percentage, with page commands, a
// status text and printing.
//
// The viewer draws the pages of a Document with paintPage; it asks the Document for a page
// only when that page is to be shown, so pages are generated as the user reaches them. The
// only pixels it keeps are those of the page on display at the current zoom.
//
// The page is drawn in the window colour (QPalette::Base, the colour of edit boxes and lists)
// on an area in the button-shadow colour (QPalette::Dark), with PageGap pixels of that area
// on each side of the page. When the area is larger than the page with its gaps, the page is
// centred in it.
//
// Every operation that generates pages throws what the generation throws (a before-print
// handler's failure, a ReportError); the viewer then stays on the page it showed before, and
// the status goes back to describing that page.
#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace norva::reporting {

class Document;
class Report;

class ReportViewer : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ZoomSetting {
        Percentage, // zoomPercentage() of the page's real size on the screen
        WholePage, // the whole page in the visible area
        PageWidth // the page's width across the visible area
    };

    // Empty space around the page, in pixels, on each side.
    static constexpr int PageGap = 30;
    // Line increment of both scroll bars, in pixels.
    static constexpr int LineStep = 16;

    // No report, zoom setting PageWidth with the percentage 100 stored but not in force.
    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // The report shown; not owned, and it must outlive its use here. Assigning one drops the
    // document generated from the previous one: nothing is shown until generate().
    Report *report() const { return m_report; }
    void setReport(Report *report);

    // Generates the report to the screen: a new Document (the report's before-print handler
    // runs again), from which page 1 is made and shown. Throws std::logic_error without a
    // report.
    void generate();
    // The document on display; null before generate().
    Document *document() const { return m_document.get(); }

    // Page commands, 1-based. A number before the first page shows the first page; one after
    // the last page shows the last page. Each command ends with pageChanged(), even when the
    // page on display stays the same, so that a page box always shows the page on display.
    // Without a document they do nothing.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int page);
    // The 1-based number of the page on display; 0 when none is.
    int absolutePageNo() const { return m_pageIndex + 1; }

    // Tells what the viewer does: which page is being generated, or which page is shown and,
    // once the report is complete, of how many. Empty before the first generation.
    const QString &status() const { return m_status; }

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    // The percentage of ZoomSetting::Percentage. Setting it also selects that setting.
    // Percentages below 1 are taken as 1.
    int zoomPercentage() const { return m_zoomPercentage; }
    void setZoomPercentage(int percentage);
    // The zoom in force, in screen pixels per millimetre of paper.
    double scale() const;

    // The vertical scroll position at which the bottom of the page and its gap are in view:
    // the scroll range less the visible height. 0 when the whole page fits.
    int pageEnd() const;
    // Where the page on display lies in the viewport, in pixels; empty when none is shown.
    QRect pageRect() const;

    // Once a page is shown, the pages left are made one per turn of the event loop (laid out,
    // not drawn), so that the status tells the page count as soon as it is known: "Página X de
    // ?" until then, "Página X de N" after. A page that fails is left for the command that
    // reaches it to tell. Off by default ("Página X" until the last page is made).
    void setCountsPagesInBackground(bool counts);
    bool countsPagesInBackground() const { return m_countsInBackground; }

    // Boxes in millimetres on the page on display to mark (the matches of a search), the one
    // at index `current` more strongly (-1: none). Showing another page or generating again
    // clears them.
    void setHighlights(std::vector<QRectF> boxes, int current);
    const std::vector<QRectF> &highlights() const { return m_highlights; }
    int currentHighlight() const { return m_currentHighlight; }
    // Scrolls so that the box (millimetres, on the page on display) is in view.
    void ensureVisible(const QRectF &box);

    // Prints the report: the platform's print dialog (Dialogs::printDialog, page range
    // enabled), then a new generation of the report to the chosen printer, pages of the chosen
    // range only (job name "Report"). The page on display does not change. Returns false when
    // the dialog was cancelled. Throws std::logic_error without a report, and what the
    // generation or the printer throws.
    bool print();

signals:
    // The page on display, or the answer of a page command (see above).
    void pageChanged();
    // status() has a new text. While pages are generated it is sent for each page.
    void statusChanged();
    // Ctrl+wheel: the user asks for `steps` zoom steps in (positive) or out (negative). The
    // viewer's owner knows its zoom choices and applies the step.
    void zoomStepRequested(int steps);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    // The wheel scrolls on from one page into the next (or the previous) without stopping at
    // the page's end; with Ctrl it asks for zoom steps.
    void wheelEvent(QWheelEvent *event) override;

private:
    // Makes pages of document one by one, telling each in the status, until page `index`
    // (0-based) exists or the report ends. Returns whether page `index` exists.
    bool generateTo(Document &document, int index);
    // Shows page `index` (0-based, made already), scrolling to its top when it is another one.
    void showPage(int index);
    void setStatus(const QString &status);
    // The status that describes the page on display.
    QString pageStatus() const;
    // Paper size in mm of the page on display, else of the report's page set-up.
    QSizeF paperSize() const;
    // Page size in pixels at the zoom in force.
    QSize pagePixels() const;
    // Scroll ranges for the page at the zoom in force in the viewport's present size.
    void layoutScrollBars();
    // One turn of the background count: the next page made.
    void countNextPage();
    const QPixmap &pagePixmap();

    Report *m_report = nullptr;
    std::unique_ptr<Document> m_document;
    quint64 m_documentSerial = 0; // changes with every document, so a new one is never mistaken
    int m_pageIndex = -1;
    QString m_status;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    int m_zoomWheel = 0; // Ctrl+wheel turned short of a whole step
    std::vector<QRectF> m_highlights;
    bool m_countsInBackground = false;
    QTimer m_countTimer;
    int m_currentHighlight = -1;

    // The page on display at the zoom in force; rebuilt when either changes.
    QPixmap m_pixmap;
    quint64 m_pixmapSerial = 0;
    int m_pixmapPage = -1;
    QSize m_pixmapSize;
    qreal m_pixmapRatio = 0.0;
};

} // namespace norva::reporting

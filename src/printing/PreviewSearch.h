// The preview's search: a bar under the toolbar (Ctrl+F) whose text is looked for in the pages
// of the report. Pages not made yet are made one at a time from the event loop, so the window
// answers while a long report is searched. Every match on the page shown is highlighted, the
// current one more strongly; Enter and F3 go to the next match, Shift+F3 to the previous one,
// across pages. The count reads "n de m ocorrências" (with "procurando..." while pages are
// still being searched).
#pragma once

#include <QFrame>
#include <QRectF>
#include <QString>
#include <QTimer>

#include <vector>

class QLabel;
class QLineEdit;

namespace norva::reporting {
class ReportViewer;
}

namespace norva::printing {

class PreviewSearch : public QFrame
{
    Q_OBJECT

public:
    PreviewSearch(norva::reporting::ReportViewer *viewer, QWidget *parent);

    QLabel *Label = nullptr; // "Localizar:"
    QLineEdit *Edit = nullptr;
    QLabel *Count = nullptr; // what countText() says

    // Shows the bar with its text selected and the focus in it.
    void open();
    // Hides the bar and its highlights; the search is forgotten.
    void close();
    // The next or previous match, wrapping at the ends once every page is searched; a match
    // not found yet is shown as soon as it is.
    void next();
    void previous();

    bool isSearching() const { return m_timer.isActive(); }
    int matchCount() const { return int(m_matches.size()); }
    // 0-based; -1 before the first is chosen.
    int currentMatch() const { return m_current; }
    // "n de m ocorrências", "procurando..." added while pages remain; empty without a text.
    QString countText() const;

Q_SIGNALS:
    // countText() changed.
    void countChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Match
    {
        int page; // 0-based
        QRectF box; // millimetres on that page
    };

    void restart();
    void scanNextPage();
    void showMatch(int match);
    // The highlights of the page on display.
    void refreshHighlights();
    void setCountText();

    norva::reporting::ReportViewer *m_viewer;
    QString m_needle;
    std::vector<Match> m_matches;
    int m_current = -1;
    int m_scanned = 0; // pages searched, from the first
    int m_wanted = 0; // +1 or -1: a move asked for before its match was found
    QTimer m_timer;
    QString m_count;
};

} // namespace norva::printing

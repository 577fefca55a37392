// The preview's side panel, hidden until its toolbar button shows it: the report's outline
// ("Índice": the delivery dates, each going to its page) and small pictures of the pages
// ("Miniaturas", each going to its page). While it is shown, the pages not made yet are made
// one per turn of the event loop, so both lists fill without holding the window.
#pragma once

#include <QTabWidget>
#include <QTimer>

class QListWidget;
class QListWidgetItem;

namespace norva::reporting {
class ReportViewer;
}

namespace norva::printing {

class PreviewSidePanel : public QTabWidget
{
    Q_OBJECT

public:
    PreviewSidePanel(norva::reporting::ReportViewer *viewer, QWidget *parent);

    QListWidget *Outline = nullptr; // "Índice"
    QListWidget *Thumbnails = nullptr; // "Miniaturas"

    // Pages whose entries and pictures are in the lists.
    int pagesListed() const { return m_listed; }
    bool isFilling() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Lists the next page, making it when needed; stops at the end of the report.
    void listNextPage();
    void restartIfNewDocument();
    void go(QListWidgetItem *item);

    norva::reporting::ReportViewer *m_viewer;
    QTimer m_timer;
    int m_listed = 0;
    const void *m_document = nullptr; // the document listed
};

} // namespace norva::printing

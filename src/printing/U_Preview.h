// U_Preview: the preview window F_Preview, in which a generated report is shown page by page.
// The report parameter form creates one per request, hands it the report through Execute and
// releases it when Execute returns (also when Execute fails).
//
// The window is a toolbar (close, print, the paging box with the page number field NumEdit1,
// the zoom list), the report viewer ppViewer1 and a status line. The report is generated the
// first time NumEdit1 gets the focus in a showing; as NumEdit1 is first in the tab order, that
// is as the window opens. Every handler runs through the platform's dispatch: a failure while
// the report is generated or printed goes to the application's exception handling and the
// window stays open and usable.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/Form.h"

#include <QElapsedTimer>

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace norva::controls {
class TNumEdit;
}

namespace norva::reporting {
class Report;
class ReportViewer;
} // namespace norva::reporting

namespace norva::printing {

class PreviewSearch;
class PreviewSidePanel;

class TF_Preview : public norva::ui::Form
{
    Q_OBJECT

public:
    // Caption "Visualização"; 979 × 692 pixels when not maximised, centred; opens maximised.
    explicit TF_Preview(QWidget *owner = nullptr);
    ~TF_Preview() override;

    // Assigns report (not owned; it must outlive the window's use of it) to the viewer and
    // shows the window modally; returns when the window is closed. A failure that ends the
    // modal loop itself (see Form::exec) reaches the caller.
    void Execute(norva::reporting::Report &report);

    // True once the report has been generated into the viewer during the current showing.
    bool Executed = false;

    // A kind of file "Salvar como..." writes: as the save dialog offers it ("PDF (*.pdf)"),
    // the file name's suffix, and how to write it to a path (whole or not at all; a failure
    // throws with the user's message). The preview offers PDF of its report; the window that
    // opens it may add others (the report's data as a spreadsheet).
    struct SaveFormat
    {
        QString filter;
        QString suffix;
        std::function<void(const QString &path)> write;
    };
    void addSaveFormat(SaveFormat format);
    int saveFormatCount() const { return int(m_saveFormats.size()); }

    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Salvar = nullptr; // "Salvar como...": PDF and what the opener adds
    QAction *ToolButton7 = nullptr; // the divider after B_Imprime
    QFrame *Panel2 = nullptr; // paging box
    QLabel *Label2 = nullptr;
    QToolButton *SpeedButton3 = nullptr; // first page
    QToolButton *SpeedButton4 = nullptr; // previous page
    norva::controls::TNumEdit *NumEdit1 = nullptr;
    QToolButton *SpeedButton5 = nullptr; // next page
    QToolButton *SpeedButton6 = nullptr; // last page
    QFrame *Panel3 = nullptr; // zoom box
    QLabel *Label3 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    norva::reporting::ReportViewer *ppViewer1 = nullptr;
    // The search bar under the toolbar, hidden until Ctrl+F.
    PreviewSearch *SearchBar = nullptr;
    // The outline and the page pictures beside the page, shown by B_Indice.
    QToolButton *B_Indice = nullptr;
    PreviewSidePanel *SidePanel = nullptr;
    QFrame *Panel1 = nullptr; // status line
    QLabel *L_Status = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *N3 = nullptr;
    QAction *Sair1 = nullptr;

    // Event handlers. The window connects each to its event through the dispatch; called
    // directly they run outside it and their failures reach the caller.
    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    // The viewer's share of a key pressed in NumEdit1; the field still receives the key.
    void NumEdit1KeyDown(QKeyEvent *event);
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void AdrockComboBox1Change();
    // Ctrl+wheel over the page: `steps` entries of the zoom list's percentages in or out from
    // the zoom in force, the list showing the entry chosen.
    void zoomSteps(int steps);
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void B_ImprimeClick();
    // Asks where and as what (Dialogs::saveFileDialog) and writes the file.
    void B_SalvarClick();
    // The report, made again, as a PDF file at path; a bar with "Cancelar" after half a second.
    void savePdf(const QString &path);
    void B_SairClick();
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The keys of PopupMenu1 act wherever the focus is, before the control sees them, even in
    // a control that would take them for itself (Ctrl+Z in the page number field).
    bool keyPressPreview(QKeyEvent *event) override;

private:
    // Ctrl+F opens the search bar; F3 and Shift+F3 go to the next and previous match; in the
    // search field Enter goes to the next match and Esc closes the bar. True when taken.
    bool searchKey(QKeyEvent *event);
    // Since the status line was last painted while pages were being made.
    QElapsedTimer m_statusPainted;
    std::vector<SaveFormat> m_saveFormats;
};

} // namespace norva::printing

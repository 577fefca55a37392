// TF_Single_Form5: the base of the module's list windows. On top of TF_Global_Form5's look it
// adds B_Sair (closes the window), PopupMenu3 whose only item Sair1 has the shortcut Escape
// (anywhere in the window it clicks B_Sair), and the Enter rules of FormKeyPress:
//  - in a TDBGrid (the standard data-aware grid, columns bound to fields) Enter moves the
//    current column one to the right, back to the first after the last, and the grid gets the
//    key as well;
//  - in a multi-line text field (QPlainTextEdit, QTextEdit) Enter is left to the field;
//  - anywhere else (plain item views such as the review's grid included) Enter is swallowed and
//    the focus moves on as with Tab.
#pragma once

#include "controls/C_Global_Form5.h"

#include <QTableView>

class QAction;
class QMenu;
class QToolButton;

namespace norva::controls {

// The platform's standard data-aware grid: a table view whose columns are bound to the fields
// of a result. Only the kind matters to FormKeyPress.
class TDBGrid : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
};

class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT

public:
    // Builds the window; FormCreate runs when runFormCreate() is called by whoever creates it,
    // once the most derived window is complete (a constructor cannot reach a derived override).
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    // Processes every window message already waiting (pending repaints included).
    virtual void FormCreate();
    // key is the typed character; the handler may set it to 0 to swallow it.
    virtual void FormKeyPress(QChar &key);
    // Ends a modal showing with the cancel result, or closes a window shown without waiting.
    virtual void B_SairClick();
    // Clicks B_Sair, so that whatever handler it has at that moment runs.
    void Sair1Click();

    // Runs FormCreate through the dispatch: a failure inside it goes to the application-wide
    // exception handler and the window stays created.
    void runFormCreate();

protected:
    bool keyPressPreview(QKeyEvent *event) override;
};

} // namespace norva::controls

// The parts the lookup dialogs share, as two base classes.
//
// LookupDialog: a modal window titled "Pesquisa " with key preview, its statement Query on the
// module's connection, the tool bar ToolBar1 with B_OK and B_Cancela, the search panel Panel1
// under it, PopupMenu1 (Pesquisar1 on F3, OK1 on Return, Cancela1 on Escape), PopupMenu2 with
// one Return item that searches from the panel, and the keys of these menus. Every lookup
// dialog derives from it.
//
// WordSearchDialog: adds the search panel's controls of the dialogs that search one chosen
// column with one chosen operator: the column list ComboBox1, the operator list ComboBox2, the
// search box Word_Search, the case choice and PopupMenu2's item Localizar1.
#pragma once

#include "platform/db/Query.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace norva::lookup {

class LookupDialog : public norva::ui::Form
{
    Q_OBJECT

public:
    ~LookupDialog() override;

    // The dialog's statement and its open result while the dialog is shown.
    norva::db::Query Query;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QWidget *Panel1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;

    void B_OKClick();
    void B_CancelaClick();

protected:
    // The window named name, width by height pixels, with the tool bar and its two buttons
    // (clicks wired to B_OKClick and B_CancelaClick) at the top of frame().
    LookupDialog(QWidget *parent, const QString &name, int width, int height);

    // The window's column of parts, without margins or spacing.
    QVBoxLayout *frame() const { return m_frame; }
    // The button "&Localizar" (hint "Localiza um registro") after B_Cancela; disabled.
    QToolButton *addLocalizaButton();
    // Panel1, a framed panel appended to frame(); its grid has margins of 6 and 4 pixels.
    QGridLayout *addSearchPanel();
    // Builds PopupMenu1, its first item Pesquisar1 captioned searchCaption, and PopupMenu2 with
    // one item named findName and captioned findCaption, which is returned. The shortcuts are
    // shown in the menus; the keys themselves are read by menuKeys. OK1 and Cancela1 are wired
    // to B_OKClick and B_CancelaClick.
    QAction *addMenus(const QString &searchCaption, const QString &findName,
                      const QString &findCaption);
    // Pops menu up where the context menu of widget is asked for.
    void popUpOn(QWidget *widget, QMenu *menu);
    // The menus' keys, without modifiers (the keypad's aside): F3 triggers Pesquisar1 when
    // enabled, Escape Cancela1, Enter find when inSearch and OK1 otherwise. True when the key
    // is taken (F3 always).
    bool menuKeys(const QKeyEvent *event, QAction *find, bool inSearch);

private:
    QVBoxLayout *m_frame = nullptr;
};

class WordSearchDialog : public LookupDialog
{
    Q_OBJECT

public:
    ~WordSearchDialog() override;

    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QAction *Localizar1 = nullptr;

protected:
    using LookupDialog::LookupDialog;

    // Creates the column list, the operator list holding operators, the search box and the
    // case choice in Panel1 (addSearchPanel first), without placing them. A given
    // enabledByText is enabled while the search box holds text.
    void addSearchControls(const QStringList &operators, QToolButton *enabledByText = nullptr);
    // The two lists side by side over the search box, the case choice stacked in column 2.
    void placeStacked(QGridLayout *grid);
    // Sets Query's condition from the chosen column, operator, search text and case.
    void applyPanelSearch();
};

} // namespace norva::lookup

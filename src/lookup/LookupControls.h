// Controls that the lookup dialogs build alike: the tool bar buttons, the case choice radio
// buttons, the operator lists and the placing of a dialog in the middle of the screen.
#pragma once

#include "lookup/LookupSearch.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QRadioButton;
class QToolBar;
class QToolButton;
class QWidget;

namespace norva::lookup {

// The operators of the word-search dialog, in its order ("Contendo" first).
QStringList operatorsContendoFirst();
// The operators of the ordered and the report dialogs, in their order ("Iniciado" first).
QStringList operatorsIniciadoFirst();

// A tool bar button that never takes the focus, named and captioned as given.
QToolButton *addToolButton(QToolBar *bar, const QString &name, const QString &caption,
                           const QString &hint = {});

// Shows or hides a button added by addToolButton (a tool bar shows its widgets through their
// actions).
void setToolButtonVisible(QToolButton *button, bool visible);

// A drop-down list without typing; bold when asked.
QComboBox *makeList(QWidget *parent, const QString &name, bool bold = false);

// The three radio buttons of the case choice: "&Maiúsculas" (checked), "Mi&núsculas",
// "&Idêntico", in one exclusive group.
struct CaseRadios
{
    QRadioButton *upper = nullptr;
    QRadioButton *lower = nullptr;
    QRadioButton *identical = nullptr;
    CaseChoice choice() const;
};
CaseRadios makeCaseRadios(QWidget *parent);

// Selects the 0-based entry index of list; an index outside the list leaves it without a
// selection.
void selectEntry(QComboBox *list, int index);

// Moves window so that its frame is centred on the primary screen.
void centreOnScreen(QWidget *window);

} // namespace norva::lookup

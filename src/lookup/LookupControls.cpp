// The controls the lookup dialogs share.
#include "lookup/LookupControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace norva::lookup {

// The order matters: a DefaultOperator of 1 picks Contendo from this list.
QStringList operatorsContendoFirst()
{
    return { QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
             QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
             QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>") };
}

// Same operators with Iniciado first; a DefaultOperator of 3 picks Contendo here.
QStringList operatorsIniciadoFirst()
{
    return { QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
             QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
             QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>") };
}

// Text-only, bold, auto-raised and unable to take the focus, so clicking it leaves the focus in
// the search box.
QToolButton *addToolButton(QToolBar *bar, const QString &name, const QString &caption,
                           const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    bar->addWidget(button);
    return button;
}

void setToolButtonVisible(QToolButton *button, bool visible)
{
    // A widget added to a QToolBar is shown and hidden through the action the bar made for it; a
    // button outside a tool bar is shown or hidden directly.
    auto *bar = qobject_cast<QToolBar *>(button->parentWidget());
    if (!bar) {
        button->setVisible(visible);
        return;
    }
    for (QAction *action : bar->actions())
        if (bar->widgetForAction(action) == button)
            action->setVisible(visible);
}

QComboBox *makeList(QWidget *parent, const QString &name, bool bold)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    if (bold) {
        QFont font = list->font();
        font.setBold(true);
        list->setFont(font);
    }
    return list;
}

CaseChoice CaseRadios::choice() const
{
    // Upper is the fallback: when neither Lower nor Identical is checked, the choice reads Upper.
    if (lower->isChecked())
        return CaseChoice::Lower;
    if (identical->isChecked())
        return CaseChoice::Identical;
    return CaseChoice::Upper;
}

CaseRadios makeCaseRadios(QWidget *parent)
{
    CaseRadios radios;
    radios.upper = new QRadioButton(QStringLiteral("&Maiúsculas"), parent);
    radios.upper->setObjectName(QStringLiteral("RadioMaiuscula"));
    radios.lower = new QRadioButton(QStringLiteral("Mi&núsculas"), parent);
    radios.lower->setObjectName(QStringLiteral("RadioMinuscula"));
    radios.identical = new QRadioButton(QStringLiteral("&Idêntico"), parent);
    radios.identical->setObjectName(QStringLiteral("RadioIdentico"));
    // The group makes the three buttons exclusive; Maiúsculas starts checked.
    auto *group = new QButtonGroup(parent);
    group->addButton(radios.upper);
    group->addButton(radios.lower);
    group->addButton(radios.identical);
    radios.upper->setChecked(true);
    return radios;
}

void selectEntry(QComboBox *list, int index)
{
    // Example: index 5 in a list of three entries gives -1, which leaves nothing selected instead
    // of keeping the previous entry.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void centreOnScreen(QWidget *window)
{
    // With no primary screen the window stays where it is; otherwise its centre goes to the centre
    // of the screen's usable area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace norva::lookup

// The close button, the Escape menu and the Enter rules of TF_Single_Form5.
#include "controls/C_Form5.h"

#include "controls/FormKeyPress.h"
#include "controls/ToolBarButton.h"

#include "platform/ui/Dispatch.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace norva::controls {

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    // Sizeable, with system menu and minimise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The base's setFixedSize pins both limits to 398 by 210; lifting them makes the window
    // sizeable.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    black.setColor(QPalette::Text, Qt::black);
    setPalette(black);
    setKeyPreview(true);

    B_Sair = new TToolBarButton(QStringLiteral("&Sair"), norva::ui::Picture::Exit, QSize(65, 26),
                                ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a tela"));
    ToolBar1->addWidget(B_Sair);
    norva::ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The shortcut works anywhere in the window, as the popup menu's shortcuts do, without the
    // menu being open.
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // The action must belong to the window for its window-wide shortcut to fire while the menu is
    // closed.
    addAction(Sair1);
    norva::ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu3->popup(mapToGlobal(at)); });
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::runFormCreate()
{
    norva::ui::dispatch([this] { FormCreate(); });
}

void TF_Single_Form5::FormCreate()
{
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormKeyPress(QChar &key)
{
    // Only Enter (character 13) has rules here; any other key passes unchanged.
    if (key != QChar(13))
        return;
    QWidget *focused = activeControl();
    // Walks from the focused control up to the window, so a control inside a grid or text field
    // follows its container's rule.
    for (QWidget *w = focused; w && w != this; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<TDBGrid *>(w)) {
            const QAbstractItemModel *model = grid->model();
            if (model && model->columnCount() > 0) {
                QModelIndex current = grid->currentIndex();
                // With no current cell, row 0 and column -1 give next column 0. With 4 columns,
                // column 3 gives (3+1)%4 = 0, so the cursor wraps back to the first column.
                const int row = current.isValid() ? current.row() : 0;
                const int column = current.isValid() ? current.column() : -1;
                const int next = (column + 1) % model->columnCount();
                // An empty model has rowCount 0, so row 0 fails this test and nothing moves.
                if (row < model->rowCount())
                    grid->setCurrentIndex(model->index(row, next));
            }
            return; // the grid receives the Enter as well
        }
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
            return; // a new line in the field
    }
    // Setting the key to 0 tells enterThroughFormKeyPress that the key was swallowed.
    key = QChar(0);
    focusNextControl();
}

void TF_Single_Form5::B_SairClick()
{
    // Only a window shown modally gets the cancel result; otherwise it just closes.
    if (isModal() && testAttribute(Qt::WA_ShowModal))
        reject();
    else
        close();
}

void TF_Single_Form5::Sair1Click()
{
    // Going through click() runs whatever handler B_Sair has at that moment.
    B_Sair->click();
}

bool TF_Single_Form5::keyPressPreview(QKeyEvent *event)
{
    // The base's preview runs first; if it takes the key, the Enter rules never run.
    if (TF_Global_Form5::keyPressPreview(event))
        return true;
    // This returns true only when FormKeyPress set the key to 0.
    return enterThroughFormKeyPress(event, [this](QChar &key) { FormKeyPress(key); });
}

} // namespace norva::controls

// The layout of TF_Global_Form5.
#include "controls/C_Global_Form5.h"

#include "controls/ToolBarPanel.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace norva::controls {

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : Form(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    // The placeholder that every derived window replaces.
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    // A name made at run time: Qt's font cache outlives the module's library (FormFont.cpp).
    setFont(QFont(QString::fromLatin1("MS Sans Serif"), 8));
    resize(398, 210);
    setFixedSize(398, 210);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const ToolBarPanel strip = makeToolBarPanel(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.top;
    ToolBar1 = strip.toolBar;
    Bevel_Panel = strip.bevel;
    ToolBar1->setFixedHeight(30);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(1);
    makeWhite(Panel_Separator_1);
    ToolBar1->addWidget(Panel_Separator_1);

    outer->addWidget(Panel_ToolBar);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    outer->addWidget(m_client, 1);

    // A tool bar lays itself out and drops its minimum height: fixed again once it is built.
    ToolBar1->setMinimumHeight(30);
    ToolBar1->setMaximumHeight(30);

    // Centred on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - rect().center());
    }
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::resizeEvent(QResizeEvent *event)
{
    Form::resizeEvent(event);
    placeBevel(Panel_ToolBar, Bevel_Panel, width());
}

} // namespace norva::controls

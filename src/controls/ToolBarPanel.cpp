// The white tool bar strip of the module's base windows.
#include "controls/ToolBarPanel.h"

#include <QFrame>
#include <QLayout>
#include <QPalette>
#include <QToolBar>
#include <QVBoxLayout>

namespace norva::controls {

// Without auto-fill the palette's Window colour is never painted, and the parent's background
// shows through.
void makeWhite(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
}

// Every widget is a child of panel, which is a child of window, so they are freed with the window;
// the struct only hands out pointers.
ToolBarPanel makeToolBarPanel(QWidget *window)
{
    ToolBarPanel strip;
    strip.panel = new QWidget(window);
    strip.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    strip.panel->setFixedHeight(37);
    makeWhite(strip.panel);
    strip.column = new QVBoxLayout(strip.panel);
    strip.column->setContentsMargins(0, 0, 0, 0);
    strip.column->setSpacing(0);

    strip.top = new QWidget(strip.panel);
    strip.top->setObjectName(QStringLiteral("Panel_TopToolBar"));
    strip.top->setFixedHeight(5);
    makeWhite(strip.top);
    strip.column->addWidget(strip.top);

    // Margins are zeroed both on the tool bar and on its own layout, and the white is set through
    // the palette and the style sheet as well.
    strip.toolBar = new QToolBar(strip.panel);
    strip.toolBar->setObjectName(QStringLiteral("ToolBar1"));
    strip.toolBar->setMovable(false);
    strip.toolBar->setIconSize(QSize(16, 16));
    strip.toolBar->setContentsMargins(0, 0, 0, 0);
    strip.toolBar->layout()->setContentsMargins(0, 0, 0, 0);
    makeWhite(strip.toolBar);
    strip.toolBar->setStyleSheet(
            QStringLiteral("QToolBar { background: white; border: none; spacing: 0px; }"));
    strip.column->addWidget(strip.toolBar);
    // The stretch takes whatever height the 5-pixel strip and the tool bar leave of the 37.
    strip.column->addStretch(1);

    // The bevel is never added to the column, so the layout does not move it; raise() keeps it
    // drawn above the tool bar, which was created earlier.
    strip.bevel = new QFrame(strip.panel);
    strip.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    strip.bevel->setFrameShape(QFrame::HLine);
    strip.bevel->setFrameShadow(QFrame::Sunken);
    strip.bevel->setFixedHeight(3);
    strip.bevel->raise();
    return strip;
}

// With a 37-pixel panel the bevel goes at y 34 and covers rows 34 to 36.
void placeBevel(const QWidget *panel, QFrame *bevel, int width)
{
    bevel->setGeometry(0, panel->height() - 3, width, 3);
}

} // namespace norva::controls

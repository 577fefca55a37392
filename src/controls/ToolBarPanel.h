// The white tool bar strip across the top of the module's base windows (the list windows'
// TF_Global_Form5 and the report forms' TF_Print_Form): Panel_ToolBar, 37 pixels high, holding
// the 5-pixel strip Panel_TopToolBar, the tool bar ToolBar1 and the sunken line Bevel_Panel
// along its bottom edge.
#pragma once

class QFrame;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace norva::controls {

// Fills widget's background with white.
void makeWhite(QWidget *widget);

struct ToolBarPanel
{
    QWidget *panel = nullptr; // Panel_ToolBar
    QWidget *top = nullptr; // Panel_TopToolBar
    QToolBar *toolBar = nullptr; // ToolBar1: white, fixed in place, 16-pixel icons, no margins
    QFrame *bevel = nullptr; // Bevel_Panel: outside the layout, placed by placeBevel
    QVBoxLayout *column = nullptr; // the strip's layout: Panel_TopToolBar, then ToolBar1
};

// Builds the strip as a child of window; the caller adds it to the window's layout and adds its
// buttons to toolBar. A tool bar lays itself out and drops its height limits while buttons are
// added: the caller fixes its height (30 pixels) once the buttons are in.
ToolBarPanel makeToolBarPanel(QWidget *window);

// Lays Bevel_Panel over the last 3 pixels of Panel_ToolBar across width pixels; called from the
// window's resize handling.
void placeBevel(const QWidget *panel, QFrame *bevel, int width);

} // namespace norva::controls

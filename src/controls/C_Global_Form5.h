// TF_Global_Form5: the common look of the module's list and maintenance windows, a white tool
// bar strip across the top (Panel_ToolBar with Panel_TopToolBar, ToolBar1 and Bevel_Panel).
// It has no behaviour of its own; TF_Single_Form5 (C_Form5.h) adds the keys and the close button.
#pragma once

#include "platform/ui/Form.h"

class QFrame;
class QToolBar;
class QWidget;

namespace norva::controls {

class TF_Global_Form5 : public norva::ui::Form
{
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;

    // Panel_ToolBar: 37 pixels high, white, at the top of the window.
    QWidget *Panel_ToolBar = nullptr;
    // Panel_TopToolBar: the 5-pixel white strip at the top of Panel_ToolBar.
    QWidget *Panel_TopToolBar = nullptr;
    // ToolBar1: 30 pixels high, buttons 70 by 26 pixels; begins with Panel_Separator_1.
    QToolBar *ToolBar1 = nullptr;
    QWidget *Panel_Separator_1 = nullptr;
    // Bevel_Panel: the 3-pixel line along the bottom edge of Panel_ToolBar.
    QFrame *Bevel_Panel = nullptr;

    // The area under the tool bar where a derived window puts its controls.
    QWidget *clientArea() const { return m_client; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_client = nullptr;
};

} // namespace norva::controls

// TToolBarButton: the flat tool bar button of the module's list windows, 26 pixels high, with
// its picture above a bold navy caption. QToolButton's own layout centres picture and caption
// as one block and lets it spill over the edges when the pair is taller than the button; this
// one draws the picture from the top edge and the caption in the rest, so both always fit.
#pragma once

#include "platform/ui/Pictures.h"

#include <QToolButton>

namespace norva::controls {

class TToolBarButton : public QToolButton
{
    Q_OBJECT

public:
    // A flat button of the given size with a 12-pixel picture and an 11-pixel bold navy caption.
    TToolBarButton(const QString &caption, norva::ui::Picture picture, QSize size,
                   QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace norva::controls

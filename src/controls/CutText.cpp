/*
 * Shows a label's whole text as a tooltip when its width cuts it: event catches a tooltip request
 * only when the label has no tooltip of its own, and hands it to showWholeTextIfCut, which uses
 * isCut to compare the text's advance with the usable width and then shows or hides the tooltip.
 */
#include "controls/CutText.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

namespace norva::controls {

bool isCut(const QString &text, const QFontMetrics &metrics, int width)
{
    return metrics.horizontalAdvance(text) > width;
}

void showWholeTextIfCut(const QHelpEvent &event, QWidget *widget, const QString &text,
                        const QFontMetrics &metrics, int width)
{
    if (!text.isEmpty() && isCut(text, metrics, width))
        QToolTip::showText(event.globalPos(), text, widget);
    else
        QToolTip::hideText();
}

bool CutTextLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // The usable width is the contents rectangle less the margin on each side; with 120 pixels
        // and margin 2, a text wider than 116 pixels is cut.
        showWholeTextIfCut(*static_cast<QHelpEvent *>(event), this, text(), fontMetrics(),
                           contentsRect().width() - 2 * margin());
        return true;
    }
    return QLabel::event(event);
}

} // namespace norva::controls

// The whole text of a label or a grid cell that its width cuts, shown as a tooltip: a user who
// points at a cut name reads it whole. A text that fits shows no tooltip.
#pragma once

#include <QLabel>

class QHelpEvent;
class QFontMetrics;

namespace norva::controls {

// True when `text`, drawn with `metrics`, is wider than `width` pixels.
bool isCut(const QString &text, const QFontMetrics &metrics, int width);

// Handles a tooltip event of `widget` for `text` shown `width` pixels wide: the whole text as
// the tooltip when it is cut, no tooltip otherwise.
void showWholeTextIfCut(const QHelpEvent &event, QWidget *widget, const QString &text,
                        const QFontMetrics &metrics, int width);

// A label of fixed width (a name beside its code) whose cut text shows whole as a tooltip.
class CutTextLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    bool event(QEvent *event) override;
};

} // namespace norva::controls

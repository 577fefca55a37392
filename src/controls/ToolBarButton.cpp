// The list windows' tool bar button: picture on top, caption below, both inside the button.
#include "controls/ToolBarButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace norva::controls {

namespace {

// The picture box starts 1 pixel below the top edge, so with 12 pixels it covers rows 1 to 12 and
// the caption gets every row from 13 down, however high the button is.
constexpr int kPictureSize = 12;
constexpr int kCaptionPixels = 11;

} // namespace

TToolBarButton::TToolBarButton(const QString &caption, norva::ui::Picture picture, QSize size,
                               QWidget *parent)
    : QToolButton(parent)
{
    // The icon is fetched at iconSize() only after setIconSize, so it is built for the 12-pixel
    // box and not the default size.
    setText(caption);
    setIconSize(QSize(kPictureSize, kPictureSize));
    setIcon(norva::ui::Pictures::icon(picture, iconSize()));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFixedSize(size);
    // The font is copied from the widget and changed, so family and other attributes still come
    // from the parent.
    QFont captionFont = font();
    captionFont.setBold(true);
    captionFont.setPixelSize(kCaptionPixels);
    setFont(captionFont);
    // paintEvent draws the caption with the ButtonText role; WindowText gets the same navy.
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, QColor(Qt::darkBlue));
    colours.setColor(QPalette::WindowText, QColor(Qt::darkBlue));
    setPalette(colours);
}

void TToolBarButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The flat panel (raised under the mouse, sunk while pressed) without the style's contents.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    // A disabled button is always painted Disabled, even under the mouse; otherwise hovering picks
    // Active.
    const QIcon::Mode mode =
            !isEnabled() ? QIcon::Disabled : (underMouse() ? QIcon::Active : QIcon::Normal);
    // The picture is centred across the width: a 70-pixel button puts it at x 29, covering columns
    // 29 to 40.
    const QRect pictureBox((width() - kPictureSize) / 2, 1, kPictureSize, kPictureSize);
    icon().paint(&painter, pictureBox, Qt::AlignCenter, mode);

    // The caption takes every row below the picture and is top-aligned there; TextShowMnemonic
    // turns "&Imprime" into an underlined I.
    const QRect captionBox(0, pictureBox.bottom() + 1, width(), height() - pictureBox.bottom() - 1);
    const QPalette::ColorRole role = QPalette::ButtonText;
    style()->drawItemText(&painter, captionBox,
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), role);
}

} // namespace norva::controls

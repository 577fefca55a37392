// The pictures drawn from their SVG files with Qt SVG.
#include "platform/ui/Pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace norva::ui {

namespace {

// The file name of each picture; a picture added to the enumeration without one is a warning.
const char *fileName(Picture picture)
{
    switch (picture) {
    case Picture::Exit:
        return "exit";
    case Picture::Print:
        return "print";
    case Picture::Preview:
        return "preview";
    case Picture::Search:
        return "search";
    case Picture::Calendar:
        return "calendar";
    case Picture::FirstPage:
        return "first-page";
    case Picture::PreviousPage:
        return "previous-page";
    case Picture::NextPage:
        return "next-page";
    case Picture::LastPage:
        return "last-page";
    case Picture::Warning:
        return "warning";
    case Picture::Save:
        return "save";
    }
    return "";
}

} // namespace

QString Pictures::path(Picture picture)
{
    return QStringLiteral(":/norva/pictures/%1.svg").arg(QLatin1String(fileName(picture)));
}

QString Pictures::fittedPath(Picture picture, int pixels)
{
    return QStringLiteral(":/norva/pictures/%1-%2.svg")
            .arg(QLatin1String(fileName(picture)))
            .arg(pixels);
}

QPixmap Pictures::pixmap(Picture picture, QSize size, qreal devicePixelRatio)
{
    if (size.isEmpty() || !(devicePixelRatio > 0))
        return QPixmap();
    const QSize pixels(qRound(size.width() * devicePixelRatio),
                       qRound(size.height() * devicePixelRatio));
    // Small pictures may have a drawing of their own whose lines fall on whole pixels, which
    // the scaled drawing cannot do; it is used at its exact pixel size.
    const QString fitted =
            pixels.width() == pixels.height() ? fittedPath(picture, pixels.width()) : QString();
    QSvgRenderer renderer(QFile::exists(fitted) ? fitted : path(picture));
    if (!renderer.isValid()) // not in the resources: the library was built without them
        return QPixmap();
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPixmap pixmap(pixels);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return pixmap;
}

QIcon Pictures::icon(Picture picture, QSize size)
{
    QIcon icon;
    for (const qreal ratio : { 1.0, 2.0 }) {
        const QPixmap drawn = pixmap(picture, size, ratio);
        if (!drawn.isNull())
            icon.addPixmap(drawn);
    }
    return icon;
}

} // namespace norva::ui

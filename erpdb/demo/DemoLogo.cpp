// Drawing of the demo company logos and the 8-byte header that the ERP puts before some of them.
#include "DemoLogo.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtEndian>

#include <cmath>
#include <stdexcept>

namespace norva::erpdb {

namespace {

constexpr int kWidth = 240; // pixels
constexpr int kHeight = 90; // pixels

// Horizontal bars to the right of the emblem stand in for the company's lettering.
void drawWordmark(QPainter &painter, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(100, 24, 120, 16), 4, 4);
    painter.setBrush(color.lighter(150));
    painter.drawRoundedRect(QRectF(100, 50, 84, 10), 3, 3);
}

void drawGear(QPainter &painter)
{
    const QColor navy(0x1F, 0x3A, 0x6E);
    const QPointF centre(48, 45);
    constexpr int teeth = 10;
    QPolygonF outline;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth is four corners: two on the outer circle, two on the inner one.
        const double radius = (i % 4 == 1 || i % 4 == 2) ? 38.0 : 30.0;
        const double angle = 2.0 * M_PI * i / (teeth * 4);
        outline << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    path.addEllipse(centre, 12, 12); // the hole: odd-even fill leaves it empty
    painter.setPen(Qt::NoPen);
    painter.setBrush(navy);
    painter.drawPath(path);
    drawWordmark(painter, navy);
}

void drawBolt(QPainter &painter)
{
    const QColor red(0xB0, 0x24, 0x1C);
    const QPointF centre(48, 45);
    QPolygonF hexagon;
    for (int i = 0; i < 6; ++i) {
        const double angle = M_PI / 6 + M_PI * i / 3;
        hexagon << centre + QPointF(36 * std::cos(angle), 36 * std::sin(angle));
    }
    painter.setPen(QPen(red.darker(140), 3));
    painter.setBrush(red);
    painter.drawPolygon(hexagon);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 14, 14);
    drawWordmark(painter, red);
}

void drawTruck(QPainter &painter)
{
    const QColor green(0x2E, 0x7D, 0x32);
    painter.setPen(Qt::NoPen);
    painter.setBrush(green);
    painter.drawRect(QRectF(8, 22, 56, 38)); // trailer
    painter.drawPolygon(QPolygonF({ QPointF(66, 34), QPointF(82, 34), QPointF(92, 46),
                                    QPointF(92, 60), QPointF(66, 60) })); // cab
    painter.setBrush(QColor(0x33, 0x33, 0x33));
    for (double x : { 20.0, 50.0, 80.0 })
        painter.drawEllipse(QPointF(x, 64), 8, 8);
    drawWordmark(painter, green);
}

} // namespace

QByteArray drawLogoBmp(LogoDesign design)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        switch (design) {
        case LogoDesign::Gear:
            drawGear(painter);
            break;
        case LogoDesign::Bolt:
            drawBolt(painter);
            break;
        case LogoDesign::Truck:
            drawTruck(painter);
            break;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw std::runtime_error("could not encode a demo logo as BMP");
    return bytes;
}

QByteArray withLogoHeader(const QByteArray &bmp)
{
    char header[8];
    qToLittleEndian<quint16>(1, header); // count of pictures
    qToLittleEndian<quint16>(0x0100, header + 2); // type: bitmap
    qToLittleEndian<quint32>(quint32(bmp.size()), header + 4); // bytes after the header
    return QByteArray(header, sizeof header) + bmp;
}

} // namespace norva::erpdb

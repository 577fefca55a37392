// The one painter of cached pages.
#include "PagePainter.h"

#include "TextMeasurer_p.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <unordered_map>

namespace norva::reporting {

void paintPage(QPainter &painter, const Page &page, double pixelsPerMm, const QPointF &origin)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    const QPaintDevice *device = painter.device();
    const double logicalDpi = device ? device->logicalDpiY() : 96.0;
    const auto px = [&](double mmX, double mmY) { return origin + QPointF(mmX * pixelsPerMm, mmY * pixelsPerMm); };
    const PageResources &resources = page.resources();

    // A font of p points must cover p/72 inch = p * 25.4/72 mm = that many mm * pixelsPerMm
    // device pixels; Qt turns a point size into pixels with the device's logical dpi.
    std::unordered_map<int, QFont> fonts;
    const auto fontFor = [&](int index) -> const QFont & {
        auto it = fonts.find(index);
        if (it == fonts.end()) {
            const FontSpec &spec = resources.font(index);
            QFont font = makeQFont(spec);
            font.setPointSizeF(pointsToMm(spec.pointSize) * pixelsPerMm * PointsPerInch / logicalDpi);
            it = fonts.emplace(index, font).first;
        }
        return it->second;
    };

    painter.setBrush(Qt::NoBrush);
    page.forEach([&](const DisplayItem &item) {
        if (const auto *t = std::get_if<TextRun>(&item)) {
            painter.setFont(fontFor(t->font));
            painter.setPen(Qt::black);
            if (t->clipped) {
                painter.save();
                const QPointF a = px(t->clipLeft, 0.0);
                const QPointF b = px(t->clipRight, page.height());
                painter.setClipRect(QRectF(QPointF(a.x(), origin.y()), QPointF(b.x(), b.y())), Qt::IntersectClip);
                painter.drawText(px(t->x, t->baseline), t->text);
                painter.restore();
            } else {
                painter.drawText(px(t->x, t->baseline), t->text);
            }
        } else if (const auto *l = std::get_if<LineItem>(&item)) {
            QPen pen(Qt::black);
            pen.setWidthF(l->width * pixelsPerMm);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(px(l->x1, l->y1), px(l->x2, l->y2));
        } else if (const auto *r = std::get_if<RectItem>(&item)) {
            const QRectF rect(px(r->box.left, r->box.top), px(r->box.right(), r->box.bottom()));
            if (r->filled) {
                painter.fillRect(rect, Qt::black);
            } else {
                QPen pen(Qt::black);
                pen.setWidthF(r->penWidth * pixelsPerMm);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.drawRect(rect);
            }
        } else if (const auto *i = std::get_if<ImageItem>(&item)) {
            const QRectF rect(px(i->box.left, i->box.top), px(i->box.right(), i->box.bottom()));
            painter.drawImage(rect, resources.image(i->image));
        }
    });
    painter.restore();
}

QImage renderPage(const Page &page, double dpi)
{
    const double pixelsPerMm = dpi / MmPerInch;
    const QSize size(static_cast<int>(std::ceil(page.width() * pixelsPerMm)),
                     static_cast<int>(std::ceil(page.height() * pixelsPerMm)));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, pixelsPerMm);
    painter.end();
    return image;
}

} // namespace norva::reporting

// The one painter of cached pages.
#include "PagePainter.h"

#include "TextMeasurer_p.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <unordered_map>

namespace norva::reporting {

namespace {

// What the painter keeps per font of the page: the raw font at the device's pixel size for
// glyph-by-glyph drawing, and a QFont at that size for the texts that need Qt's shaping.
struct DeviceFont
{
    // The spec as the page's resources hold it, which the measurer takes for its simple-text test
    // and glyph offsets.
    FontSpec spec;
    QRawFont raw;
    QFont font;
};

} // namespace

// Positions map to pixels as mm times pixelsPerMm plus origin; the painter's state is saved here
// and restored at the end, so hints, pens and clips set below do not reach the caller.
void paintPage(QPainter &painter, const Page &page, double pixelsPerMm, const QPointF &origin)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    const QPaintDevice *device = painter.device();
    // Used only to turn pixel sizes into Qt point sizes; 96 is taken when the painter has no
    // device.
    const double logicalDpi = device ? device->logicalDpiY() : 96.0;
    const auto px = [&](double mmX, double mmY) {
        return origin + QPointF(mmX * pixelsPerMm, mmY * pixelsPerMm);
    };
    const PageResources &resources = page.resources();
    TextMeasurer &measurer = TextMeasurer::shared();

    std::unordered_map<int, DeviceFont> fonts;
    // Built once per font index and call, on the first text using it: 10 pt is 3.528 mm, at 150
    // dpi (5.906 px/mm) 20.83 px, and at a logical dpi of 96 the QFont gets 20.83 × 72 / 96 =
    // 15.62 pt.
    const auto fontFor = [&](int index) -> DeviceFont & {
        auto it = fonts.find(index);
        if (it == fonts.end()) {
            DeviceFont f;
            f.spec = resources.font(index);
            const double pixels = pointsToMm(f.spec.pointSize) * pixelsPerMm;
            f.raw = measurer.rawFont(f.spec);
            f.raw.setPixelSize(pixels);
            f.font = makeQFont(f.spec);
            // Qt turns a point size into pixels with the device's logical dpi.
            f.font.setPointSizeF(pixels * PointsPerInch / logicalDpi);
            it = fonts.emplace(index, std::move(f)).first;
        }
        return it->second;
    };

    // Shared by every text of the page, so each run reuses their storage.
    QList<quint32> glyphs;
    std::vector<double> offsets;
    QList<QPointF> positions;
    QGlyphRun run;
    const auto drawText = [&](const TextRun &t) {
        DeviceFont &f = fontFor(t.font);
        const QPointF at = px(t.x, t.baseline);
        // Texts the measurer does not call simple go through QPainter::drawText with the QFont;
        // the rest are drawn glyph by glyph at the measurer's offsets.
        if (!measurer.isSimple(f.spec, t.text)) {
            painter.setFont(f.font);
            painter.drawText(at, t.text);
            return;
        }
        measurer.glyphOffsets(f.spec, t.text, glyphs, offsets);
        positions.resize(glyphs.size());
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            positions[i] = QPointF(offsets[static_cast<std::size_t>(i)] * pixelsPerMm, 0.0);
        run.setRawFont(f.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.drawGlyphRun(at, run);
    };

    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    page.forEach([&](const DisplayItem &item) {
        if (const auto *t = std::get_if<TextRun>(&item)) {
            // Reset for each text because line and rectangle items leave a wider pen set.
            painter.setPen(Qt::black);
            if (t->clipped) {
                painter.save();
                const QPointF a = px(t->clipLeft, 0.0);
                const QPointF b = px(t->clipRight, page.height());
                // Only the horizontal extent is limited, clipLeft to clipRight over the full page
                // height; IntersectClip keeps any clip the caller set, and the restore removes it
                // before the next item.
                painter.setClipRect(QRectF(QPointF(a.x(), origin.y()), QPointF(b.x(), b.y())),
                                    Qt::IntersectClip);
                drawText(*t);
                painter.restore();
            } else {
                drawText(*t);
            }
        } else if (const auto *l = std::get_if<LineItem>(&item)) {
            QPen pen(Qt::black);
            // Widths are in mm like positions; FlatCap ends the stroke at the endpoints rather
            // than half a width beyond.
            pen.setWidthF(l->width * pixelsPerMm);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(px(l->x1, l->y1), px(l->x2, l->y2));
        } else if (const auto *r = std::get_if<RectItem>(&item)) {
            const QRectF rect(px(r->box.left, r->box.top), px(r->box.right(), r->box.bottom()));
            // Filled boxes are painted without the pen; outlines use a mitred join for square
            // corners.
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
    // Rounded up: A4 at 150 dpi is 210 × 5.906 = 1240.2, so 1241, by 297 × 5.906 = 1753.9, so 1754
    // pixels.
    const QSize size(static_cast<int>(std::ceil(page.width() * pixelsPerMm)),
                     static_cast<int>(std::ceil(page.height() * pixelsPerMm)));
    QImage image(size, QImage::Format_RGB32);
    // 150 dpi is 150 / 0.0254 = 5905.5, rounded to 5906 dots per metre in the image's metadata.
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // Filled white first because a new QImage's pixels are not initialised.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, pixelsPerMm);
    painter.end();
    return image;
}

} // namespace norva::reporting

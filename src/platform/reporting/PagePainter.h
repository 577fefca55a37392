// Draws a cached page onto any QPaintDevice at any scale: a screen widget, a QPrinter, a
// QPdfWriter, a QImage. The same display list gives the same layout everywhere; only the
// rasterisation of glyphs differs with the device's resolution.
#pragma once

#include "DisplayList.h"

#include <QImage>
#include <QPointF>

class QPainter;

namespace norva::reporting {

// Draws the page's items with `pixelsPerMm` device pixels to the millimetre, the paper's
// top-left corner at `origin` (device pixels). The paper itself is not filled: a viewer paints
// its own sheet first. The painter's state is left as it was found.
void paintPage(QPainter &painter, const Page &page, double pixelsPerMm, const QPointF &origin = {});

// The page on white paper at `dpi` dots per inch (the image records that resolution).
QImage renderPage(const Page &page, double dpi);

} // namespace norva::reporting

// Text measurement on one reference device, and the QFont of a FontSpec.
//
// Layout measures every text with the metrics of a 1200 dpi reference device, never with the
// screen's, so that what the preview shows, what prints and what goes to PDF are laid out
// identically. Fonts are unhinted, so their advances scale linearly to any device. Private to
// the report engine.
#pragma once

#include "Geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace norva::reporting {

// The QFont that draws `spec` at its point size on a device of the resolution it is used with.
QFont makeQFont(const FontSpec &spec);

class TextMeasurer
{
public:
    static constexpr double ReferenceDpi = 1200.0;

    TextMeasurer();

    struct FontMetrics
    {
        double ascent = 0.0;      // mm above the baseline
        double descent = 0.0;     // mm below the baseline
        double lineSpacing = 0.0; // mm from one baseline to the next
    };

    // Fonts are known by the index their PageResources gave them; `spec` describes a font
    // index that is new to the measurer.
    const FontMetrics &metrics(int font, const FontSpec &spec);
    double width(int font, const FontSpec &spec, const QString &text);
    // The text broken into lines no wider than `width` mm, at word boundaries where possible;
    // line breaks in the text are kept. Lines carry no trailing white space.
    QStringList wrap(int font, const FontSpec &spec, const QString &text, double width);

private:
    struct Entry
    {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        FontMetrics mm;
    };
    Entry &entry(int font, const FontSpec &spec);

    QImage m_device;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

} // namespace norva::reporting

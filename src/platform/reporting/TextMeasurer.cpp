// Text measurement on the 1200 dpi reference device.
#include "TextMeasurer_p.h"

#include <QTextLayout>
#include <QTextOption>

namespace norva::reporting {

namespace {

constexpr double MmPerReferencePixel = MmPerInch / TextMeasurer::ReferenceDpi;

} // namespace

QFont makeQFont(const FontSpec &spec)
{
    QFont font;
    // Arial where it is installed, else its metric twin.
    font.setFamilies({spec.family, QStringLiteral("Liberation Sans")});
    font.setPointSizeF(spec.pointSize);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

TextMeasurer::TextMeasurer() : m_device(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    const int dotsPerMetre = qRound(ReferenceDpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMetre);
    m_device.setDotsPerMeterY(dotsPerMetre);
}

TextMeasurer::Entry &TextMeasurer::entry(int font, const FontSpec &spec)
{
    const auto index = static_cast<std::size_t>(font);
    if (index >= m_entries.size())
        m_entries.resize(index + 1);
    auto &slot = m_entries[index];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->font = makeQFont(spec);
        slot->metrics = std::make_unique<QFontMetricsF>(slot->font, &m_device);
        slot->mm.ascent = slot->metrics->ascent() * MmPerReferencePixel;
        slot->mm.descent = slot->metrics->descent() * MmPerReferencePixel;
        slot->mm.lineSpacing = slot->metrics->lineSpacing() * MmPerReferencePixel;
    }
    return *slot;
}

const TextMeasurer::FontMetrics &TextMeasurer::metrics(int font, const FontSpec &spec)
{
    return entry(font, spec).mm;
}

double TextMeasurer::width(int font, const FontSpec &spec, const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    return entry(font, spec).metrics->horizontalAdvance(text) * MmPerReferencePixel;
}

QStringList TextMeasurer::wrap(int font, const FontSpec &spec, const QString &text, double width)
{
    Entry &e = entry(font, spec);
    QString prepared = text;
    prepared.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    prepared.replace(QLatin1Char('\r'), QChar::LineSeparator);

    QTextLayout layout(prepared, e.font, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    const double widthPx = width / MmPerReferencePixel;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthPx);
        QString piece = prepared.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines;
}

} // namespace norva::reporting

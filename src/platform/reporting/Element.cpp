// How each element kind lays itself out into display items.
#include "Element.h"

#include "Layout_p.h"
#include "ReportError.h"
#include "ValueText.h"
#include "platform/format/DateTimeFormat.h"
#include "platform/format/NumberFormat.h"

namespace norva::reporting {

namespace {

// Tolerance for comparing measured widths with box widths: far below what prints.
constexpr double Epsilon = 1e-6;

// Lays each element kind out into display items for a band. Textual kinds measure and align their
// text, and the kinds that keep their box are clipped and trimmed through cutRun. Horizontal
// positions get context.originX added, while vertical ones stay relative to the band, and each
// item is added with the vertical span it covers. Fonts and images are registered in
// context.resources as they are used.
double alignedX(Align alignment, double left, double boxWidth, double textWidth)
{
    switch (alignment) {
    case Align::Left:
        break;
    case Align::Right:
        return left + boxWidth - textWidth;
    case Align::Center:
        return left + (boxWidth - textWidth) / 2.0;
    }
    // Right and Center can give an x left of the box when the text is wider: a box 30 wide at left
    // 10 with right-aligned text 40 wide gives x = 0.
    return left;
}

// Smallest k in [0, n] for which pred(k) holds, given that pred is false then true.
template<class Pred>
qsizetype firstTrue(qsizetype n, Pred pred)
{
    // Binary search over a predicate that turns from false to true; returns n when the predicate
    // is false everywhere.
    qsizetype lo = 0;
    qsizetype hi = n;
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Drops the characters of a run that lie wholly outside [clipLeft, clipRight]; the run keeps
// its clip so that the characters cut by an edge are drawn only in part.
void cutRun(TextRun &run, TextMeasurer &measurer, const FontSpec &spec)
{
    // Copies the text, since run.text is overwritten below while startOf still measures prefixes
    // of the original.
    const QString text = run.text;
    const auto startOf = [&](qsizetype k) {
        return run.x + measurer.width(spec, text.left(k));
    };
    // Characters from index `keep` on start at or beyond the right edge.
    qsizetype keep = firstTrue(text.size(),
                               [&](qsizetype k) { return startOf(k) >= run.clipRight - Epsilon; });
    // For example, with run.x 10, 2 mm per character and clipRight 15, startOf(3) = 16 is the
    // first start at or past 15, so keep = 3. If the character before keep is a high surrogate,
    // keep moves past its low half so the pair is not split.
    if (keep > 0 && keep < text.size() && text[keep - 1].isHighSurrogate())
        ++keep;
    // The first `drop` characters end at or before the left edge.
    qsizetype drop =
            firstTrue(keep, [&](qsizetype j) { return startOf(j + 1) > run.clipLeft + Epsilon; });
    // Continuing the example with clipLeft 13: startOf(2) = 14 > 13, so drop = 1 and the run
    // becomes characters 1 and 2 at x = 12.
    if (drop > 0 && drop < keep && text[drop].isLowSurrogate())
        --drop;
    run.x = startOf(drop);
    run.text = text.mid(drop, keep - drop);
}

double ruleWidth()
{
    return pointsToMm(RuleElement::Thickness);
}

} // namespace

// A separate source is looked up by name on each call and yields an empty value when it has no
// row. For the report's data, the column index is cached per element in dataColumns. Both paths
// throw on an unknown column.
db::Value LayoutContext::value(const Element *element, const DataSource *source,
                               const QString &column)
{
    if (source) {
        if (source->isEmpty())
            return {};
        const int index = source->columnIndex(column);
        if (index < 0)
            throw ReportError(QStringLiteral("Column '%1' not found").arg(column));
        return source->value(index);
    }
    if (!data)
        return {};
    auto it = dataColumns.find(element);
    if (it == dataColumns.end()) {
        const int index = data->columnIndex(column);
        if (index < 0)
            throw ReportError(QStringLiteral("Column '%1' not found").arg(column));
        it = dataColumns.emplace(element, index).first;
    }
    return data->value(it->second);
}

void TextualElement::layout(LayoutContext &context, BandLayout &out) const
{
    const QString text = displayText(context);
    // Returns before the font is registered, so an empty text adds neither an item nor a font.
    if (text.isEmpty())
        return;
    const int font = context.resources.fontIndex(m_font);
    const TextMeasurer::FontMetrics metrics = context.measurer.metrics(m_font);
    const double width = context.measurer.width(m_font, text);
    const Box &b = box();
    const double left = context.originX + b.left;

    TextRun run;
    run.font = font;
    run.text = text;
    run.x = alignedX(m_alignment, left, b.width, width);
    run.baseline = b.top + metrics.ascent;
    // The Epsilon margin keeps measurement rounding from clipping a text that just fits.
    if (!grows() && width > b.width + Epsilon) {
        run.clipped = true;
        run.clipLeft = left;
        run.clipRight = left + b.width;
        cutRun(run, context.measurer, m_font);
        if (run.text.isEmpty())
            return;
    }
    out.add(std::move(run), b.top, b.top + metrics.ascent + metrics.descent);
}

QString FieldElement::displayText(LayoutContext &context) const
{
    return reporting::displayText(context.value(this, m_source, m_column), m_format,
                                  context.settings);
}

QString RunningSumElement::displayText(LayoutContext &context) const
{
    const format::DecimalSum &sum = context.sum(this);
    if (sum.isExact())
        return format::formatFloat(m_format, sum.value(), context.settings);
    return format::formatFloat(m_format, sum.approximate(), context.settings);
}

QString PrintDateTimeElement::displayText(LayoutContext &context) const
{
    return format::formatDateTime(m_format, context.printTime, context.settings);
}

QString PageNumberElement::displayText(LayoutContext &context) const
{
    return QString::number(context.pageNumber);
}

void RuleElement::layout(LayoutContext &context, BandLayout &out) const
{
    const Box &b = box();
    const double y = m_edge == Edge::Top ? b.top : b.bottom();
    const double w = ruleWidth();
    const double left = context.originX + b.left;
    // The line's vertical span is its pen width, centred on y.
    out.add(LineItem{ left, y, left + b.width, y, w }, y - w / 2.0, y + w / 2.0);
}

void ImageElement::layout(LayoutContext &context, BandLayout &out) const
{
    if (m_image.isNull())
        return;
    Box placed = box();
    // Only left moves by originX; the top stays relative to the band.
    placed.left += context.originX;
    out.add(ImageItem{ placed, context.resources.imageIndex(m_image) }, box().top, box().bottom());
}

void CheckBoxElement::layout(LayoutContext &context, BandLayout &out) const
{
    const Box &b = box();
    // A 10 by 4 box gives a side of 3, placed 0.5 below the box top.
    const double side = 0.75 * std::min(b.width, b.height);
    const double left = context.originX + b.left;
    const double top = b.top + (b.height - side) / 2.0;
    const double pen = ruleWidth();
    out.add(RectItem{ Box{ left, top, side, side }, pen, false }, top, top + side);
    if (!m_checked)
        return;
    // A tick: down from the left third, then up to the top right.
    const double tickPen = 1.5 * pen;
    const double x1 = left + 0.2 * side, y1 = top + 0.52 * side;
    const double x2 = left + 0.42 * side, y2 = top + 0.78 * side;
    const double x3 = left + 0.82 * side, y3 = top + 0.22 * side;
    out.add(LineItem{ x1, y1, x2, y2, tickPen }, top, top + side);
    out.add(LineItem{ x2, y2, x3, y3, tickPen }, top, top + side);
}

void WrappedFieldElement::layout(LayoutContext &context, BandLayout &out) const
{
    const QString text =
            displayText(context.value(this, m_source, m_column), QString(), context.settings);
    if (text.isEmpty())
        return;
    const Box &b = box();
    const int font = context.resources.fontIndex(m_font);
    const TextMeasurer::FontMetrics metrics = context.measurer.metrics(m_font);
    const QStringList lines = context.measurer.wrap(m_font, text, b.width);
    const double left = context.originX + b.left;
    double top = b.top;
    for (const QString &line : lines) {
        // Empty lines draw nothing but still advance top.
        if (!line.isEmpty()) {
            const double width = context.measurer.width(m_font, line);
            out.add(TextRun{ alignedX(m_alignment, left, b.width, width), top + metrics.ascent,
                             font, line },
                    top, top + metrics.ascent + metrics.descent);
        }
        top += metrics.lineSpacing;
    }
    out.stretch(top, b.bottom());
}

} // namespace norva::reporting

/*
 * Scans each text run on a page for case-insensitive occurrences of the needle and turns each one
 * into a box. Left and right come from the shared measurer's widths of the text before the match
 * and of the match itself. Top and height come from the font's ascent and descent around the run's
 * baseline.
 */
#include "TextSearch.h"

#include "DisplayList.h"
#include "TextMeasurer_p.h"

#include <algorithm>

namespace norva::reporting {

std::vector<QRectF> findMatches(const Page &page, const QString &needle)
{
    std::vector<QRectF> boxes;
    if (needle.isEmpty())
        return boxes;
    // The shared instance is used, so this is for the GUI thread.
    TextMeasurer &measurer = TextMeasurer::shared();
    page.forEach([&](const DisplayItem &item) {
        const auto *run = std::get_if<TextRun>(&item);
        if (!run)
            return;
        qsizetype at = run->text.indexOf(needle, 0, Qt::CaseInsensitive);
        if (at < 0)
            return;
        const FontSpec &font = page.resources().font(run->font);
        const TextMeasurer::FontMetrics metrics = measurer.metrics(font);
        while (at >= 0) {
            double left = run->x + measurer.width(font, run->text.left(at));
            double right = left + measurer.width(font, run->text.mid(at, needle.size()));
            // A clipped run shows only what lies inside its box.
            if (run->clipped) {
                left = std::max(left, run->clipLeft);
                right = std::min(right, run->clipRight);
            }
            // A match clipped away entirely leaves right ≤ left and gets no box.
            if (right > left)
                boxes.emplace_back(left, run->baseline - metrics.ascent, right - left,
                                   metrics.ascent + metrics.descent);
            // The search resumes after the whole match, so matches do not overlap: "aa" is found
            // once in "aaa".
            at = run->text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive);
        }
    });
    return boxes;
}

} // namespace norva::reporting

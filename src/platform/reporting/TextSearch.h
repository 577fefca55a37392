// Finding text in generated pages: where on a page a text occurs, as boxes in millimetres that a
// viewer highlights. A match lies within one text run (one field or label as the layout placed
// it); letter case does not matter.
#pragma once

#include <QRectF>
#include <QString>

#include <vector>

namespace norva::reporting {

class Page;

// The boxes of every occurrence of `needle` on `page`, in drawing order (the order of the
// layout: top band first, left to right within a band). An empty needle finds nothing.
std::vector<QRectF> findMatches(const Page &page, const QString &needle);

} // namespace norva::reporting

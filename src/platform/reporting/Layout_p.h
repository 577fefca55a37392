// What elements lay themselves out into, and what they may ask while doing it. Private to the
// report engine.
#pragma once

#include "DisplayList.h"
#include "TextMeasurer_p.h"
#include "platform/db/Value.h"
#include "platform/format/Decimal.h"
#include "platform/format/FormatSettings.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

#include <unordered_map>
#include <vector>

namespace norva::reporting {

class DataSource;
class Element;
class RunningSumElement;

// The items of one band, horizontally at their place on the page, vertically relative to the
// top of the band; each with the vertical extent it covers (for splitting a band that is taller
// than a page). All in mm.
class BandLayout
{
public:
    struct Entry
    {
        DisplayItem item;
        double top;
        double bottom;
    };

    void clear(double bandHeight)
    {
        entries.clear();
        height = bandHeight;
        designHeight = bandHeight;
    }
    void add(DisplayItem item, double top, double bottom)
    {
        entries.push_back({ std::move(item), top, bottom });
    }
    // A word-wrapped element whose text goes down to `bottom` while its box ended at `boxBottom`
    // stretches the band by the difference.
    void stretch(double bottom, double boxBottom)
    {
        if (bottom > boxBottom)
            height = std::max(height, designHeight + (bottom - boxBottom));
    }

    std::vector<Entry> entries;
    double height = 0.0;
    double designHeight = 0.0;
};

// The state of the generation that elements read.
class LayoutContext
{
public:
    LayoutContext(TextMeasurer &m, PageResources &r, const format::FormatSettings &s, DataSource *d)
        : measurer(m), resources(r), settings(s), data(d)
    { }

    TextMeasurer &measurer;
    PageResources &resources;
    const format::FormatSettings &settings;
    DataSource *data; // the report's rows; may be null
    double originX = 0.0; // left margin: where element boxes start, mm from the paper edge
    int pageNumber = 0;
    QDateTime printTime;

    // Current value of the column that `element` prints, of the report's data when `source`
    // is null. Columns of the report's data are looked up once per element and generation; a
    // missing one is a ReportError.
    db::Value value(const Element *element, const DataSource *source, const QString &column);
    format::DecimalSum &sum(const RunningSumElement *element) { return sums[element]; }

    std::unordered_map<const RunningSumElement *, format::DecimalSum> sums;
    std::unordered_map<const Element *, int> dataColumns; // index in the report's data
};

} // namespace norva::reporting

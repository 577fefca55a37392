// The banded generation: groups by break column with one row of look-ahead, bands kept
// together on a page, group headers kept with their first detail, page header and footer on
// every page, repeated group headers.
#include "Generator_p.h"

#include "Report.h"
#include "ReportError.h"
#include "ValueText.h"

#include <algorithm>
#include <utility>

namespace norva::reporting {

namespace {

// Tolerance when comparing positions in mm: rounding of sums of heights must not push a band
// that fits exactly to the next page.
constexpr double Epsilon = 1e-6;

DisplayItem shifted(const DisplayItem &item, double dy)
{
    DisplayItem out = item;
    std::visit(
            [dy](auto &i) {
                using T = std::decay_t<decltype(i)>;
                if constexpr (std::is_same_v<T, TextRun>) {
                    i.baseline += dy;
                } else if constexpr (std::is_same_v<T, LineItem>) {
                    i.y1 += dy;
                    i.y2 += dy;
                } else {
                    i.box.top += dy;
                }
            },
            out);
    return out;
}

} // namespace

Generator::Generator(Report &report, PageSink sink)
    : m_report(report),
      m_sink(std::move(sink)),
      m_serial(report.beginGeneration()),
      m_data(report.dataSource()),
      m_resources(std::make_shared<PageResources>(report.pageSetup().paperWidth,
                                                  report.pageSetup().paperHeight)),
      m_context(TextMeasurer::shared(), *m_resources, report.formatSettings(), report.dataSource())
{
    m_context.originX = report.pageSetup().marginLeft;
}

Generator::~Generator() = default;

void Generator::step()
{
    switch (m_state) {
    case State::Start:
        start();
        break;
    case State::Rows:
        processRow();
        break;
    case State::Finished:
        break;
    }
}

void Generator::start()
{
    if (m_report.beforePrint())
        m_report.beforePrint()();
    if (m_data)
        m_data->restart();
    if (!m_data || m_data->isEmpty()) {
        // No rows: one blank page, no header, no footer, no totals.
        m_sink(m_page.finish(1, m_resources));
        m_state = State::Finished;
        return;
    }

    const auto &groups = m_report.groups();
    for (const auto &group : groups) {
        const int column = m_data->columnIndex(group->breakColumn());
        if (column < 0)
            throw ReportError(
                    QStringLiteral("Break column '%1' not found").arg(group->breakColumn()));
        m_breakColumns.push_back(column);
    }
    m_groupActive.assign(groups.size(), false);
    m_headerLayouts.assign(groups.size(), BandLayout{});
    for (const Band *band : m_report.bands()) {
        for (const auto &element : band->elements()) {
            const auto *sum = dynamic_cast<const RunningSumElement *>(element.get());
            if (!sum)
                continue;
            const int column = m_data->columnIndex(sum->column());
            if (column < 0)
                throw ReportError(QStringLiteral("Column '%1' not found").arg(sum->column()));
            int resetGroup = -1;
            if (sum->resetGroup()) {
                for (std::size_t g = 0; g < groups.size(); ++g)
                    if (groups[g].get() == sum->resetGroup())
                        resetGroup = static_cast<int>(g);
                if (resetGroup < 0)
                    throw ReportError(
                            QStringLiteral("A running sum resets on a group of another report"));
            }
            m_sums.push_back({ sum, column, resetGroup });
        }
    }
    m_startGroupsFrom = 0;
    openPage();
    m_state = State::Rows;
}

void Generator::processRow()
{
    const auto &groups = m_report.groups();
    const int groupCount = static_cast<int>(groups.size());
    if (m_startGroupsFrom < groupCount)
        placeGroupHeaders(m_startGroupsFrom);

    addRowToSums();
    placeBand(m_report.detail());

    // The groups that end with this row: the outermost whose break value changes, and every
    // group inside it. At the last row, all of them.
    const bool more = m_data->hasNext();
    int firstEnded = more ? groupCount : 0;
    for (int g = 0; more && g < groupCount; ++g) {
        const int column = m_breakColumns[static_cast<std::size_t>(g)];
        if (!(m_data->value(column) == m_data->peek(column))) {
            firstEnded = g;
            break;
        }
    }
    // Footers print with this row, the group's last, still current.
    for (int g = groupCount - 1; g >= firstEnded; --g) {
        placeBand(groups[static_cast<std::size_t>(g)]->footer());
        m_groupActive[static_cast<std::size_t>(g)] = false;
    }

    if (!more) {
        placeBand(m_report.summary());
        closePage();
        m_state = State::Finished;
        return;
    }
    m_data->next();
    m_startGroupsFrom = firstEnded;
}

void Generator::placeGroupHeaders(int first)
{
    const auto &groups = m_report.groups();
    const int groupCount = static_cast<int>(groups.size());
    // Each header's handler runs once, and each is laid out, before any is placed.
    std::vector<int> shown;
    double needed = 0.0;
    for (int g = first; g < groupCount; ++g) {
        resetSums(g);
        const Band &header = groups[static_cast<std::size_t>(g)]->header();
        if (header.beforePrint())
            header.beforePrint()();
        if (!header.isVisible())
            continue;
        BandLayout &layout = m_headerLayouts[static_cast<std::size_t>(g)];
        layoutBand(header, layout);
        if (layout.entries.empty() && layout.height <= 0.0)
            continue;
        shown.push_back(g);
        needed += layout.height;
    }
    // Keep with next: headers that fit here but leave no room for their first detail go to the
    // next page with it, rather than end this one.
    const double detail = m_report.detail().height();
    if (!shown.empty() && !m_bodyEmpty && m_cursor + needed <= m_bodyBottom + Epsilon
        && m_cursor + needed + detail > m_bodyBottom + Epsilon) {
        newPage();
        for (int g : shown)
            layoutBand(groups[static_cast<std::size_t>(g)]->header(),
                       m_headerLayouts[static_cast<std::size_t>(g)]);
    }
    for (int g = first; g < groupCount; ++g) {
        if (std::find(shown.begin(), shown.end(), g) != shown.end()) {
            BandLayout &layout = m_headerLayouts[static_cast<std::size_t>(g)];
            if (m_cursor + layout.height > m_bodyBottom + Epsilon && !m_bodyEmpty) {
                newPage();
                // Laid out again for what depends on the page (page number, print time).
                layoutBand(groups[static_cast<std::size_t>(g)]->header(), layout);
            }
            const Group &group = *groups[static_cast<std::size_t>(g)];
            if (group.hasOutline()) {
                const int column = m_breakColumns[static_cast<std::size_t>(g)];
                m_pageOutline.push_back({ displayText(m_data->value(column), group.outlineFormat(),
                                                      m_context.settings),
                                          m_cursor });
            }
            placeLayout(layout);
        }
        m_groupActive[static_cast<std::size_t>(g)] = true;
    }
}

void Generator::resetSums(int group)
{
    for (const SumSlot &slot : m_sums)
        if (slot.resetGroup == group)
            m_context.sum(slot.element).reset();
}

void Generator::addRowToSums()
{
    for (const SumSlot &slot : m_sums) {
        const db::Value v = m_data->value(slot.column);
        format::DecimalSum &sum = m_context.sum(slot.element);
        switch (v.type()) {
        case db::ValueType::Null:
            break;
        case db::ValueType::Integer:
            sum.add(v.asInteger());
            break;
        default:
            sum.add(v.asFloat());
            break;
        }
    }
}

void Generator::layoutBand(const Band &band, BandLayout &out)
{
    out.clear(band.height());
    for (const auto &element : band.elements())
        if (element->isVisible())
            element->layout(m_context, out);
}

void Generator::put(const BandLayout::Entry &entry, double dy)
{
    m_page.add(shifted(entry.item, dy));
}

void Generator::placeBand(const Band &band)
{
    if (band.beforePrint())
        band.beforePrint()();
    if (!band.isVisible())
        return;
    layoutBand(band, m_layout);
    if (m_layout.entries.empty() && m_layout.height <= 0.0)
        return;
    if (m_cursor + m_layout.height > m_bodyBottom + Epsilon && !m_bodyEmpty) {
        newPage();
        // Laid out again for what depends on the page (page number, print time).
        layoutBand(band, m_layout);
    }
    placeLayout(m_layout);
}

void Generator::placeLayout(const BandLayout &layout)
{
    std::vector<bool> placed(layout.entries.size(), false);
    double offset = 0.0; // the part of the band above this is on earlier pages
    for (;;) {
        const double dy = m_cursor - offset;
        if (m_cursor + (layout.height - offset) <= m_bodyBottom + Epsilon) {
            for (std::size_t i = 0; i < layout.entries.size(); ++i)
                if (!placed[i])
                    put(layout.entries[i], dy);
            m_cursor += layout.height - offset;
            m_bodyEmpty = false;
            return;
        }
        // Taller than the room of an empty page: what fits stays here, the rest goes on.
        const double cut = offset + (m_bodyBottom - m_cursor);
        bool progress = false;
        for (std::size_t i = 0; i < layout.entries.size(); ++i) {
            if (!placed[i] && layout.entries[i].bottom <= cut + Epsilon) {
                put(layout.entries[i], dy);
                placed[i] = true;
                progress = true;
            }
        }
        double next = layout.height;
        std::size_t firstLeft = layout.entries.size();
        for (std::size_t i = 0; i < layout.entries.size(); ++i) {
            if (!placed[i] && layout.entries[i].top < next) {
                next = layout.entries[i].top;
                firstLeft = i;
            }
        }
        if (firstLeft == layout.entries.size()) {
            // Only empty space is left: it does not carry over to the next page.
            m_cursor = m_bodyBottom;
            m_bodyEmpty = false;
            return;
        }
        if (!progress) {
            // An item taller than a page: print it here, overflowing, rather than never.
            put(layout.entries[firstLeft], dy);
            placed[firstLeft] = true;
        }
        m_bodyEmpty = false;
        newPage();
        offset = std::max(offset, next);
    }
}

void Generator::openPage()
{
    const PageSetup &setup = m_report.pageSetup();
    ++m_pageNumber;
    m_context.pageNumber = m_pageNumber;
    m_context.printTime = m_report.clock() ? m_report.clock()() : QDateTime::currentDateTime();
    m_cursor = setup.marginTop;
    m_bodyBottom = setup.paperHeight - setup.marginBottom - m_report.pageFooter().height();

    const Band &header = m_report.pageHeader();
    if (header.beforePrint())
        header.beforePrint()();
    if (header.isVisible()) {
        layoutBand(header, m_furniture);
        for (const auto &entry : m_furniture.entries)
            put(entry, m_cursor);
        m_cursor += m_furniture.height;
    }
    m_bodyEmpty = true;

    const auto &groups = m_report.groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!m_groupActive[g] || !groups[g]->repeatHeader())
            continue;
        const Band &repeated = groups[g]->header();
        if (repeated.beforePrint())
            repeated.beforePrint()();
        if (!repeated.isVisible())
            continue;
        layoutBand(repeated, m_furniture);
        // A repeated header that does not fit is left out: splitting it would open another
        // page, which would repeat it again.
        if (m_cursor + m_furniture.height > m_bodyBottom + Epsilon)
            break;
        for (const auto &entry : m_furniture.entries)
            put(entry, m_cursor);
        m_cursor += m_furniture.height;
    }
    // The band that opened this page must be placed here even if the repeated headers leave
    // it too little room; otherwise it would move on for ever.
    m_bodyEmpty = true;
}

void Generator::closePage()
{
    const PageSetup &setup = m_report.pageSetup();
    const Band &footer = m_report.pageFooter();
    if (footer.beforePrint())
        footer.beforePrint()();
    if (footer.isVisible()) {
        layoutBand(footer, m_furniture);
        const double top = setup.paperHeight - setup.marginBottom - footer.height();
        for (const auto &entry : m_furniture.entries)
            put(entry, top);
    }
    Page page = m_page.finish(m_pageNumber, m_resources);
    page.setOutline(std::exchange(m_pageOutline, {}));
    m_sink(std::move(page));
}

void Generator::newPage()
{
    closePage();
    openPage();
}

} // namespace norva::reporting

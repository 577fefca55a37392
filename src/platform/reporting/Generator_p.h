// One generation of a report: walks the data once and produces pages one after the other, as
// many as the caller asks for at a time. Private to the report engine; Document drives it.
#pragma once

#include "DisplayList.h"
#include "Layout_p.h"
#include "TextMeasurer_p.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace norva::reporting {

class Band;
class Report;

class Generator
{
public:
    using PageSink = std::function<void(Page &&)>;

    // Takes the report's next generation serial; nothing runs before the first step().
    Generator(Report &report, PageSink sink);
    ~Generator();

    // Does the next piece of work: the start of the report, or one row with the bands it
    // brings. Pages completed meanwhile go to the sink. What a handler throws propagates, and
    // the generator must not be stepped again.
    void step();
    bool isFinished() const { return m_state == State::Finished; }
    std::uint64_t serial() const { return m_serial; }

private:
    enum class State { Start, Rows, Finished };

    void start();
    void processRow();
    void openPage();
    void closePage();
    void newPage();
    // Runs the band's handler, lays it out and puts it on the page, moving it to the next
    // page when it does not fit in what is left.
    void placeBand(const Band &band);
    // Places the headers of the groups that start with this row, from `first` in, moving them
    // together to the next page when they would leave no room for the row's detail band.
    void placeGroupHeaders(int first);
    void layoutBand(const Band &band, BandLayout &out);
    // Puts a laid-out band at the cursor, splitting it over pages only when it is taller than
    // the room of an empty page.
    void placeLayout(const BandLayout &layout);
    void put(const BandLayout::Entry &entry, double dy);
    void resetSums(int group);
    void addRowToSums();

    struct SumSlot
    {
        const RunningSumElement *element;
        int column; // in the report's data
        int resetGroup; // index in the report's groups, -1 for the whole report
    };

    Report &m_report;
    PageSink m_sink;
    std::uint64_t m_serial;
    State m_state = State::Start;
    DataSource *m_data = nullptr;
    std::shared_ptr<PageResources> m_resources;
    LayoutContext m_context;
    PageBuilder m_page;
    BandLayout m_layout; // the band being placed
    std::vector<BandLayout> m_headerLayouts; // by group: the headers being placed
    std::vector<OutlineEntry> m_pageOutline; // the outline entries of the page being made
    BandLayout m_furniture; // page header, page footer and repeated headers, which a page
                            // break opens while m_layout is still being placed
    int m_pageNumber = 0;
    double m_cursor = 0.0; // mm from the top of the paper where the next band goes
    double m_bodyBottom = 0.0; // mm from the top of the paper where the page footer starts
    bool m_bodyEmpty = true; // no band placed since the page header (repeated headers aside)
    std::vector<int> m_breakColumns;
    std::vector<bool> m_groupActive;
    int m_startGroupsFrom = 0;
    std::vector<SumSlot> m_sums;
};

} // namespace norva::reporting

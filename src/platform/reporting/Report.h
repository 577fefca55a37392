// The banded report model: page set-up, the data walked, bands and groups, handlers.
//
// Bands print in this order: page header at the top of every page; group headers when a group
// starts, outer before inner; the detail band once for every row; group footers when a group
// ends, inner before outer, with the group's last row current; the summary once after the last
// footers; the page footer at the bottom of every page. A band that does not fit in what is
// left of the page moves whole to the next page (only a band taller than a whole page is
// split between pages). A report without rows produces one blank page.
//
// A group starts at the first row, whenever its break column's value differs from the previous
// row's, and whenever an outer group starts. A group header marked "repeat" prints again at the
// top of every following page on which its group continues, after the page header.
//
// Generation (see Document.h) walks the data once and never changes the model except through
// the handlers. The model is not copyable; elements keep their addresses for handlers to hold.
#pragma once

#include "Band.h"
#include "DataSource.h"
#include "PageSetup.h"
#include "platform/format/FormatSettings.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace norva::reporting {

class Group
{
public:
    explicit Group(const QString &breakColumn) : m_breakColumn(breakColumn) { }
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    const QString &breakColumn() const { return m_breakColumn; }
    bool repeatHeader() const { return m_repeatHeader; }
    void setRepeatHeader(bool repeat) { m_repeatHeader = repeat; }
    Band &header() { return m_header; }
    Band &footer() { return m_footer; }
    const Band &header() const { return m_header; }
    const Band &footer() const { return m_footer; }

    // An entry of the document's outline (the preview's index, the PDF's bookmarks) where each
    // of the group's headers starts: the break value of the group's first row in this display
    // format ("dd/mm/yyyy"). Off unless set.
    void setOutline(const QString &displayFormat)
    {
        m_outline = true;
        m_outlineFormat = displayFormat;
    }
    bool hasOutline() const { return m_outline; }
    const QString &outlineFormat() const { return m_outlineFormat; }

private:
    QString m_breakColumn;
    bool m_repeatHeader = false;
    bool m_outline = false;
    QString m_outlineFormat;
    Band m_header;
    Band m_footer;
};

class Report
{
public:
    using Clock = std::function<QDateTime()>;

    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }
    void setPageSetup(const PageSetup &setup) { m_pageSetup = setup; }

    // The rows the report walks; not owned. A report without a data source has no rows.
    DataSource *dataSource() const { return m_data; }
    void setDataSource(DataSource *data) { m_data = data; }

    Band &pageHeader() { return m_pageHeader; }
    Band &detail() { return m_detail; }
    Band &summary() { return m_summary; }
    Band &pageFooter() { return m_pageFooter; }
    const Band &pageHeader() const { return m_pageHeader; }
    const Band &detail() const { return m_detail; }
    const Band &summary() const { return m_summary; }
    const Band &pageFooter() const { return m_pageFooter; }

    // Adds a group inside those added before (the first one added is the outermost).
    Group &addGroup(const QString &breakColumn);
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }

    // Runs each time a generation starts (preview and print alike), before anything is read.
    void setBeforePrint(Band::Handler handler) { m_beforePrint = std::move(handler); }
    const Band::Handler &beforePrint() const { return m_beforePrint; }

    // What the report's PDF states as its title and author: its caption and the user who runs
    // it. A before-print handler may set them. Default: empty.
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const QString &author() const { return m_author; }
    void setAuthor(const QString &author) { m_author = author; }

    // Separators and names for display formats. Default: the system locale's.
    const format::FormatSettings &formatSettings() const { return m_settings; }
    void setFormatSettings(const format::FormatSettings &settings) { m_settings = settings; }

    // Time source of the print date-time elements, read when each page starts. Default: the
    // local clock.
    const Clock &clock() const { return m_clock; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The element with this name in any band, or null; with a kind, null also when it has
    // another kind.
    Element *findElement(const QString &name) const;
    template<class T>
    T *find(const QString &name) const
    {
        return dynamic_cast<T *>(findElement(name));
    }
    // Every band: page header, group headers (outer first), detail, group footers (inner
    // first), summary, page footer.
    std::vector<const Band *> bands() const;

    // Engine internals: a number that changes each time a generation starts, so that a
    // document whose generation was overtaken by another one knows it must start again.
    std::uint64_t generationSerial() const { return m_generationSerial; }
    std::uint64_t beginGeneration() { return ++m_generationSerial; }

private:
    PageSetup m_pageSetup;
    DataSource *m_data = nullptr;
    Band m_pageHeader;
    Band m_detail;
    Band m_summary;
    Band m_pageFooter;
    std::vector<std::unique_ptr<Group>> m_groups;
    Band::Handler m_beforePrint;
    format::FormatSettings m_settings;
    Clock m_clock;
    QString m_title;
    QString m_author;
    std::uint64_t m_generationSerial = 0;
};

} // namespace norva::reporting

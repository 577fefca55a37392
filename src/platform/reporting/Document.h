// A generated report: the page cache, filled lazily as pages are asked for.
//
// Nothing is generated when a Document is made. Asking for page N generates the pages up to N
// that are not yet in the cache, walking the data only as far as they need; asking for the
// page count generates the rest. So the first page of a million-row report is ready as soon
// as that of a ten-row one. Pages are kept as display lists (DisplayList.h) and never change
// once made; references to them stay valid for the life of the Document.
//
// What a handler throws during generation ends it and reaches the caller that asked for the
// page; the pages made before stay valid, and asking for a later page throws the same failure
// again.
//
// Each Document is one generation (the report's before-print handler runs again for each).
// Two Documents of one report share its data cursor: when one starts generating while the
// other is incomplete, the other, asked for more pages later, starts its generation again
// from the first row, skips the pages it already has, and goes on from there.
#pragma once

#include "DisplayList.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <memory>

namespace norva::reporting {

class Generator;
class Report;

class Document
{
public:
    explicit Document(Report &report);
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    Report &report() const { return m_report; }

    // Page `index` (0-based). Throws ReportError when the report has fewer pages.
    const Page &page(int index);
    // Whether page `index` exists, generating up to it when needed.
    bool hasPage(int index);
    // Generates every page and returns how many there are (at least 1).
    int pageCount();

    // What is in the cache now, without generating anything.
    int generatedPageCount() const { return static_cast<int>(m_pages.size()); }
    bool isComplete() const { return m_complete; }
    // Memory held by the cached pages, in bytes.
    std::size_t cacheBytes() const;

private:
    // Generates until page `index` is in the cache or the report is complete.
    void generateUpTo(int index);

    Report &m_report;
    std::deque<Page> m_pages;
    std::unique_ptr<Generator> m_generator;
    int m_produced = 0; // pages the current generator made, including those skipped
    int m_skip = 0; // pages the current generator makes again after a restart
    bool m_complete = false;
    std::exception_ptr m_failure;
};

} // namespace norva::reporting

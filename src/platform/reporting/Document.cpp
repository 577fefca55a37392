// The page cache and the lazy drive of the generation.
#include "Document.h"

#include "Generator_p.h"
#include "Report.h"
#include "ReportError.h"

#include <limits>

namespace norva::reporting {

// Fills the page cache on demand by stepping one Generator until the wanted page exists or
// generation finishes. Pages arrive through the generator's callback into a deque, so references
// to earlier pages stay valid. A failure is stored and rethrown by any later call that needs more
// pages.
Document::Document(Report &report) : m_report(report) { }

Document::~Document() = default;

void Document::generateUpTo(int index)
{
    while (!m_complete && static_cast<int>(m_pages.size()) <= index) {
        if (m_failure)
            std::rethrow_exception(m_failure);
        // A changed serial makes a new generator start from the first row. Its callback drops the
        // first m_skip pages, which are already cached.
        if (!m_generator || m_generator->serial() != m_report.generationSerial()) {
            m_skip = static_cast<int>(m_pages.size());
            m_produced = 0;
            m_generator = std::make_unique<Generator>(m_report, [this](Page &&page) {
                if (m_produced++ >= m_skip)
                    m_pages.push_back(std::move(page));
            });
        }
        try {
            m_generator->step();
        } catch (...) {
            m_failure = std::current_exception();
            m_generator.reset();
            throw;
        }
        if (m_generator->isFinished()) {
            m_complete = true;
            m_generator.reset();
        }
    }
}

bool Document::hasPage(int index)
{
    if (index < 0)
        return false;
    generateUpTo(index);
    return index < static_cast<int>(m_pages.size());
}

const Page &Document::page(int index)
{
    if (!hasPage(index))
        throw ReportError(QStringLiteral("The report has no page %1").arg(index + 1));
    return m_pages[static_cast<std::size_t>(index)];
}

int Document::pageCount()
{
    generateUpTo(std::numeric_limits<int>::max() - 1);
    return static_cast<int>(m_pages.size());
}

std::size_t Document::cacheBytes() const
{
    std::size_t total = 0;
    for (const Page &page : m_pages)
        total += page.byteSize();
    return total;
}

} // namespace norva::reporting

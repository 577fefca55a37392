// The report model's bookkeeping: groups, element look-up, band order.
#include "Report.h"

namespace norva::reporting {

// The destructor is defined out of line here, so the class is polymorphic and subclasses are
// destroyed through a base pointer.
Element::~Element() = default;

Report::Report()
    : m_settings(format::FormatSettings::system()),
      m_clock([] { return QDateTime::currentDateTime(); })
{ }

Report::~Report() = default;

Group &Report::addGroup(const QString &breakColumn)
{
    // Groups are held through unique_ptr, so each Group, and the bands inside it, keeps its
    // address when the vector grows. The returned reference stays valid.
    m_groups.push_back(std::make_unique<Group>(breakColumn));
    return *m_groups.back();
}

std::vector<const Band *> Report::bands() const
{
    // With groups A then B added, the order is: page header, A header, B header, detail, B footer,
    // A footer, summary, page footer.
    std::vector<const Band *> out{ &m_pageHeader };
    for (const auto &g : m_groups)
        out.push_back(&g->header());
    out.push_back(&m_detail);
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        out.push_back(&(*it)->footer());
    out.push_back(&m_summary);
    out.push_back(&m_pageFooter);
    return out;
}

Element *Report::findElement(const QString &name) const
{
    // Bands are searched in bands() order and the first element with the name wins, so a duplicate
    // name resolves to the earliest band.
    for (const Band *band : bands())
        for (const auto &element : band->elements())
            if (element->name() == name)
                return element.get();
    return nullptr;
}

} // namespace norva::reporting

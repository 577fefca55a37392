// A synthetic purchase-order listing for the report engine's benchmark and sample pages: rows
// made on the fly (flat memory for any count) and a layout in the manner of the delivery
// forecast listing (title, filter lines, logo, check boxes, a repeated date group with a
// subtotal, a grand total, page footer with user, print time and page number).
#pragma once

#include "platform/reporting/DataSource.h"
#include "platform/reporting/Report.h"

#include <QImage>

#include <cstdint>

namespace norva::reporting::bench {

// `rows` detail rows, deterministic; a new delivery date every 37 rows.
class SyntheticOrders : public DataSource
{
public:
    explicit SyntheticOrders(std::int64_t rows) : m_rows(rows) { }

    QStringList columnNames() const override;
    void restart() override;
    bool isEmpty() const override { return m_rows == 0; }
    bool atEnd() const override { return m_atEnd; }
    void next() override;
    bool hasNext() const override { return m_index + 1 < m_rows; }
    db::Value value(int column) const override { return valueOf(m_index, column); }
    db::Value peek(int column) const override { return valueOf(m_index + 1, column); }
    using DataSource::value;

private:
    db::Value valueOf(std::int64_t row, int column) const;

    std::int64_t m_rows;
    std::int64_t m_index = 0;
    bool m_atEnd = true;
};

// Builds the listing on `report`, reading `data`; the report keeps pointers into itself only.
void buildSampleReport(Report &report, SyntheticOrders &data, const QImage &logo);

// A small made-up logo.
QImage sampleLogo();

} // namespace norva::reporting::bench

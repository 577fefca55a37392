// Helpers of the preview tests: a small listing report over rows held in memory, whose
// handlers count the generations and can be made to fail at a chosen row, and readers of the
// PDF files that printing writes (page count, title and text through poppler's tools).
#pragma once

#include "platform/reporting/MemoryDataSource.h"
#include "platform/reporting/Report.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace norva::printing::test {

// What a failing handler of the sample report throws.
class GenerationFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A4 listing: a 20 mm page header (title, "Página" and the page number) and one 10 mm detail
// line per row, "Linha <n>" with n from 1, so that 26 rows fill a page: 100 rows make 4 pages
// (rows 1-26, 27-52, 53-78, 79-100).
class SampleReport
{
public:
    static constexpr int RowsPerPage = 26;

    explicit SampleReport(int rows = 100);

    norva::reporting::Report report;
    std::unique_ptr<norva::reporting::MemoryDataSource> data;
    // How many times a generation started (the report's before-print handler ran).
    int generations = 0;
    // Runs before each detail line with its row number; what it throws ends the generation.
    std::function<void(int row)> beforeDetail;
};

// Output of a poppler tool run on a file (pdfinfo, pdftotext with "-" as output).
QString popplerOutput(const QString &tool, const QStringList &arguments);
// The page count and the title that pdfinfo reports.
int pdfPageCount(const QString &path);
QString pdfTitle(const QString &path);
// The text of the whole file, pages separated by form feeds.
QString pdfText(const QString &path);

} // namespace norva::printing::test

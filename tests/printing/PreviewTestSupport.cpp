// Helpers of the preview tests: the sample report and the PDF readers.
#include "PreviewTestSupport.h"

#include "platform/reporting/Element.h"

#include <QProcess>
#include <QRegularExpression>

namespace norva::printing::test {

using namespace norva::reporting;

SampleReport::SampleReport(int rows)
{
    // Rows are numbered from 1, so a count of zero or less leaves the source empty.
    std::vector<MemoryDataSource::Row> values;
    for (int i = 1; i <= rows; ++i)
        values.push_back({ norva::db::Value::integer(i),
                           norva::db::Value::text(QStringLiteral("Linha %1").arg(i)) });
    // The column names follow the order of each row's values: NUMERO, then TEXTO.
    data = std::make_unique<MemoryDataSource>(
            QStringList{ QStringLiteral("NUMERO"), QStringLiteral("TEXTO") }, std::move(values));
    report.setPageSetup(PageSetup{});
    report.setDataSource(data.get());
    // Both handlers capture this, so the object must stay at its address while the report runs.
    report.setBeforePrint([this] { ++generations; });

    Band &header = report.pageHeader();
    header.setHeight(20);
    header.add<TextElement>(Box{ 0, 2, 120, 6 }, QStringLiteral("Listagem de amostra"),
                            FontSpec::bolded(14));
    header.add<TextElement>(Box{ 170, 2, 12, 4 }, QStringLiteral("Página"), FontSpec::regular(8));
    header.add<PageNumberElement>(Box{ 184, 2, 10, 4 }, FontSpec::regular(8));
    header.add<RuleElement>(0.0, 12.0, 197.6);

    Band &detail = report.detail();
    detail.setHeight(10);
    detail.add<FieldElement>(Box{ 10, 2, 60, 5 }, QStringLiteral("TEXTO"), QString(),
                             FontSpec::regular(10));
    detail.setBeforePrint([this] {
        // An empty beforeDetail is skipped; otherwise it gets NUMERO of the row about to print,
        // and what it throws leaves the handler.
        if (beforeDetail)
            beforeDetail(static_cast<int>(data->value(QStringLiteral("NUMERO")).asInteger()));
    });
}

QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that fails to start, runs past 60 seconds or exits non-zero yields an empty string,
    // which the readers below turn into -1 or an empty title.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPageCount(const QString &path)
{
    // MultilineOption lets ^ match at each line of pdfinfo's output, so "Pages:          4" gives
    // 4.
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match =
            pages.match(popplerOutput(QStringLiteral("pdfinfo"), { path }));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString pdfTitle(const QString &path)
{
    const QRegularExpression title(QStringLiteral("^Title:\\s+(.*)$"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match =
            title.match(popplerOutput(QStringLiteral("pdfinfo"), { path }));
    // trimmed() drops trailing blanks and a carriage return that (.*) would keep.
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QString pdfText(const QString &path)
{
    // "-" sends the text to standard output, and -layout keeps the columns' positions.
    return popplerOutput(QStringLiteral("pdftotext"),
                         { QStringLiteral("-layout"), path, QStringLiteral("-") });
}

} // namespace norva::printing::test

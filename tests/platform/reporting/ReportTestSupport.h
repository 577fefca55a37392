// Helpers of the report engine tests: a Qt application for fonts and painting, pinned format
// settings and clock, and readers of the texts a page holds (from its display list, or from a
// PDF through poppler's pdftotext).
#pragma once

#include "platform/reporting/Document.h"
#include "platform/reporting/MemoryDataSource.h"
#include "platform/reporting/Report.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

// Failure messages show QString and QStringList values as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace norva::reporting::test {

format::FormatSettings brazil();
QDateTime fixedClock();

// A report on A4 with the Brazilian separators and the fixed clock.
void pinReport(Report &report);

db::Value txt(const char *s);
db::Value num(double v);
db::Value whole(std::int64_t v);

// A text run of a page with its top (baseline minus the font's ascent), all in mm.
struct PlacedText
{
    QString text;
    double x = 0.0;
    double top = 0.0;
    double baseline = 0.0;
    double right = 0.0; // x plus the measured width of the text
    bool clipped = false;
    double clipLeft = 0.0;
    double clipRight = 0.0;
    FontSpec font;
};

// The page's text runs in drawing order.
std::vector<PlacedText> textsOf(const Page &page);
// Only their texts, in drawing order.
QStringList stringsOf(const Page &page);
// The first run whose text is exactly `text`; fails the test when there is none.
PlacedText findText(const Page &page, const QString &text);
// Width of a text as the engine measures it, in mm.
double measuredWidth(const FontSpec &font, const QString &text);
// Ascent and line spacing of a font as the engine measures them, in mm.
double ascentOf(const FontSpec &font);
double lineSpacingOf(const FontSpec &font);

// One word of a PDF as pdftotext -bbox reports it, positions converted to mm.
struct PdfWord
{
    int page = 0; // 0-based
    QString text;
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
};
std::vector<PdfWord> pdfWords(const QString &pdfPath);
// Output of a poppler tool (pdfinfo, pdffonts) run on the file.
QString popplerOutput(const QString &tool, const QString &pdfPath);

// A program's standard output and error and its exit code (-1 when it did not run to its end).
struct ToolResult
{
    int exitCode = -1;
    QString output;
};
ToolResult runTool(const QString &program, const QStringList &arguments);

} // namespace norva::reporting::test

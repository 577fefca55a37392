// Helpers of the report engine tests; also starts the Qt application the tests need.
#include "ReportTestSupport.h"

#include "platform/reporting/TextMeasurer_p.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace norva::reporting::test {

namespace {

// Fonts and painting need a QGuiApplication (offscreen platform in the test runs).
class QtEnvironment : public ::testing::Environment
{
public:
    // SetUp runs once before the first test of the binary, since the environment is registered
    // globally below. argc and argv are static because QGuiApplication keeps references to them
    // for its whole lifetime, so they must outlive m_app.
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_reporting";
        static char *argv[] = { name, nullptr };
        m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Destroys the application after the last test, so no Qt object outlives it.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

// Registering through a namespace-scope initializer happens during static initialization, before
// gtest runs any test. gtest takes ownership of the environment object. The pointer is never read,
// hence maybe_unused.
[[maybe_unused]] ::testing::Environment *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

// Comma and dot as the two separators, with the pt_BR locale set on top, so number output in tests
// does not depend on the machine's locale.
format::FormatSettings brazil()
{
    format::FormatSettings s =
            format::FormatSettings::withSeparators(QLatin1Char(','), QLatin1Char('.'));
    s.locale = QLocale(QStringLiteral("pt_BR"));
    return s;
}

// A constant moment in local time, so any date or time a report prints is the same on every run.
QDateTime fixedClock()
{
    return QDateTime(QDate(2024, 5, 17), QTime(8, 30, 15));
}

// The clock is handed over as a function pointer, so the report calls fixedClock wherever it would
// otherwise read the current time.
void pinReport(Report &report)
{
    report.setPageSetup(PageSetup{});
    report.setFormatSettings(brazil());
    report.setClock(&fixedClock);
}

// Decodes from UTF-8, so literals with accented characters arrive intact.
db::Value txt(const char *s)
{
    return db::Value::text(QString::fromUtf8(s));
}
db::Value num(double v)
{
    return db::Value::real(v);
}
db::Value whole(std::int64_t v)
{
    return db::Value::integer(v);
}

// Uses the engine's shared measurer, so expected widths match the ones its layout used.
double measuredWidth(const FontSpec &font, const QString &text)
{
    return TextMeasurer::shared().width(font, text);
}

double ascentOf(const FontSpec &font)
{
    return TextMeasurer::shared().metrics(font).ascent;
}
double lineSpacingOf(const FontSpec &font)
{
    return TextMeasurer::shared().metrics(font).lineSpacing;
}

// Walks the page's display list and keeps only TextRun items. The font is resolved from the run's
// handle through the page resources. top and right are derived from it; for example, with a
// baseline at 20 mm and an ascent of 3.5 mm, top is 16.5 mm.
std::vector<PlacedText> textsOf(const Page &page)
{
    std::vector<PlacedText> out;
    page.forEach([&](const DisplayItem &item) {
        if (const auto *t = std::get_if<TextRun>(&item)) {
            PlacedText p;
            p.text = t->text;
            p.x = t->x;
            p.baseline = t->baseline;
            p.font = page.resources().font(t->font);
            p.top = t->baseline - ascentOf(p.font);
            p.right = t->x + measuredWidth(p.font, t->text);
            p.clipped = t->clipped;
            p.clipLeft = t->clipLeft;
            p.clipRight = t->clipRight;
            out.push_back(p);
        }
    });
    return out;
}

QStringList stringsOf(const Page &page)
{
    QStringList out;
    for (const PlacedText &t : textsOf(page))
        out << t.text;
    return out;
}

// A miss records a non-fatal failure that lists every text on the page and returns a zeroed
// PlacedText, so the test goes on.
PlacedText findText(const Page &page, const QString &text)
{
    for (const PlacedText &t : textsOf(page))
        if (t.text == text)
            return t;
    ADD_FAILURE() << "no text \"" << text.toStdString() << "\" on page " << page.number() << ": "
                  << stringsOf(page).join(QStringLiteral(" | ")).toStdString();
    return {};
}

// Waits up to 60 s. A timeout, a program that does not start or a nonzero exit code all fail the
// test and yield an empty string.
QString popplerOutput(const QString &tool, const QString &pdfPath)
{
    QProcess process;
    process.start(tool, { pdfPath });
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed on " << pdfPath.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Channels are merged, so output holds stdout and stderr interleaved. A nonzero exit code is
// returned to the caller, not treated as a failure. Only a timeout or a crash fails the test, and
// then exitCode stays -1.
ToolResult runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString()
                      << " did not run: " << process.errorString().toStdString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// With "-" as the output file, pdftotext writes its HTML to stdout. Each regex match is either a
// page opening or one word with its four point coordinates.
std::vector<PdfWord> pdfWords(const QString &pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  { QStringLiteral("-bbox"), pdfPath, QStringLiteral("-") });
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression pageOrWord(QStringLiteral(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    // Starts at -1 so the first "<page " match makes it 0, giving 0-based page numbers.
    int page = -1;
    const auto mm = [](const QString &pt) {
        return pointsToMm(pt.toDouble());
    };
    for (auto it = pageOrWord.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // &amp; is decoded last, so "&amp;lt;" becomes the literal "&lt;" rather than "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.push_back({ page, text, mm(m.captured(1)), mm(m.captured(2)), mm(m.captured(3)),
                          mm(m.captured(4)) });
    }
    return words;
}

} // namespace norva::reporting::test

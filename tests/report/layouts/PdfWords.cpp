// The pdftotext -bbox reader of the layout tests.
#include "PdfWords.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace norva::report::testing {

namespace {

// pdftotext reports boxes in PDF points (1/72 inch), and an inch is 25.4 mm, so one point is about
// 0.3528 mm. Every page size and word box read below is multiplied by this.
constexpr double MmPerPoint = 25.4 / 72.0;
constexpr double LineTolerance = 0.3; // mm between the tops of words on one line
constexpr double MaxWordGap = 3.0; // mm between the words of one phrase

// Turns the XML entities that pdftotext writes inside word text back into characters, so tests can
// compare against plain strings such as "0 - <Todas>".
QString unescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // "&amp;" is replaced last. A word that printed as "&lt;" is written "&amp;lt;", and it must
    // come out as "&lt;", not as "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// Expects the words already in the wanted order. The text is their texts joined by single spaces,
// and the box is the smallest box holding all of theirs.
PdfPhrase phraseOf(const std::vector<const PdfWord *> &words)
{
    PdfPhrase p;
    QStringList texts;
    // Start values that any real coordinate replaces. Both callers pass at least one word: lineAt
    // returns early on none, and findAll's run always holds `first`.
    p.left = p.top = 1e9;
    p.right = p.bottom = -1e9;
    for (const PdfWord *w : words) {
        texts << w->text;
        p.left = std::min(p.left, w->left);
        p.top = std::min(p.top, w->top);
        p.right = std::max(p.right, w->right);
        p.bottom = std::max(p.bottom, w->bottom);
    }
    p.text = texts.join(QLatin1Char(' '));
    return p;
}

} // namespace

QStringList PdfPage::texts() const
{
    QStringList list;
    for (const PdfWord &w : words)
        list << w.text;
    return list;
}

// For each word equal to the first token, grows a run one token at a time. The next word must have
// exactly the next token's text, a top within LineTolerance of the previous word's top, and a left
// edge between 0.1 mm before and MaxWordGap after the previous word's right edge.
std::vector<PdfPhrase> PdfPage::findAll(const QString &phrase) const
{
    // Splitting drops empty parts, so "a  b" looks for "a" then "b". An empty or all-space phrase
    // finds nothing.
    const QStringList tokens = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<PdfPhrase> found;
    if (tokens.isEmpty())
        return found;
    for (const PdfWord &first : words) {
        if (first.text != tokens.first())
            continue;
        // Every word that matches the first token starts its own candidate, so each place the
        // phrase prints gives one result.
        std::vector<const PdfWord *> run{ &first };
        for (qsizetype i = 1; i < tokens.size(); ++i) {
            const PdfWord *previous = run.back();
            const PdfWord *next = nullptr;
            for (const PdfWord &w : words) {
                if (w.text != tokens[i] || std::abs(w.top - previous->top) > LineTolerance)
                    continue;
                const double gap = w.left - previous->right;
                // Example: previous right 50.0 mm and candidate left 52.5 mm give a gap of 2.5,
                // which is kept; a left of 53.2 gives 3.2, which is skipped. The -0.1 admits boxes
                // that touch or overlap slightly.
                if (gap < -0.1 || gap > MaxWordGap)
                    continue;
                // Of several fitting words, the leftmost one is the continuation.
                if (!next || w.left < next->left)
                    next = &w;
            }
            // A token with no fitting word ends the run early, and the size check below then drops
            // this candidate.
            if (!next)
                break;
            run.push_back(next);
        }
        // Only runs that matched every token become phrases.
        if (run.size() == static_cast<std::size_t>(tokens.size()))
            found.push_back(phraseOf(run));
    }
    // Orders results top to bottom, then left to right at equal tops; find() relies on this to
    // return the topmost.
    std::sort(found.begin(), found.end(), [](const PdfPhrase &a, const PdfPhrase &b) {
        return a.top < b.top || (a.top == b.top && a.left < b.left);
    });
    return found;
}

// Runs the full search and keeps only the first result.
std::optional<PdfPhrase> PdfPage::find(const QString &phrase) const
{
    std::vector<PdfPhrase> all = findAll(phrase);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

// Collects every word whose top lies within `tolerance` of `top`, whatever its text, and orders
// them by left edge. pdftotext's reading order may differ from left to right.
PdfPhrase PdfPage::lineAt(double top, double tolerance) const
{
    std::vector<const PdfWord *> line;
    for (const PdfWord &w : words)
        if (std::abs(w.top - top) <= tolerance)
            line.push_back(&w);
    // No word on that line gives a default phrase: empty text and an all-zero box.
    if (line.empty())
        return {};
    std::sort(line.begin(), line.end(),
              [](const PdfWord *a, const PdfWord *b) { return a->left < b->left; });
    return phraseOf(line);
}

// Writes pdftotext's -bbox output to words.html inside a temporary directory, reads it, and parses
// it. The directory and the file are removed when `dir` goes out of scope, after the read.
std::vector<PdfPage> readPdfWords(const QString &pdfPath)
{
    QTemporaryDir dir;
    const QString html = dir.filePath(QStringLiteral("words.html"));
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdfPath, html });
    // waitForFinished returns false on a 60 s timeout or when the process could not start. Those
    // cases, a crash and a nonzero exit code all throw with whatever pdftotext wrote to stderr.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error("pdftotext failed: "
                                 + process.readAllStandardError().toStdString());
    QFile file(html);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("pdftotext wrote nothing");
    const QString content = QString::fromUtf8(file.readAll());

    // One alternation matches either a page element (groups 1 and 2) or a word element (groups 3
    // to 7). globalMatch yields them in document order, so each word lands on the latest page
    // seen. The word text stops at the first '<', which is why entities are unescaped afterwards.
    static const QRegularExpression pageOrWord(QStringLiteral(
            R"re(<page width="([\d.]+)" height="([\d.]+)">|)re"
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfPage> pages;
    for (auto it = pageOrWord.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 1 has text only when the page alternative matched.
        if (m.capturedLength(1) > 0) {
            PdfPage page;
            page.width = m.captured(1).toDouble() * MmPerPoint;
            page.height = m.captured(2).toDouble() * MmPerPoint;
            pages.push_back(page);
        } else if (!pages.empty()) {
            // Fields in PdfWord order: text, then xMin as left, yMin as top, xMax as right and
            // yMax as bottom, all converted to mm.
            pages.back().words.push_back(PdfWord{
                    unescape(m.captured(7)), m.captured(3).toDouble() * MmPerPoint,
                    m.captured(4).toDouble() * MmPerPoint, m.captured(5).toDouble() * MmPerPoint,
                    m.captured(6).toDouble() * MmPerPoint });
        }
    }
    return pages;
}

} // namespace norva::report::testing

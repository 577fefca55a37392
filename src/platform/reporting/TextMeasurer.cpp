// Design-metric text measurement: per-style advance and pair-kerning tables at a 2048-pixel em.
#include "TextMeasurer_p.h"

#include <QCoreApplication>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace norva::reporting {

namespace {

// Measuring at an em of 2048 pixels reads the advances of fonts designed on a 2048-unit em
// (Arial, Liberation Sans) exactly, in whole units.
constexpr double EmPixels = 2048.0;
// Characters below this value are cached in flat arrays of this many entries. Characters above it
// go to hash maps.
constexpr char16_t LatinEnd = 0x250;
// Kerning smaller than this is taken as zero, so rounding noise from subtracting advances does not
// count as kerning.
constexpr double Epsilon = 1e-9;
// All ones marks a glyph slot not yet looked up, because glyph index 0 is itself a possible
// result.
constexpr quint32 NoGlyph = 0xffffffffu;
// The private em and the public EmUnits must agree, since simpleGlyphs() hands out em-pixel
// figures labelled as EmUnits.
static_assert(EmPixels == TextMeasurer::EmUnits);

// Characters drawn glyph by glyph: Latin letters, general punctuation (dashes, quotes,
// ellipsis), currency and letter-like symbols. No controls, no bidirectional marks.
bool inRepertoire(char16_t c)
{
    // Below LatinEnd, everything from space up is accepted except 0x7f–0x9f and 0xad. For example,
    // 'A' and 'é' pass, while tab (0x09) and 0x85 fail.
    if (c < LatinEnd)
        return c >= 0x20 && !(c >= 0x7f && c < 0xa0) && c != 0xad;
    // The gap 0x2028–0x202f, and everything from 0x205f up to the currency block, fall outside.
    if (c >= 0x2010 && c < 0x2028)
        return true;
    if (c >= 0x2030 && c < 0x205f)
        return true;
    return (c >= 0x20a0 && c < 0x20c0) || (c >= 0x2100 && c < 0x2150);
}

// style() registers this as a Qt post routine, so the shared instance drops its fonts when the
// application object goes.
void releaseSharedFonts()
{
    TextMeasurer::shared().clear();
}

// The point size is zeroed so that every size of one family, weight and slant shares one Style.
FontSpec styleKey(const FontSpec &spec)
{
    FontSpec key = spec;
    key.pointSize = 0.0;
    return key;
}

} // namespace

QFont makeQFont(const FontSpec &spec)
{
    QFont font;
    // Arial where it is installed, else its metric twin. The names are copied: Qt's font cache
    // keeps them for the life of the process, and a literal's text lives in the constant data
    // of the library that wrote it, which a host may unload (the module's library).
    font.setFamilies({ QString(spec.family.constData(), spec.family.size()),
                       QString::fromLatin1("Liberation Sans") });
    font.setPointSizeF(spec.pointSize);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    // Unhinted outlines give design metrics, not metrics snapped to a device's pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

// One family, weight and slant measured at an em of EmPixels. Its per-character and per-pair
// figures are measured on first use and cached for later calls.
struct TextMeasurer::Style
{
    explicit Style(const FontSpec &spec) : key(styleKey(spec))
    {
        FontSpec sized = spec;
        sized.pointSize = 12.0;
        QFont font = makeQFont(sized);
        // Setting the pixel size last overrides the point size, so the font has an em of EmPixels
        // whatever the spec's size.
        font.setPixelSize(static_cast<int>(EmPixels));
        em = std::make_unique<QFontMetricsF>(font);
        // The raw font comes from the same QFont, so glyph indexes and character support match the
        // metrics.
        raw = QRawFont::fromFont(font);
        ascent = em->ascent();
        descent = em->descent();
        lineSpacing = em->lineSpacing();
        // Negative or all-ones values mark entries not yet measured.
        latin.fill(-1.0);
        latinSupported.fill(-1);
        latinGlyph.fill(NoGlyph);
        layoutFont = font;
    }

    quint32 glyph(char16_t c)
    {
        const auto lookUp = [&] {
            const QChar ch(c);
            quint32 index = 0;
            int count = 1;
            // Index 0 is returned when the lookup fails or the character maps to more than one
            // glyph.
            if (!raw.glyphIndexesForChars(&ch, 1, &index, &count) || count != 1)
                index = 0;
            return index;
        };
        if (c < LatinEnd) {
            quint32 &slot = latinGlyph[c];
            if (slot == NoGlyph)
                slot = lookUp();
            return slot;
        }
        auto it = otherGlyph.find(c);
        if (it == otherGlyph.end())
            it = otherGlyph.emplace(c, lookUp()).first;
        return it->second;
    }

    double advance(char16_t c)
    {
        if (c < LatinEnd) {
            double &slot = latin[c];
            if (slot < 0.0)
                slot = em->horizontalAdvance(QChar(c));
            return slot;
        }
        auto it = other.find(c);
        if (it == other.end())
            it = other.emplace(c, em->horizontalAdvance(QChar(c))).first;
        return it->second;
    }

    double measureKern(char16_t a, char16_t b)
    {
        const QChar both[] = { QChar(a), QChar(b) };
        // Kerning is the width of the pair shaped together less the two separate advances. For
        // instance, if "AV" measures 2600 and each letter 1366, k is -132.
        const double k = em->horizontalAdvance(QString(both, 2)) - advance(a) - advance(b);
        return std::fabs(k) < Epsilon ? 0.0 : k;
    }

    // What shaping the pair together adds to the two advances: the font's kerning. Pairs of
    // Latin-1 characters, all that Portuguese text needs, sit in a flat table.
    double kern(char16_t a, char16_t b)
    {
        // The key is (a << 8) | b; 'A' (0x41) followed by 'V' (0x56) uses slot 0x4156. The
        // 65,536-entry table is allocated on the first Latin-1 pair, and NaN marks unmeasured
        // slots because 0 is a valid kerning.
        if (a < 0x100 && b < 0x100) {
            if (latinKerning.empty())
                latinKerning.assign(0x10000, std::numeric_limits<float>::quiet_NaN());
            float &slot = latinKerning[(static_cast<std::size_t>(a) << 8) | b];
            if (std::isnan(slot))
                slot = static_cast<float>(measureKern(a, b));
            return slot;
        }
        // Other pairs key a hash map on (a << 16) | b.
        const std::uint32_t pair = (static_cast<std::uint32_t>(a) << 16) | b;
        auto it = kerning.find(pair);
        if (it == kerning.end())
            it = kerning.emplace(pair, measureKern(a, b)).first;
        return it->second;
    }

    bool supports(char16_t c)
    {
        const auto measure = [&] {
            // An invalid raw font supports nothing, which sends every text to the shaped path.
            return raw.isValid() && raw.supportsCharacter(QChar(c));
        };
        if (c < LatinEnd) {
            std::int8_t &slot = latinSupported[c];
            if (slot < 0)
                slot = measure() ? 1 : 0;
            return slot == 1;
        }
        auto it = supported.find(c);
        if (it == supported.end())
            it = supported.emplace(c, measure()).first;
        return it->second;
    }

    bool isSimple(const QString &text)
    {
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            // One unsupported or out-of-repertoire character sends the whole text through Qt's
            // shaping.
            if (!inRepertoire(c) || !supports(c))
                return false;
        }
        return true;
    }

    // Sum of advances and kerning of a simple text, in em pixels.
    double simpleWidth(const QString &text)
    {
        double w = 0.0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            w += advance(c);
            // Kerning is added only between neighbours. "ab" sums advance(a) + kern(a, b) +
            // advance(b).
            if (i + 1 < n)
                w += kern(c, text[i + 1].unicode());
        }
        return w;
    }

    FontSpec key;
    std::unique_ptr<QFontMetricsF> em;
    QRawFont raw;
    double ascent = 0.0;
    double descent = 0.0;
    double lineSpacing = 0.0;
    std::array<double, LatinEnd> latin{};
    std::unordered_map<char16_t, double> other;
    std::vector<float> latinKerning; // 256 × 256, NaN until measured
    std::unordered_map<std::uint32_t, double> kerning;
    std::array<std::int8_t, LatinEnd> latinSupported{}; // -1 until known
    std::unordered_map<char16_t, bool> supported;
    std::array<quint32, LatinEnd> latinGlyph{}; // NoGlyph until known
    std::unordered_map<char16_t, quint32> otherGlyph;
    QFont layoutFont; // at an em of EmPixels pixels
};

TextMeasurer &TextMeasurer::shared()
{
    // The function-local static is built on first call through the tag constructor, which sets
    // m_shared.
    static TextMeasurer instance{ SharedInstance() };
    return instance;
}

TextMeasurer::TextMeasurer() = default;

TextMeasurer::TextMeasurer(SharedInstance) : m_shared(true) { }

TextMeasurer::~TextMeasurer()
{
    // When the library is unloaded before the application object goes, the routine must not
    // be left behind pointing into it.
    if (m_shared)
        qRemovePostRoutine(releaseSharedFonts);
}

void TextMeasurer::clear()
{
    // m_last is cleared as well, so it cannot point into a destroyed Style.
    m_last = nullptr;
    m_styles.clear();
}

TextMeasurer::Style &TextMeasurer::style(const FontSpec &spec)
{
    // Point size is not compared, matching styleKey().
    const auto matches = [&](const Style &s) {
        return s.key.bold == spec.bold && s.key.italic == spec.italic
                && s.key.family == spec.family;
    };
    // Repeated calls with one style skip the scan.
    if (m_last && matches(*m_last))
        return *m_last;
    for (const auto &s : m_styles)
        if (matches(*s)) {
            m_last = s.get();
            return *s;
        }
    // Registration happens when the shared instance creates a style while empty: on first use, and
    // again after a clear(). The destructor removes it.
    if (m_styles.empty() && m_shared)
        qAddPostRoutine(releaseSharedFonts);
    m_styles.push_back(std::make_unique<Style>(spec));
    m_last = m_styles.back().get();
    return *m_styles.back();
}

double TextMeasurer::emToMm(const FontSpec &spec, double em)
{
    // Em pixels are scaled linearly to the size. For example, 1024 units at 10 pt is half of
    // pointsToMm(10).
    return em / EmPixels * pointsToMm(spec.pointSize);
}

TextMeasurer::FontMetrics TextMeasurer::metrics(const FontSpec &spec)
{
    const Style &s = style(spec);
    return FontMetrics{ emToMm(spec, s.ascent), emToMm(spec, s.descent),
                        emToMm(spec, s.lineSpacing) };
}

double TextMeasurer::width(const FontSpec &spec, const QString &text)
{
    // Empty text returns 0 without creating a style.
    if (text.isEmpty())
        return 0.0;
    Style &s = style(spec);
    // Simple text uses the same sums the painter places glyphs with. Other text uses Qt's advance
    // of the whole string.
    return emToMm(spec, s.isSimple(text) ? s.simpleWidth(text) : s.em->horizontalAdvance(text));
}

bool TextMeasurer::isSimple(const FontSpec &spec, const QString &text)
{
    return style(spec).isSimple(text);
}

void TextMeasurer::glyphOffsets(const FontSpec &spec, const QString &text, QList<quint32> &glyphs,
                                std::vector<double> &offsets)
{
    Style &s = style(spec);
    glyphs.resize(text.size());
    offsets.resize(static_cast<std::size_t>(text.size()));
    double x = 0.0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The offset is taken before this character's advance, so offset i is where glyph i
        // starts; the first offset is 0.
        offsets[static_cast<std::size_t>(i)] = emToMm(spec, x);
        const char16_t c = text[i].unicode();
        glyphs[i] = s.glyph(c);
        x += s.advance(c);
        if (i + 1 < text.size())
            x += s.kern(c, text[i + 1].unicode());
    }
}

bool TextMeasurer::simpleGlyphs(const FontSpec &spec, const QString &text, std::vector<Glyph> &out)
{
    Style &s = style(spec);
    const qsizetype n = text.size();
    out.resize(static_cast<std::size_t>(n));
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i];
        // Returns at the first failing character, leaving `out` sized n and only partly filled.
        if (!inRepertoire(c) || !s.supports(c))
            return false;
        Glyph &g = out[static_cast<std::size_t>(i)];
        g.index = s.glyph(c);
        g.character = c;
        g.advance = s.advance(c);
        // The last glyph has no following neighbour, so its kern is 0.
        g.kern = i + 1 < n ? s.kern(c, chars[i + 1]) : 0.0;
    }
    return true;
}

QList<QGlyphRun> TextMeasurer::shapedGlyphs(const FontSpec &spec, const QString &text)
{
    Style &s = style(spec);
    // Laid out at the style's layout font, so run positions come out in EmUnits.
    QTextLayout layout(text, s.layoutFont);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setNumColumns(static_cast<int>(text.size()) + 1);
    layout.endLayout();
    if (!line.isValid())
        return {};
    QList<QGlyphRun> runs = layout.glyphRuns();
    // Subtracting the line's baseline origin makes positions relative to the start of the
    // baseline.
    const QPointF baseline(line.x(), line.y() + line.ascent());
    for (QGlyphRun &run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &p : positions)
            p -= baseline;
        run.setPositions(positions);
    }
    return runs;
}

QRawFont TextMeasurer::rawFont(const FontSpec &spec)
{
    return style(spec).raw;
}

QStringList TextMeasurer::wrap(const FontSpec &spec, const QString &text, double width)
{
    // CRLF is replaced first, so "\r\n" becomes one break, not two.
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const auto fits = [&](const QString &s) {
        // The small tolerance keeps a text measuring exactly the width from failing through
        // rounding.
        return this->width(spec, s) <= width + 1e-6;
    };
    QStringList lines;
    // Every paragraph yields at least one line, so "a\n\nb" gives "a", "", "b".
    for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
        QString line;
        // Skipping empty parts collapses runs of spaces, so joined lines have single spaces and no
        // trailing ones.
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fits(candidate)) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            // A word wider than the line breaks where it must, at least one character a line.
            while (!fits(word)) {
                // Starting at one character guarantees progress even when a single character is
                // wider than the line. The loop never keeps the whole word, since the whole word
                // does not fit.
                qsizetype keep = 1;
                while (keep + 1 < word.size() && fits(word.left(keep + 1)))
                    ++keep;
                // If the cut would separate a high surrogate from its low one, the pair is kept
                // together.
                if (word[keep - 1].isHighSurrogate() && keep < word.size())
                    ++keep;
                lines << word.left(keep);
                word = word.mid(keep);
            }
            // The remainder that fits starts the next line and may gain further words.
            line = word;
        }
        lines << line;
    }
    return lines;
}

} // namespace norva::reporting

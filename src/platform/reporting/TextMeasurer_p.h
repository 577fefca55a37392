// Text measurement and glyph placement shared by layout and painting.
//
// Every text is measured with the font's design metrics, never with a screen's: each font
// style (family, weight, slant) is measured once at an em of 2048 pixels, unhinted, and every
// size scales those figures linearly. The painter places the glyphs of ordinary Latin text at
// exactly the offsets this measurer computed (glyph advances plus pair kerning), so a text is
// as wide in the preview, on paper and in the PDF as the layout measured it. Text outside that
// repertoire (other scripts, combining marks) is measured and drawn by Qt's shaping instead.
//
// One shared instance serves the GUI thread; it lives as long as the application object. A
// thread that measures or places text beside it (the PDF writer's) has an instance of its own:
// an instance is used by one thread at a time, and every instance gives the same figures.
// Private to the report engine.
#pragma once

#include "Geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace norva::reporting {

// The QFont that draws `spec` at its point size on a device of the resolution it is used with.
QFont makeQFont(const FontSpec &spec);

class TextMeasurer
{
public:
    // The GUI thread's instance.
    static TextMeasurer &shared();
    // An instance of one's own, for another thread; it must go before the application object.
    TextMeasurer();
    ~TextMeasurer();
    TextMeasurer(const TextMeasurer &) = delete;
    TextMeasurer &operator=(const TextMeasurer &) = delete;

    // Forgets every font. Runs when the application object goes, since fonts must not outlive
    // it; they are measured again for a later one.
    void clear();

    struct FontMetrics
    {
        double ascent = 0.0; // mm above the baseline
        double descent = 0.0; // mm below the baseline
        double lineSpacing = 0.0; // mm from one baseline to the next
    };

    FontMetrics metrics(const FontSpec &spec);
    // Width of the text on one line, in mm.
    double width(const FontSpec &spec, const QString &text);
    // The text broken into lines no wider than `width` mm: at spaces, and inside a word only
    // when the word alone is wider. Line breaks in the text are kept; lines carry no trailing
    // spaces.
    QStringList wrap(const FontSpec &spec, const QString &text, double width);

    // Whether the text is drawn glyph by glyph at the offsets of glyphOffsets().
    bool isSimple(const FontSpec &spec, const QString &text);
    // For a simple text: the glyph of each character and its offset from the start of the run,
    // in mm. Precondition: isSimple().
    void glyphOffsets(const FontSpec &spec, const QString &text, QList<quint32> &glyphs,
                      std::vector<double> &offsets);
    // The physical font of the style; its pixel size is to be set by the user.
    QRawFont rawFont(const FontSpec &spec);

    // Design units: the advances and kerning below are in units of an em of EmUnits, the size
    // at which every text is measured.
    static constexpr double EmUnits = 2048.0;
    struct Glyph
    {
        quint32 index = 0; // in the style's raw font
        char16_t character = 0;
        double advance = 0.0; // EmUnits
        double kern = 0.0; // EmUnits added between this glyph and the next one
    };
    // For a simple text: one glyph per character, as glyphOffsets() places them, and true;
    // false (and `out` unspecified) for any other text.
    bool simpleGlyphs(const FontSpec &spec, const QString &text, std::vector<Glyph> &out);
    // For any other text: Qt's shaping of it at an em of EmUnits pixels (font fallback
    // included), as width() measured it; positions in EmUnits from the start of the baseline.
    QList<QGlyphRun> shapedGlyphs(const FontSpec &spec, const QString &text);

private:
    struct Style;
    Style &style(const FontSpec &spec);
    static double emToMm(const FontSpec &spec, double em);

    struct SharedInstance
    {
    };
    explicit TextMeasurer(SharedInstance);

    std::vector<std::unique_ptr<Style>> m_styles;
    Style *m_last = nullptr; // the style asked for last, checked first
    bool m_shared = false; // shared(): forgets its fonts when the application object goes
};

} // namespace norva::reporting

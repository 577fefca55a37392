// A TrueType font as the PDF writer embeds it: the font file rebuilt from the tables of the
// very font Qt measures and draws with (so the embedded glyphs are those the layout measured,
// whatever file fontconfig chose), the figures of its font descriptor, and its subset to the
// glyphs a document uses, made by HarfBuzz with the glyph ids kept. Private to the report
// engine.
#pragma once

#include <QByteArray>
#include <QRawFont>

#include <vector>

namespace norva::reporting::pdf {

struct FontFile
{
    QByteArray sfnt; // a complete TrueType file; empty when the font has no TrueType outlines
    QByteArray postScriptName; // as the font names itself, letters, digits and '-' only
    // Font descriptor figures, in thousandths of the em.
    double bbox[4] = { 0, 0, 0, 0 };
    double ascent = 0.0;
    double descent = 0.0;
    double capHeight = 0.0;
    double italicAngle = 0.0; // degrees
    bool fixedPitch = false;
    bool serif = false;
    int weight = 400;
};

// Reads the font's tables. The result's sfnt is empty for a font without 'glyf' outlines.
FontFile readFontFile(const QRawFont &font);

// The font file reduced to `glyphs` (and the missing glyph 0), glyph ids unchanged. Throws
// ReportError when HarfBuzz cannot subset it.
QByteArray subsetFontFile(const QByteArray &sfnt, const std::vector<unsigned> &glyphs);

} // namespace norva::reporting::pdf

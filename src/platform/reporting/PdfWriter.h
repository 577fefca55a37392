// The engine's own PDF writer: display lists straight to PDF syntax, one page at a time.
//
// What a page becomes:
// - each text run one text operator, in a Type 0 font (CIDFontType2, Identity-H) whose glyph
//   widths are the advances the layout measured with, so a run ends where the layout says; a
//   kerning pair is a TJ adjustment, and nothing else is. Texts that Qt shapes (other scripts,
//   combining marks) keep Qt's glyph positions, in whichever font Qt chose for them; when their
//   glyphs do not stand one for one for their characters, they carry their text as ActualText.
//   The operators of a text already written in a font are reused for its next occurrences;
// - rules and check boxes as path operators, images as image XObjects, each written once per
//   document and drawn from every page that shows it;
// - the page's operators as one deflate-compressed content stream.
//
// A page is written to the file when addPage() is called and nothing of it is kept: what stays
// in memory until finish() is the set of glyphs used per font, the images already written, the
// bounded cache of text operators, and for the cross-reference table 20 bytes a page (two
// objects). finish() subsets the embedded TrueType fonts (HarfBuzz) to those glyphs, writes
// ToUnicode maps (text can be searched and extracted), the document information, the
// cross-reference table and the trailer. A font without TrueType outlines (a CFF fallback font
// that Qt might pick for a script Liberation Sans lacks) is named but not embedded.
//
// Encoding, deflating and writing happen on a thread of the writer's own, page after page, at
// most a few pages behind the layout; a failure there is thrown by the next addPage() or by
// finish(). addPage() keeps a copy of the page until then.
//
// The file is written atomically (AtomicFile): it appears only when finish() succeeds; a failure
// or a writer destroyed before finish() leaves no file and keeps the previous file of that name.
// Every failure throws ReportError with a message for the user.
//
// Fonts come from a TextMeasurer of the writer's own, so a Qt application is needed, as for the
// layout itself; the writer is used from one thread (the layout's).
#pragma once

#include "DisplayList.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace norva::reporting {

// The document information dictionary.
struct PdfInfo
{
    QString title;
    QString author;
    QString creator = QStringLiteral("Norva");
    QDateTime created; // invalid: the time finish() runs
};

class PdfWriter
{
public:
    // Opens the temporary file and writes the header. Throws ReportError.
    explicit PdfWriter(const QString &path);
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    // Writes the page as the next page of the document.
    void addPage(const Page &page);
    // Pages added so far.
    int pageCount() const;
    // Bytes written so far.
    std::uint64_t size() const;

    // Writes fonts, resources, page tree, information, cross-reference table and trailer, and
    // puts the file in place. The writer is done afterwards, also when it throws.
    void finish(const PdfInfo &info);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace norva::reporting

// Reading a PDF back for layout tests: every word of every page with its box in millimetres
// from the top-left corner of the paper, as poppler's `pdftotext -bbox` reports it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norva::report::testing {

struct PdfWord
{
    QString text;
    double left = 0; // mm
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A run of words printed side by side on one line, and the box around them.
struct PdfPhrase
{
    QString text; // the words joined by single spaces
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct PdfPage
{
    double width = 0; // mm
    double height = 0;
    std::vector<PdfWord> words; // in pdftotext's reading order

    // The texts of all words, in reading order.
    QStringList texts() const;
    // Every place where the words of `phrase` (split at spaces) follow one another on one line,
    // each starting less than 3 mm after the previous one ends; top to bottom.
    std::vector<PdfPhrase> findAll(const QString &phrase) const;
    // The first of findAll(phrase), if any.
    std::optional<PdfPhrase> find(const QString &phrase) const;
    // The words whose top lies within `tolerance` mm of `top`, left to right, as one phrase
    // (empty text when there is none).
    PdfPhrase lineAt(double top, double tolerance = 0.3) const;
};

// Runs pdftotext on `pdfPath`; throws std::runtime_error when it fails.
std::vector<PdfPage> readPdfWords(const QString &pdfPath);

} // namespace norva::report::testing

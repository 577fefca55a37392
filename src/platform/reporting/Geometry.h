// Units and small value types of the report model.
//
// Every length of the report engine is in millimetres: an element's box from the left margin
// and from the top of its band, a page item from the top-left corner of the paper. Font sizes
// are in points (1/72 inch), as printers and the layouts state them.
#pragma once

#include <QString>

namespace norva::reporting {

inline constexpr double MmPerInch = 25.4;
inline constexpr double PointsPerInch = 72.0;
inline constexpr double pointsToMm(double pt)
{
    return pt * MmPerInch / PointsPerInch;
}
inline constexpr double mmToPoints(double mm)
{
    return mm * PointsPerInch / MmPerInch;
}

// A rectangle in millimetres.
struct Box
{
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool operator==(const Box &) const = default;
};

// Horizontal placement of a text in its box.
enum class Align { Left, Center, Right };

// A font as the layouts name it. The default family "Arial" is drawn with Liberation Sans,
// which has the same metrics, wherever Arial itself is not installed.
struct FontSpec
{
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;
    QString family = QStringLiteral("Arial");

    static FontSpec regular(double pt) { return FontSpec{ pt, false, false }; }
    static FontSpec bolded(double pt) { return FontSpec{ pt, true, false }; }
    static FontSpec italicised(double pt) { return FontSpec{ pt, false, true }; }

    bool operator==(const FontSpec &) const = default;
};

} // namespace norva::reporting

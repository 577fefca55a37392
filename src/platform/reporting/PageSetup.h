// Paper and margins of a report, in millimetres. The default is A4 portrait (210 × 297 mm) with
// margins of 6.35 mm on every side.
#pragma once

namespace norva::reporting {

struct PageSetup
{
    double paperWidth = 210.0;
    double paperHeight = 297.0;
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;

    double printableWidth() const { return paperWidth - marginLeft - marginRight; }
    double printableHeight() const { return paperHeight - marginTop - marginBottom; }

    bool operator==(const PageSetup &) const = default;
};

} // namespace norva::reporting

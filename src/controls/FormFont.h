// The font the module's report windows were laid out with: "MS Sans Serif" 8 points, which is
// 11 pixels at the 96 dpi of the design.
#pragma once

#include <QFont>

namespace norva::controls {

// "MS Sans Serif" at 11 pixels; where it is not installed, a sans serif of Arial's widths
// ("Liberation Sans", then "Arial"), so that captions stay within the controls' design sizes.
QFont designFont();

} // namespace norva::controls

// The module-wide format settings: the separators of the user's locale and the short date
// format that the load step sets to "dd/mm/yyyy". Every conversion between a date and its text
// that uses the default format reads these settings (for example a period text).
#pragma once

#include "platform/format/FormatSettings.h"

#include <QString>

namespace norva::module {

// The settings in force now: the system locale's separators and names, with the module's
// short date format.
norva::format::FormatSettings moduleFormatSettings();

// The module-wide short date format ("ddddd" of a date pattern).
QString shortDateFormat();
void setShortDateFormat(const QString &format);

} // namespace norva::module

// Dates and times as text, with FormatDateTime-style patterns ("dd/mm/yyyy", "dd/mm/yyyy hh:nn").
//
// Specifiers, case-insensitive:
//   d dd        day without / with a leading zero;  ddd dddd  short / long day name
//   ddddd       the short date format of the settings
//   m mm        month without / with a leading zero; mmm mmmm short / long month name;
//               but "m" and "mm" right after an "h" or "hh" (other letters reset this, "/",
//               ":" and spaces do not) mean minutes, as in "hh:mm"
//   yy yyyy     two-digit / four-digit year (a run of 1-2 letters is yy, 3 or more yyyy)
//   h hh        hour 0-23 without / with a leading zero (0-12 when "am/pm" or "a/p" is present)
//   n nn        minute;  s ss  second;  z zzz  milliseconds without / with leading zeros
//   am/pm a/p   "am"/"pm" or "a"/"p", in the case written
//   t tt        short / long time format of the settings;  c  short date, then the long time
//               when the time of day is not midnight
//   /  :        the date and the time separator of the settings
//   "..." '...' literal text; any other character prints as it stands
// An empty pattern means "c". An invalid date-time prints as empty text.
#pragma once

#include "FormatSettings.h"

#include <QDateTime>
#include <QString>

namespace norva::format {

QString formatDateTime(const QString &pattern, const QDateTime &value,
                       const FormatSettings &settings = FormatSettings::system());

} // namespace norva::format

// The text a field prints for a database value and a display format.
//
//   null               empty text
//   whole number       formatInteger(format) (no format: plain digits, no grouping)
//   floating point     formatFloat(format)   (no format: the general form)
//   text               as stored (a display format does not apply to text)
//   date-time          formatDateTime(format) (no format: "dd/mm/yyyy", with " hh:nn:ss" when
//                      the time of day is not midnight)
//   bytes              empty text
#pragma once

#include "platform/db/Value.h"
#include "platform/format/FormatSettings.h"

#include <QString>

namespace norva::reporting {

QString displayText(const db::Value &value, const QString &displayFormat,
                    const format::FormatSettings &settings);

} // namespace norva::reporting

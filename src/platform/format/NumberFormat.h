// Numbers as text: FormatFloat-style patterns, the general form, and the fixed and grouped
// forms of the numeric edit control.
//
// Patterns ("#,0.00;-#,0.00", "#,0.000000;(#,0.000000)", ",0.000000", "Total:,0"):
//   - up to three sections separated by ";": positive (and zero), negative, zero. With a second
//     section a negative value prints without its minus sign, through that section's own text;
//     with one section it prints with a leading minus sign. An empty second or third section
//     means the first. A value that rounds to zero is formatted as zero (third section, or the
//     first one, never with a minus sign).
//   - "0" a digit that is always printed, "#" a digit printed only when significant; the first
//     "." marks the decimal point; the count of placeholders after it is the count of decimals,
//     the position of its last "0" the count that is always printed; integer digits beyond the
//     placeholders are printed before the first one.
//   - "," anywhere before the decimal point groups the integer digits by thousands.
//   - text in double or single quotes, and any other character, is printed as it stands.
//   - an empty pattern means the general form.
// Values round half away from zero on their decimal digits (see Decimal.h), carry at most 18
// significant digits, and a value with more than 18 integer digits prints in the general form.
// NaN and infinities print as "NAN", "INF" and "-INF".
//
// General form: at most 15 significant digits, no grouping, no trailing zeros; scientific
// notation ("1,5E+20", "1E-5") below 0.0001 or from 10^15 up.
#pragma once

#include "Decimal.h"
#include "FormatSettings.h"

#include <QString>

#include <cstdint>

namespace norva::format {

QString formatFloat(const QString &pattern, double value,
                    const FormatSettings &settings = FormatSettings::system());
QString formatFloat(const QString &pattern, const Decimal &value,
                    const FormatSettings &settings = FormatSettings::system());
// Whole numbers keep all their digits (a double would lose those beyond 2^53).
QString formatInteger(const QString &pattern, std::int64_t value,
                      const FormatSettings &settings = FormatSettings::system());

QString formatGeneral(double value, const FormatSettings &settings = FormatSettings::system());
QString formatGeneral(const Decimal &value,
                      const FormatSettings &settings = FormatSettings::system());

// Numeric edit control forms. fixed: optional minus sign, integer digits without grouping,
// then, when decimals > 0, the decimal separator and exactly `decimals` digits. grouped: the
// same with the thousands separator between every three integer digits. Both carry at most
// 18 significant digits (digits past them print as zeros) and fall back to the general form
// beyond 18 integer digits.
QString formatFixed(double value, int decimals,
                    const FormatSettings &settings = FormatSettings::system());
QString formatGrouped(double value, int decimals,
                      const FormatSettings &settings = FormatSettings::system());
QString formatFixed(const Decimal &value, int decimals,
                    const FormatSettings &settings = FormatSettings::system());
QString formatGrouped(const Decimal &value, int decimals,
                      const FormatSettings &settings = FormatSettings::system());

} // namespace norva::format

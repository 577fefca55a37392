// Display formats: a pattern and a value, formatted by every number and date routine.
//
// The input is text, one field a line, so that seeds read as what they mean:
//   line 1  the pattern, for numbers (",0.00;-,0.00") and for dates ("dd/mm/yyyy hh:nn")
//   line 2  the value: decimal text ("-1234.565"; "nan" and "inf" as a double only)
//   line 3  a date and time, ISO 8601 ("2026-12-31T23:59:58.123"); anything else is an
//           invalid date-time
//   line 4  the settings: empty for the users' own (Brazilian Portuguese); otherwise the
//           decimal, thousands, date and time separators, one character each, then the short
//           date, long time and short time patterns separated by '|'
//   line 5  the decimals of the numeric edit control's forms (default 2)
// A finding is a crash or a sanitizer report: every pattern and every value has an answer.
#include "platform/format/DateTimeFormat.h"
#include "platform/format/Decimal.h"
#include "platform/format/FormatSettings.h"
#include "platform/format/NumberFormat.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace norva::format;

namespace {

FormatSettings settingsFrom(const QString &line)
{
    if (line.isEmpty())
        return FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    FormatSettings s;
    const auto at = [&line](qsizetype i, QChar fallback) {
        return i < line.size() ? line[i] : fallback;
    };
    s.decimalSeparator = at(0, s.decimalSeparator);
    s.thousandsSeparator = at(1, s.thousandsSeparator);
    s.dateSeparator = at(2, s.dateSeparator);
    s.timeSeparator = at(3, s.timeSeparator);
    const QStringList formats = line.mid(4).split(QLatin1Char('|'));
    if (formats.size() > 0 && !formats[0].isEmpty())
        s.shortDateFormat = formats[0];
    if (formats.size() > 1)
        s.longTimeFormat = formats[1];
    if (formats.size() > 2)
        s.shortTimeFormat = formats[2];
    s.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines =
            QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))
                    .split(QLatin1Char('\n'));
    const auto line = [&lines](qsizetype i) {
        return i < lines.size() ? lines[i] : QString();
    };

    const QString pattern = line(0);
    const QString valueText = line(1).trimmed();
    const FormatSettings settings = settingsFrom(line(3));
    bool decimalsGiven = false;
    // The control's decimals are a property of the form, never outside input: kept small.
    const int decimals = std::clamp(line(4).trimmed().toInt(&decimalsGiven), -5, 60);

    const double real = QLocale::c().toDouble(valueText); // 0 when no number; NaN, inf
    (void)formatFloat(pattern, real, settings);
    (void)formatGeneral(real, settings);
    (void)formatFixed(real, decimalsGiven ? decimals : 2, settings);
    (void)formatGrouped(real, decimalsGiven ? decimals : 2, settings);

    Decimal exact;
    if (Decimal::parse(valueText.toStdString(), exact)) {
        (void)formatFloat(pattern, exact, settings);
        (void)formatGeneral(exact, settings);
        (void)formatFixed(exact, decimalsGiven ? decimals : 2, settings);
        (void)formatGrouped(exact, decimalsGiven ? decimals : 2, settings);
    }

    bool whole = false;
    const qint64 integer = valueText.toLongLong(&whole);
    if (whole)
        (void)formatInteger(pattern, integer, settings);

    const QDateTime when = QDateTime::fromString(line(2).trimmed(), Qt::ISODateWithMs);
    (void)formatDateTime(pattern, when, settings);
    return 0;
}

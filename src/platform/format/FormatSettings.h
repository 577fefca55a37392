// The separators and names that number and date formatting take from the user's locale.
//
// Every formatting function takes a FormatSettings whose default comes from the system locale
// (QLocale::system(), which follows LC_ALL / LANG); tests pass their own to pin the output.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace norva::format {

struct FormatSettings
{
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandsSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/'); // what "/" in a date pattern prints
    QChar timeSeparator = QLatin1Char(':'); // what ":" in a date pattern prints
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy"); // pattern "ddddd", and "c"
    QString longTimeFormat = QStringLiteral("hh:nn:ss"); // pattern "tt", and "c"
    QString shortTimeFormat = QStringLiteral("hh:nn"); // pattern "t"
    QLocale locale = QLocale::c(); // day and month names

    // Separators and names of `locale`; the date formats stay the system's own "dd/mm/yyyy",
    // which the module sets at load whatever the locale says.
    static FormatSettings fromLocale(const QLocale &locale);
    // fromLocale(QLocale::system()).
    static FormatSettings system();
    // The given number separators with everything else as default-constructed.
    static FormatSettings withSeparators(QChar decimal, QChar thousands);
};

} // namespace norva::format

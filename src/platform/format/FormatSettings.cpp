// Reading the format settings from a QLocale.
#include "FormatSettings.h"

namespace norva::format {

namespace {

// The first character of a locale's date or time pattern that is neither a letter nor a quote:
// "dd/MM/yyyy" gives '/', "HH:mm" gives ':'.
QChar separatorOf(const QString &pattern, QChar fallback)
{
    for (const QChar c : pattern)
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace())
            return c;
    return fallback;
}

QChar firstOf(const QString &text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.front();
}

} // namespace

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings s;
    s.decimalSeparator = firstOf(locale.decimalPoint(), QLatin1Char('.'));
    s.thousandsSeparator = firstOf(locale.groupSeparator(), QLatin1Char(','));
    s.dateSeparator = separatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    s.timeSeparator = separatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    s.locale = locale;
    return s;
}

FormatSettings FormatSettings::system()
{
    return fromLocale(QLocale::system());
}

FormatSettings FormatSettings::withSeparators(QChar decimal, QChar thousands)
{
    FormatSettings s;
    s.decimalSeparator = decimal;
    s.thousandsSeparator = thousands;
    return s;
}

} // namespace norva::format

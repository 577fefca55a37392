// The module-wide short date format and the settings built on it.
#include "module/ModuleFormat.h"

namespace norva::module {

namespace {

QString &shortDateFormatSetting()
{
    // Until the load step sets it, the format of the platform's own settings.
    static QString format = norva::format::FormatSettings().shortDateFormat;
    return format;
}

} // namespace

norva::format::FormatSettings moduleFormatSettings()
{
    norva::format::FormatSettings settings = norva::format::FormatSettings::system();
    settings.shortDateFormat = shortDateFormatSetting();
    return settings;
}

QString shortDateFormat()
{
    return shortDateFormatSetting();
}

void setShortDateFormat(const QString &format)
{
    shortDateFormatSetting() = format;
}

} // namespace norva::module

// Display text of database values.
#include "ValueText.h"

#include "platform/format/DateTimeFormat.h"
#include "platform/format/NumberFormat.h"

namespace norva::reporting {

QString displayText(const db::Value &value, const QString &displayFormat,
                    const format::FormatSettings &settings)
{
    // Null and Blob print nothing. Numbers and date-times take the display format, and text
    // ignores it.
    switch (value.type()) {
    case db::ValueType::Null:
    case db::ValueType::Blob:
        return {};
    case db::ValueType::Integer:
        return format::formatInteger(displayFormat, value.asInteger(), settings);
    case db::ValueType::Float:
        return format::formatFloat(displayFormat, value.asFloat(), settings);
    case db::ValueType::Text:
        return value.asText();
    case db::ValueType::DateTime:
        return format::formatDateTime(displayFormat, value.asDateTime(), settings);
    }
    // Reached only when the type matches none of the cases above; the result is then empty text.
    return {};
}

} // namespace norva::reporting

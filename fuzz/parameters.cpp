// The ":NAME" parameters of a statement text, as every query finds them before it reaches a
// driver. Besides crashes and sanitizer reports, a finding is an answer that breaks the
// parser's contract:
//  - every name is made of name characters, and no two names are equal without regard to case;
//  - a text without ':' comes back unchanged, without names;
//  - the driver text holds no parameter any more: every one was replaced by "?N", and the
//    replacement opens no literal, quoted identifier or comment that would hide a later one.
#include "platform/db/SqlParameters.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void finding(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "parameter parser: %s %s\n", what, qPrintable(detail));
    std::abort();
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
            || c == QLatin1Char('#');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const norva::db::ParsedStatement parsed = norva::db::parseStatement(text);

    QSet<QString> folded;
    for (const QString &name : parsed.names) {
        if (name.isEmpty())
            finding("empty name");
        for (const QChar c : name)
            if (!isNameChar(c))
                finding("name with a character that ends names:", name);
        if (folded.contains(name.toCaseFolded()))
            finding("name listed twice:", name);
        folded.insert(name.toCaseFolded());
    }

    if (!text.contains(QLatin1Char(':'))) {
        if (!parsed.names.isEmpty() || parsed.driverText != text)
            finding("a text without parameters changed");
        return 0;
    }

    const norva::db::ParsedStatement again = norva::db::parseStatement(parsed.driverText);
    if (!again.names.isEmpty())
        finding("parameter left in the driver text:", again.names.first());
    return 0;
}

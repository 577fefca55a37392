// FormatFloat-style number patterns, the general form, and the fixed and grouped forms.
#include "NumberFormat.h"

#include <QStringList>

#include <cmath>
#include <string>

namespace norva::format {

namespace {

// Cap on significant digits for patterns and for the fixed and grouped forms; a rounded value with
// more integer digits than this goes to the general form instead.
constexpr int MaxSignificant = 18;
constexpr int GeneralPrecision = 15;

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Index just past the closing quote of the literal that opens at `i` (or the end).
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    const QChar quote = s[i];
    qsizetype j = i + 1;
    while (j < s.size() && s[j] != quote)
        ++j;
    // An unterminated literal runs to the end of the text, so the result is then s.size().
    return j < s.size() ? j + 1 : j;
}

// Up to three sections; a ";" inside quotes belongs to the literal.
QStringList splitSections(const QString &pattern)
{
    // For "#,0.00;-#,0.00" this gives two sections. A trailing ";" adds an empty one, and once
    // three are taken the rest of the pattern is dropped.
    QStringList sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (isQuote(pattern[i])) {
            i = skipQuoted(pattern, i);
        } else if (pattern[i] == QLatin1Char(';')) {
            sections << pattern.mid(start, i - start);
            start = ++i;
            if (sections.size() == 3)
                return sections;
        } else {
            ++i;
        }
    }
    // The text after the last ";" becomes the final section; the loop returns early at the third
    // separator, so the list here never holds more than three.
    sections << pattern.mid(start);
    return sections.mid(0, 3);
}

struct SectionShape
{
    int intPlaceholders = 0;
    int minIntDigits = 0;
    int decimals = 0;
    int minDecimals = 0;
    bool grouping = false;
};

// Scans one section outside quotes. For "#,#00.0#" this gives intPlaceholders 4 and minIntDigits
// 2, because the first "0" comes after two placeholders. It also gives decimals 2, minDecimals 1
// (the last "0" after the point) and grouping true. A "," after the point is ignored.
SectionShape analyse(const QString &s)
{
    SectionShape shape;
    bool afterPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (isQuote(c)) {
            i = skipQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = shape.intPlaceholders;
                ++shape.intPlaceholders;
            } else {
                ++shape.decimals;
                if (c == QLatin1Char('0'))
                    shape.minDecimals = shape.decimals;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            shape.grouping = true;
        }
        ++i;
    }
    // With no "0" before the point no integer digit is forced, so 0.5 with "#.0" prints ".5".
    shape.minIntDigits = firstZero < 0 ? 0 : shape.intPlaceholders - firstZero;
    return shape;
}

// Integer and fraction digits of a rounded magnitude; the fraction keeps `decimals` digits
// but loses trailing zeros down to `minDecimals`.
struct Digits
{
    std::string integer;
    std::string fraction;
};

// The value is 0.d1d2... × 10^e, so the first e digits form the integer part, padded with zeros
// when e exceeds the digit count. Decimal k is ds[e+k], or a zero when that index falls outside.
// For 0.005 (ds "5", e −2) and 3 decimals the fraction is "005".
Digits splitDigits(const Decimal &d, int decimals, int minDecimals, int minIntDigits)
{
    Digits out;
    const std::string &ds = d.digits();
    const int n = static_cast<int>(ds.size());
    const int e = d.exponent();
    if (!d.isZero() && e > 0) {
        out.integer = ds.substr(0, static_cast<std::size_t>(std::min(e, n)));
        if (e > n)
            out.integer.append(static_cast<std::size_t>(e - n), '0');
    }
    for (int k = 0; k < decimals; ++k) {
        const int index = e + k; // position in ds of the (k+1)-th decimal
        out.fraction.push_back(
                !d.isZero() && index >= 0 && index < n ? ds[static_cast<std::size_t>(index)] : '0');
    }
    // Trailing zeros beyond the forced decimals go: 0.13 with decimals 3 and minDecimals 2 ends as
    // "13".
    while (static_cast<int>(out.fraction.size()) > minDecimals && out.fraction.back() == '0')
        out.fraction.pop_back();
    // Zeros are padded in front up to the forced integer width; minIntDigits 1 makes values below
    // 1 print "0".
    if (static_cast<int>(out.integer.size()) < minIntDigits)
        out.integer.insert(0, static_cast<std::size_t>(minIntDigits) - out.integer.size(), '0');
    return out;
}

// Appends integer digit `k` of `digits`, followed by a thousands separator when grouping and a
// multiple of three digits remain after it.
void appendIntegerDigit(QString &out, const std::string &digits, std::size_t k, bool grouping,
                        const FormatSettings &settings)
{
    out += QLatin1Char(digits[k]);
    // For "1234567" a separator follows k 0 (6 digits left) and k 3 (3 left), giving "1,234,567".
    const std::size_t remaining = digits.size() - 1 - k;
    if (grouping && remaining > 0 && remaining % 3 == 0)
        out += settings.thousandsSeparator;
}

QString render(const QString &section, const SectionShape &shape, const Digits &digits,
               const FormatSettings &settings)
{
    QString out;
    // Integer digits beyond the placeholders. When positive, the surplus prints at the first
    // placeholder; when negative, the leading placeholders have no digit.
    const int extra = static_cast<int>(digits.integer.size()) - shape.intPlaceholders;
    int intIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    const auto flushAllInteger = [&] {
        for (std::size_t k = 0; k < digits.integer.size(); ++k)
            appendIntegerDigit(out, digits.integer, k, shape.grouping, settings);
    };
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section[i];
        if (isQuote(c)) {
            const qsizetype end = skipQuoted(section, i);
            // Drops the closing quote when there is one; an unterminated literal prints to the end
            // of the section.
            const qsizetype closing =
                    end > i + 1 && end <= section.size() && section[end - 1] == c ? end - 1 : end;
            out += section.mid(i + 1, closing - i - 1);
            i = end;
            continue;
        }
        ++i;
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!afterPoint) {
                // For "#,0" and "12345", extra is 3, so the first placeholder prints "123" and
                // then its own digit "4", and the second prints "5": "12,345" with grouping.
                if (intIndex == 0)
                    for (int k = 0; k < extra; ++k)
                        appendIntegerDigit(out, digits.integer, static_cast<std::size_t>(k),
                                           shape.grouping, settings);
                const int position = extra + intIndex;
                // With fewer digits than placeholders the leading positions are negative and print
                // nothing; the zeros that "0" placeholders force were already padded into the
                // digits by splitDigits.
                if (position >= 0)
                    appendIntegerDigit(out, digits.integer, static_cast<std::size_t>(position),
                                       shape.grouping, settings);
                ++intIndex;
            } else {
                // A placeholder past the kept fraction prints nothing, since splitDigits already
                // trimmed the zeros that are not forced.
                if (fracIndex < static_cast<int>(digits.fraction.size()))
                    out += QLatin1Char(digits.fraction[static_cast<std::size_t>(fracIndex)]);
                ++fracIndex;
            }
        } else if (c == QLatin1Char('.')) {
            // Only the first "." acts as the point; later ones print nothing.
            if (!afterPoint) {
                afterPoint = true;
                // A section with no integer placeholder prints all integer digits where the point
                // stands.
                if (shape.intPlaceholders == 0)
                    flushAllInteger();
                // The separator appears only when some decimal survives, so "0.##" prints 3 as
                // "3".
                if (!digits.fraction.empty())
                    out += settings.decimalSeparator;
            }
        } else if (c == QLatin1Char(',')) {
            // Grouping flag, never printed.
        } else {
            out += c;
        }
    }
    return out;
}

QString nonFinite(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString digitsText(const std::string &s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString fixedOrGrouped(const Decimal &value, int decimals, bool grouping,
                       const FormatSettings &settings)
{
    // Negative decimals count as none.
    decimals = std::max(decimals, 0);
    const Decimal r = value.rounded(decimals, MaxSignificant);
    // Falls back with the unrounded value, which formatGeneral rounds to 15 significant digits.
    if (r.integerDigits() > MaxSignificant)
        return formatGeneral(value, settings);
    // Every decimal and at least one integer digit are forced: 0.5 with 3 decimals splits into "0"
    // and "500".
    const Digits digits = splitDigits(r.absolute(), decimals, decimals, 1);
    QString out;
    if (r.isNegative())
        out += QLatin1Char('-');
    for (std::size_t k = 0; k < digits.integer.size(); ++k)
        appendIntegerDigit(out, digits.integer, k, grouping, settings);
    if (decimals > 0) {
        out += settings.decimalSeparator;
        out += digitsText(digits.fraction);
    }
    return out;
}

} // namespace

QString formatGeneral(const Decimal &value, const FormatSettings &settings)
{
    // After this rounding the digit string holds at most 15 digits and no trailing zero.
    const Decimal r = value.roundedSignificant(GeneralPrecision);
    if (r.isZero())
        return QStringLiteral("0");
    QString out;
    if (r.isNegative())
        out += QLatin1Char('-');
    const std::string &ds = r.digits();
    const int e = r.exponent();
    // e is the count of integer digits. 10^15 has e 16 and prints in scientific form, 0.0001 has e
    // −3 and stays plain, and 0.00001 has e −4 and prints "1E-5".
    if (e > GeneralPrecision || e < -3) {
        out += QLatin1Char(ds[0]);
        if (ds.size() > 1) {
            out += settings.decimalSeparator;
            out += digitsText(ds.substr(1));
        }
        // The exponent of the leading digit: digits "15" with e 21 print as 1.5E+20.
        const int exp10 = e - 1;
        out += exp10 < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        out += QString::number(std::abs(exp10));
        return out;
    }
    // Decimals are the digits after the point, so every digit prints. "12345" with e 2 splits into
    // "12" and "345"; "5" with e −2 takes 3 decimals, giving "0.005".
    const Digits digits =
            splitDigits(r.absolute(), std::max(0, static_cast<int>(ds.size()) - e), 0, 1);
    out += digitsText(digits.integer);
    if (!digits.fraction.empty()) {
        out += settings.decimalSeparator;
        out += digitsText(digits.fraction);
    }
    return out;
}

QString formatGeneral(double value, const FormatSettings &settings)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return formatGeneral(Decimal::fromDouble(value), settings);
}

QString formatFloat(const QString &pattern, const Decimal &value, const FormatSettings &settings)
{
    if (pattern.isEmpty())
        return formatGeneral(value, settings);
    const QStringList sections = splitSections(pattern);
    const auto usable = [&](int i) {
        return sections.size() > i && !sections[i].isEmpty();
    };

    int index = 0;
    if (value.isNegative() && usable(1))
        index = 1;
    // Tested second, so a zero section wins over the negative one.
    if (value.isZero() && usable(2))
        index = 2;
    SectionShape shape = analyse(sections[index]);
    // Rounds with the chosen section's decimals; 0.004 with "0.00" becomes zero here.
    Decimal r = value.rounded(shape.decimals, MaxSignificant);
    if (r.isZero() && !value.isZero()) {
        // Rounded away to nothing: print as a zero, never "-0,00".
        const int zeroIndex = usable(2) ? 2 : 0;
        if (zeroIndex != index) {
            index = zeroIndex;
            shape = analyse(sections[index]);
        }
    }
    // An empty chosen section, as in ";(0)" for a positive value, falls back to the general form.
    if (sections[index].isEmpty())
        return formatGeneral(value, settings);
    if (r.integerDigits() > MaxSignificant)
        return formatGeneral(value, settings);
    // Digits come from the magnitude; the sign is added below or comes from the negative section's
    // own text.
    const Digits digits =
            splitDigits(r.absolute(), shape.decimals, shape.minDecimals, shape.minIntDigits);
    QString out = render(sections[index], shape, digits, settings);
    // With the negative section chosen (index 1) no minus is added, so "#,0;(#,0)" prints −5 as
    // "(5)".
    if (index == 0 && r.isNegative())
        out.prepend(QLatin1Char('-'));
    return out;
}

QString formatFloat(const QString &pattern, double value, const FormatSettings &settings)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return formatFloat(pattern, Decimal::fromDouble(value), settings);
}

QString formatInteger(const QString &pattern, std::int64_t value, const FormatSettings &settings)
{
    // The pattern path caps at 18 significant digits. INT64_MAX rounds to 19 integer digits and so
    // prints in the general form, as "9.22337203685478E+18" with "." as separator.
    return formatFloat(pattern, Decimal::fromInteger(value), settings);
}

QString formatFixed(const Decimal &value, int decimals, const FormatSettings &settings)
{
    return fixedOrGrouped(value, decimals, false, settings);
}

QString formatGrouped(const Decimal &value, int decimals, const FormatSettings &settings)
{
    return fixedOrGrouped(value, decimals, true, settings);
}

QString formatFixed(double value, int decimals, const FormatSettings &settings)
{
    // Non-finite doubles are caught here, since Decimal::fromDouble requires a finite value.
    if (!std::isfinite(value))
        return nonFinite(value);
    return formatFixed(Decimal::fromDouble(value), decimals, settings);
}

QString formatGrouped(double value, int decimals, const FormatSettings &settings)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return formatGrouped(Decimal::fromDouble(value), decimals, settings);
}

} // namespace norva::format

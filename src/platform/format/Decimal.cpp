// Exact decimal numbers: conversion from doubles through their shortest round-trip digits,
// rounding half away from zero, and an exact running sum on a 128-bit scaled integer.
#include "Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace norva::format {

namespace {

// The most digits after the point that the exact sum keeps. A value with more makes the sum
// approximate.
constexpr int MaxSumScale = 30;
constexpr int MaxSumDigits = 38; // what an __int128 always holds

// Returns true on overflow. `out` then holds the wrapped product, and callers stop using it.
bool mulOverflow(__int128 a, __int128 b, __int128 &out)
{
    return __builtin_mul_overflow(a, b, &out);
}

// Computes 10^n, or returns false when it does not fit. For n ≤ 0 the result is 1.
bool pow10(int n, __int128 &out)
{
    out = 1;
    for (int i = 0; i < n; ++i)
        if (mulOverflow(out, 10, out))
            return false;
    return true;
}

} // namespace

// A Decimal's value is 0.d1d2… × 10^exponent, with no leading or trailing zero digits. Zero has no
// digits. Infinities and NaN also give zero.
Decimal Decimal::fromDouble(double v)
{
    Decimal d;
    if (!std::isfinite(v) || v == 0.0)
        return d;
    // Shortest round-trip form in scientific notation, e.g. "-1.25e-01".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    std::size_t i = 0;
    if (text[i] == '-') {
        d.m_negative = true;
        ++i;
    }
    const std::size_t e = text.find('e');
    for (; i < e; ++i)
        if (text[i] != '.')
            d.m_digits.push_back(text[i]);
    int exp10 = 0;
    std::string_view expText = text.substr(e + 1);
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
    // The notation puts one digit before the point, and the representation puts none. So -1.25e-01
    // gives digits "125" with exponent 0, which is -0.125.
    d.m_exponent = exp10 + 1;
    d.normalise();
    return d;
}

Decimal Decimal::fromInteger(std::int64_t v)
{
    Decimal d;
    if (v == 0)
        return d;
    d.m_negative = v < 0;
    // Through unsigned arithmetic so that the most negative value has a magnitude.
    std::uint64_t magnitude =
            d.m_negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    // For the most negative int64 the magnitude is 9223372036854775808, which a signed value
    // cannot hold.
    d.m_digits = std::to_string(magnitude);
    d.m_exponent = static_cast<int>(d.m_digits.size());
    d.normalise();
    return d;
}

// Accepts an optional sign, digits and at most one '.'. Anything else fails, including exponents,
// spaces, a second point or no digit at all (".", "-"). `out` is left untouched on failure, and
// "-0" becomes a zero that is not negative.
bool Decimal::parse(std::string_view text, Decimal &out)
{
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        d.m_negative = text[i] == '-';
        ++i;
    }
    bool point = false;
    bool anyDigit = false;
    int intDigits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            d.m_digits.push_back(c);
            if (!point)
                ++intDigits;
        } else {
            return false;
        }
    }
    if (!anyDigit)
        return false;
    d.m_exponent = intDigits;
    d.normalise();
    out = d;
    return true;
}

// For example, digits "00120" with exponent 3 (0.00120 × 10³ = 1.2) become "12" with exponent 1.
// Stripping trailing zeros does not change the value.
void Decimal::normalise()
{
    const std::size_t lead = m_digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        m_digits.clear();
        m_exponent = 0;
        m_negative = false;
        return;
    }
    m_digits.erase(0, lead);
    m_exponent -= static_cast<int>(lead);
    m_digits.erase(m_digits.find_last_not_of('0') + 1);
}

// Rounds the magnitude to `keep` significant digits, half away from zero. For example, 0.995 with
// keep 2 carries through "99" to "100" with the exponent raised, giving 1. keep 0 gives either
// zero or one unit of the first digit's place (0.6 → 1).
Decimal Decimal::keepDigits(int keep) const
{
    if (isZero() || keep >= static_cast<int>(m_digits.size()))
        return *this;
    Decimal r = *this;
    if (keep < 0)
        return Decimal();
    const bool up = m_digits[static_cast<std::size_t>(keep)] >= '5';
    r.m_digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && r.m_digits[static_cast<std::size_t>(i)] == '9') {
            r.m_digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++r.m_digits[static_cast<std::size_t>(i)];
        } else {
            r.m_digits.insert(r.m_digits.begin(), '1');
            ++r.m_exponent;
        }
    }
    r.normalise();
    if (r.isZero())
        r.m_negative = false;
    return r;
}

Decimal Decimal::rounded(int places, int maxSignificant) const
{
    if (isZero())
        return *this;
    // Guard the sum against overflow for absurd arguments.
    const long long byPlaces = static_cast<long long>(m_exponent) + places;
    // keep counts significant digits up to the wanted decimal place. For example, 123.456
    // (exponent 3) with 2 places keeps 5 digits, giving 123.46. maxSignificant caps it. Any
    // negative keep is clamped to -1, which gives zero.
    const long long keep = std::min<long long>(byPlaces, maxSignificant);
    return keepDigits(
            static_cast<int>(std::clamp<long long>(keep, -1, std::numeric_limits<int>::max())));
}

Decimal Decimal::roundedSignificant(int count) const
{
    // A negative count acts as 0, which rounds to zero or one unit of the leading place.
    return keepDigits(std::max(count, 0));
}

Decimal Decimal::negated() const
{
    Decimal r = *this;
    if (!r.isZero())
        r.m_negative = !r.m_negative;
    return r;
}

Decimal Decimal::absolute() const
{
    Decimal r = *this;
    r.m_negative = false;
    return r;
}

// Builds text such as "-0.125e0", which from_chars reads independently of the locale.
double Decimal::toDouble() const
{
    if (isZero())
        return 0.0;
    const std::string text =
            (m_negative ? "-0." : "0.") + m_digits + "e" + std::to_string(m_exponent);
    // from_chars, not strtod: strtod follows LC_NUMERIC, which a running Qt application sets to
    // the user's locale, where the decimal separator is a comma.
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // An exponent too large gives signed infinity. One too small gives a zero of the number's
    // sign.
    if (result.ec == std::errc::result_out_of_range)
        return (m_negative ? -1.0 : 1.0) * (m_exponent > 0 ? HUGE_VAL : 0.0);
    return value;
}

// The three cases: 0.00125 (exponent ≤ 0 adds leading zeros), 1200 (exponent ≥ digit count adds
// trailing zeros), 1.25 (the point falls inside the digits).
std::string Decimal::toString() const
{
    if (isZero())
        return "0";
    std::string out = m_negative ? "-" : "";
    const int n = static_cast<int>(m_digits.size());
    if (m_exponent <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-m_exponent), '0');
        out += m_digits;
    } else if (m_exponent >= n) {
        out += m_digits;
        out.append(static_cast<std::size_t>(m_exponent - n), '0');
    } else {
        out += m_digits.substr(0, static_cast<std::size_t>(m_exponent));
        out += '.';
        out += m_digits.substr(static_cast<std::size_t>(m_exponent));
    }
    return out;
}

void DecimalSum::add(double v)
{
    // The double total is kept in every case. The exact one stops at the first value it cannot
    // hold, and nothing shown turns it back on.
    m_approximate += v;
    if (!std::isfinite(v))
        m_exact = false;
    else if (m_exact)
        addExactly(Decimal::fromDouble(v));
}

void DecimalSum::add(std::int64_t v)
{
    m_approximate += static_cast<double>(v);
    if (m_exact)
        addExactly(Decimal::fromInteger(v));
}

void DecimalSum::add(const Decimal &d)
{
    m_approximate += d.toDouble();
    if (m_exact)
        addExactly(d);
}

// The exact total is m_total / 10^m_scale. Adding 1.25 to 0: n=3, places=2, scale becomes 2,
// addend 125 × 10^(1-3+2) = 125. Adding 3 then: addend 3 × 10^(1-1+2) = 300, total 425, that is
// 4.25.
void DecimalSum::addExactly(const Decimal &d)
{
    if (d.isZero())
        return;
    const int n = static_cast<int>(d.digits().size());
    const int places = std::max(0, n - d.exponent());
    const auto giveUp = [this] {
        m_exact = false;
    };
    if (places > MaxSumScale || n > MaxSumDigits)
        return giveUp();
    // An addend with more decimals than the total rescales the total first. The multiplication is
    // checked, so no digit is lost.
    if (places > m_scale) {
        __int128 factor;
        if (!pow10(places - m_scale, factor) || mulOverflow(m_total, factor, m_total))
            return giveUp();
        m_scale = places;
    }
    __int128 addend = 0;
    for (const char c : d.digits())
        if (mulOverflow(addend, 10, addend) || __builtin_add_overflow(addend, c - '0', &addend))
            return giveUp();
    __int128 factor;
    // The exponent is never negative, because m_scale ≥ places ≥ n − exponent.
    if (!pow10(d.exponent() - n + m_scale, factor) || mulOverflow(addend, factor, addend))
        return giveUp();
    if (d.isNegative())
        addend = -addend;
    if (__builtin_add_overflow(m_total, addend, &m_total))
        return giveUp();
}

Decimal DecimalSum::value() const
{
    if (m_total == 0)
        return Decimal();
    const bool negative = m_total < 0;
    // The magnitude of any total reached through checked additions fits unsigned __int128.
    unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(m_total)
                                           : static_cast<unsigned __int128>(m_total);
    std::string digits;
    while (magnitude != 0) {
        digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    std::string text = negative ? "-" : "";
    // Pads with zeros so that at least one digit stands before the point. For example, total 5 at
    // scale 2 gives "005", then "0.05".
    if (static_cast<int>(digits.size()) <= m_scale)
        digits.insert(0, static_cast<std::size_t>(m_scale - static_cast<int>(digits.size()) + 1),
                      '0');
    text += digits.substr(0, digits.size() - static_cast<std::size_t>(m_scale));
    if (m_scale > 0)
        text += "." + digits.substr(digits.size() - static_cast<std::size_t>(m_scale));
    Decimal out;
    // The text holds only a sign, digits and at most one point, so the parse succeeds.
    Decimal::parse(text, out);
    return out;
}

} // namespace norva::format

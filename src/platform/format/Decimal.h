// An exact decimal number as display formatting needs it, and an exact running sum of them.
//
// Doubles enter through their shortest round-trip digits: 0.125 is exactly 0.125 and 1.005 is
// exactly 1.005, so rounding them at two places gives 0.13 and 1.01, as a person reading the
// value expects, and not what the binary approximation of the value would give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace norva::format {

class Decimal
{
public:
    Decimal() = default; // zero

    // Precondition: v is finite (callers print NaN and infinities themselves).
    static Decimal fromDouble(double v);
    static Decimal fromInteger(std::int64_t v);
    // Plain decimal text: optional sign, digits, optional point and digits ("-12.50", ".5").
    // Returns false and leaves `out` unchanged when the text is not such a number.
    static bool parse(std::string_view text, Decimal &out);

    bool isZero() const { return m_digits.empty(); }
    bool isNegative() const { return m_negative; }
    // The value is 0.d1d2d3... × 10^exponent(); the digits hold no leading or trailing zero.
    const std::string &digits() const { return m_digits; }
    int exponent() const { return m_exponent; }
    // Count of digits before the decimal point (0 for values below 1).
    int integerDigits() const { return isZero() || m_exponent < 0 ? 0 : m_exponent; }

    // Rounded half away from zero to `places` digits after the decimal point (negative
    // places round to tens, hundreds...), keeping at most `maxSignificant` digits in all.
    Decimal rounded(int places, int maxSignificant = 1 << 30) const;
    // Rounded half away from zero to `count` significant digits.
    Decimal roundedSignificant(int count) const;

    Decimal negated() const;
    Decimal absolute() const;
    double toDouble() const;
    // Plain text with a point, no grouping and no exponent: "-1234.5", "0.001", "0".
    std::string toString() const;

    bool operator==(const Decimal &other) const = default;

private:
    // Rounds so that exactly the first `keep` digits remain (before trimming zeros).
    Decimal keepDigits(int keep) const;
    void normalise();

    bool m_negative = false;
    std::string m_digits;
    int m_exponent = 0;
};

// Sum of many numbers without binary drift: 0.1 added ten times is exactly 1. It stays exact
// while the total fits 38 digits with up to 30 of them after the point; past that it carries
// on in double precision and says so through isExact().
class DecimalSum
{
public:
    void add(const Decimal &d);
    void add(double v);
    void add(std::int64_t v);
    void reset() { *this = DecimalSum(); }

    bool isExact() const { return m_exact; }
    Decimal value() const; // exact total; meaningful only while isExact()
    double approximate() const { return m_approximate; }

private:
    void addExactly(const Decimal &d);

    __int128 m_total = 0;
    int m_scale = 0; // m_total counts units of 10^-m_scale
    double m_approximate = 0.0;
    bool m_exact = true;
};

} // namespace norva::format

// Oracle's NUMBER: exact decimal arithmetic with Oracle's precision, so that the embedded
// database computes sums, products and quotients to the same digits as the server.
//
// A value is sign, decimal digits and a power of ten. Every result is rounded (half away from
// zero) to Oracle's precision: twenty base-100 digits, that is 40 significant decimal digits
// when the leading digit stands in the tens place of its base-100 pair, 39 otherwise (1/3 has
// forty 3s, 1/30 has thirty-nine). Values of up to 15 significant digits survive the trip
// through a double unchanged, which is how SQLite stores them between statements.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norva::erpdb {

class OracleNumber
{
public:
    OracleNumber() noexcept { } // zero

    static OracleNumber fromInt64(std::int64_t v);
    // The shortest decimal that reads back as v (458.9, not 458.899999…). v must be finite.
    static OracleNumber fromDouble(double v);
    // Oracle's number literal or implicit conversion of text: blanks around, optional sign,
    // digits with an optional point, optional exponent. nullopt when text holds no number.
    static std::optional<OracleNumber> parse(std::string_view text);

    bool isZero() const { return m_length == 0; }
    bool isNegative() const { return m_negative; }
    bool isInteger() const { return m_exponent >= 0 || m_length == 0; }

    OracleNumber operator-() const;
    friend OracleNumber operator+(const OracleNumber &a, const OracleNumber &b);
    friend OracleNumber operator-(const OracleNumber &a, const OracleNumber &b) { return a + -b; }
    friend OracleNumber operator*(const OracleNumber &a, const OracleNumber &b);
    // Throws norva::db::DatabaseError ORA-01476 when b is zero.
    static OracleNumber divide(const OracleNumber &a, const OracleNumber &b);
    // Oracle's MOD: a - b * TRUNC(a / b), with the sign of a; a when b is zero.
    static OracleNumber mod(const OracleNumber &a, const OracleNumber &b);
    // ROUND and TRUNC to places decimal places (negative places round to tens, hundreds...).
    OracleNumber rounded(int places) const;
    OracleNumber truncated(int places) const;

    // -1, 0 or 1.
    static int compare(const OracleNumber &a, const OracleNumber &b);
    friend bool operator==(const OracleNumber &a, const OracleNumber &b)
    {
        return compare(a, b) == 0;
    }

    // The value when it is whole and fits 64 bits.
    std::optional<std::int64_t> toInt64() const;
    // The nearest double.
    double toDouble() const;
    // True when toDouble() reads back as this very value (at most 15 significant digits, or an
    // integer that a double holds exactly).
    bool survivesDouble() const;
    // The text Oracle writes for the value: "527.735", ".25", "-.25", "100", "1.5E+45".
    QString toOracleText() const;
    // Plain decimal text for strtod-like readers: "527.735", "-0.25", "1.5e45".
    std::string toScientific() const;

    static constexpr int MaxDigits = 96; // room for the exact product of two 40-digit values

private:
    // The power of ten of the leading digit.
    int leadingPower() const { return m_exponent + m_length - 1; }
    void trimTrailingZeros();
    // Rounds to Oracle's precision and checks the range; throws ORA-01426 on overflow.
    void normalize();
    // Rounds half away from zero (or cuts when truncate) at the digit of 10^power.
    void roundAt(int power, bool truncate);

    bool m_negative = false;
    int m_length = 0; // number of digits; 0 for zero
    int m_exponent = 0; // power of ten of the last digit
    // Most significant first; only the first m_length digits are ever read, so the array is
    // left uninitialised (a value is built on every row of a report).
    std::array<std::uint8_t, MaxDigits> m_digits;
};

} // namespace norva::erpdb

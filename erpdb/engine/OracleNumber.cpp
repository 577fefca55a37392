// Exact decimal arithmetic of Oracle's NUMBER. Digits are kept most significant first in a
// fixed array, so no operation allocates; the cost of an operation grows with the digits the
// values really have (458.9 has four), not with the precision they could have.
#include "OracleNumber.h"

#include "platform/db/DatabaseError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace norva::erpdb {

namespace {

// Oracle's range: the leading digit of a value stands between 10^-130 and 10^125.
constexpr int MaxLeadingPower = 125;
constexpr int MinLeadingPower = -130;

[[noreturn]] void throwOverflow()
{
    throw db::DatabaseError(QStringLiteral("ORA-01426: numeric overflow"));
}

// Little-endian digit buffer for the magnitude operations.
using Wide = std::array<std::uint8_t, 2 * OracleNumber::MaxDigits + 2>;

} // namespace

OracleNumber OracleNumber::fromInt64(std::int64_t v)
{
    OracleNumber n;
    if (v == 0)
        return n;
    n.m_negative = v < 0;
    // The magnitude of INT64_MIN does not fit an int64.
    std::uint64_t magnitude = v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v)
                                    : static_cast<std::uint64_t>(v);
    std::array<std::uint8_t, 20> reversed{};
    int count = 0;
    while (magnitude > 0) {
        reversed[count++] = static_cast<std::uint8_t>(magnitude % 10);
        magnitude /= 10;
    }
    n.m_length = count;
    for (int i = 0; i < count; ++i)
        n.m_digits[i] = reversed[count - 1 - i];
    n.m_exponent = 0;
    n.trimTrailingZeros();
    return n;
}

namespace {

// Powers of ten that a double holds exactly.
constexpr double exactPowersOfTen[] = { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

} // namespace

OracleNumber OracleNumber::fromDouble(double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 9.2e18)
        return fromInt64(static_cast<std::int64_t>(v));
    // Most values of a report have a few decimals (458.9, 0.15): find the fewest decimals k
    // for which an integer m gives back v as m / 10^k. Both are exact doubles, so the quotient
    // is the double nearest to the decimal m·10^-k, which is then v's shortest decimal form.
    if (std::fabs(v) < 1e9) {
        for (int k = 1; k <= 8; ++k) {
            const double m = std::nearbyint(v * exactPowersOfTen[k]);
            if (std::fabs(m) < 9007199254740992.0 && m / exactPowersOfTen[k] == v) {
                OracleNumber n = fromInt64(static_cast<std::int64_t>(m));
                n.m_exponent -= k;
                n.trimTrailingZeros();
                return n;
            }
        }
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    const std::optional<OracleNumber> n = parse(std::string_view(buffer, result.ptr - buffer));
    return n ? *n : OracleNumber();
}

std::optional<OracleNumber> OracleNumber::parse(std::string_view text)
{
    size_t i = 0;
    const size_t end = text.size();
    auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    };
    while (i < end && isBlank(text[i]))
        ++i;
    size_t last = end;
    while (last > i && isBlank(text[last - 1]))
        --last;
    OracleNumber n;
    if (i < last && (text[i] == '+' || text[i] == '-')) {
        n.m_negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false;
    bool afterPoint = false;
    bool pointSeen = false;
    long long exponent = 0; // power of ten of the last digit kept
    int dropped = 0; // integer digits beyond the buffer
    for (; i < last; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (afterPoint)
                --exponent;
            if (n.m_length == 0 && c == '0')
                continue; // leading zero
            if (n.m_length < MaxDigits) {
                n.m_digits[n.m_length++] = static_cast<std::uint8_t>(c - '0');
            } else if (afterPoint) {
                ++exponent; // a digit too far below the precision to matter
            } else {
                ++dropped;
            }
        } else if (c == '.' && !pointSeen) {
            pointSeen = afterPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < last && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < last && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i >= last)
            return std::nullopt;
        long long e = 0;
        for (; i < last && text[i] >= '0' && text[i] <= '9'; ++i)
            e = std::min(e * 10 + (text[i] - '0'), 100000LL);
        exponent += negativeExponent ? -e : e;
    }
    if (i != last)
        return std::nullopt;
    if (n.m_length == 0)
        return OracleNumber();
    exponent += dropped;
    if (exponent > 100000 || exponent < -100000) {
        if (exponent > 0)
            throwOverflow();
        return OracleNumber();
    }
    n.m_exponent = static_cast<int>(exponent);
    n.normalize();
    return n;
}

void OracleNumber::trimTrailingZeros()
{
    while (m_length > 0 && m_digits[m_length - 1] == 0) {
        --m_length;
        ++m_exponent;
    }
    if (m_length == 0) {
        m_negative = false;
        m_exponent = 0;
    }
}

void OracleNumber::roundAt(int power, bool truncate)
{
    if (m_length == 0 || power <= m_exponent)
        return;
    const int keep = leadingPower() - power + 1; // digits at 10^power and above
    if (keep < 0) {
        *this = OracleNumber();
        return;
    }
    const bool up = !truncate && keep < m_length && m_digits[keep] >= 5;
    m_length = keep;
    m_exponent = power;
    if (up) {
        int i = m_length - 1;
        while (i >= 0 && m_digits[i] == 9)
            m_digits[i--] = 0;
        if (i >= 0) {
            ++m_digits[i];
        } else {
            // 999 became 1000: a new leading digit.
            std::memmove(m_digits.data() + 1, m_digits.data(), m_length);
            m_digits[0] = 1;
            ++m_length;
        }
    }
    trimTrailingZeros();
}

void OracleNumber::normalize()
{
    trimTrailingZeros();
    if (m_length == 0)
        return;
    // Twenty base-100 digits: 40 decimal digits when the leading one is the tens digit of its
    // pair (an odd power of ten), 39 when it is the units digit.
    const int lead = leadingPower();
    const int allowed = ((lead % 2) + 2) % 2 == 1 ? 40 : 39;
    if (m_length > allowed)
        roundAt(lead - allowed + 1, false);
    if (m_length == 0)
        return;
    if (leadingPower() > MaxLeadingPower)
        throwOverflow();
    if (leadingPower() < MinLeadingPower)
        *this = OracleNumber();
}

OracleNumber OracleNumber::operator-() const
{
    OracleNumber n = *this;
    if (n.m_length > 0)
        n.m_negative = !n.m_negative;
    return n;
}

int OracleNumber::compare(const OracleNumber &a, const OracleNumber &b)
{
    if (a.m_length == 0 || b.m_length == 0 || a.m_negative != b.m_negative) {
        const int sa = a.m_length == 0 ? 0 : (a.m_negative ? -1 : 1);
        const int sb = b.m_length == 0 ? 0 : (b.m_negative ? -1 : 1);
        return sa < sb ? -1 : (sa > sb ? 1 : 0);
    }
    int magnitude = 0;
    if (a.leadingPower() != b.leadingPower()) {
        magnitude = a.leadingPower() < b.leadingPower() ? -1 : 1;
    } else {
        const int common = std::min(a.m_length, b.m_length);
        for (int i = 0; i < common && magnitude == 0; ++i) {
            if (a.m_digits[i] != b.m_digits[i])
                magnitude = a.m_digits[i] < b.m_digits[i] ? -1 : 1;
        }
        if (magnitude == 0 && a.m_length != b.m_length)
            magnitude = a.m_length < b.m_length ? -1 : 1;
    }
    return a.m_negative ? -magnitude : magnitude;
}

OracleNumber operator+(const OracleNumber &a, const OracleNumber &b)
{
    if (a.m_length == 0)
        return b;
    if (b.m_length == 0)
        return a;
    constexpr int Max = OracleNumber::MaxDigits;
    OracleNumber x = a;
    OracleNumber y = b;
    // Digits far below the larger value's precision cannot change its rounded sum: cut them so
    // that the aligned operands fit the buffer.
    const int top = std::max(x.leadingPower(), y.leadingPower());
    const int floor = top - (Max - 4);
    if (x.m_exponent < floor)
        x.roundAt(floor, true);
    if (y.m_exponent < floor)
        y.roundAt(floor, true);
    if (x.m_length == 0)
        return y;
    if (y.m_length == 0)
        return x;
    const int low = std::min(x.m_exponent, y.m_exponent);
    const int width = top - low + 1; // digits of the aligned operands
    Wide dx, dy; // little-endian: index 0 is 10^low
    std::fill_n(dx.begin(), width, 0);
    std::fill_n(dy.begin(), width, 0);
    for (int i = 0; i < x.m_length; ++i)
        dx[x.m_exponent - low + (x.m_length - 1 - i)] = x.m_digits[i];
    for (int i = 0; i < y.m_length; ++i)
        dy[y.m_exponent - low + (y.m_length - 1 - i)] = y.m_digits[i];

    OracleNumber r;
    Wide dr;
    int length = width;
    if (x.m_negative == y.m_negative) {
        int carry = 0;
        for (int i = 0; i < width; ++i) {
            const int s = dx[i] + dy[i] + carry;
            dr[i] = static_cast<std::uint8_t>(s % 10);
            carry = s / 10;
        }
        if (carry)
            dr[length++] = 1;
        r.m_negative = x.m_negative;
    } else {
        // Subtract the smaller magnitude from the larger; the sign is the larger one's.
        OracleNumber ax = x, ay = y;
        ax.m_negative = ay.m_negative = false;
        const bool xLarger = OracleNumber::compare(ax, ay) >= 0;
        const Wide &big = xLarger ? dx : dy;
        const Wide &small = xLarger ? dy : dx;
        int borrow = 0;
        for (int i = 0; i < width; ++i) {
            int d = big[i] - small[i] - borrow;
            borrow = d < 0;
            if (d < 0)
                d += 10;
            dr[i] = static_cast<std::uint8_t>(d);
        }
        r.m_negative = xLarger ? x.m_negative : y.m_negative;
    }
    while (length > 0 && dr[length - 1] == 0)
        --length;
    if (length == 0)
        return OracleNumber();
    // Keep at most Max digits: the lowest ones are cut (they are far below the precision).
    int lowest = 0;
    if (length > Max)
        lowest = length - Max;
    r.m_length = length - lowest;
    for (int i = 0; i < r.m_length; ++i)
        r.m_digits[i] = dr[length - 1 - i];
    r.m_exponent = low + lowest;
    r.normalize();
    return r;
}

OracleNumber operator*(const OracleNumber &a, const OracleNumber &b)
{
    if (a.m_length == 0 || b.m_length == 0)
        return OracleNumber();
    std::array<std::uint32_t, 2 * OracleNumber::MaxDigits> acc; // little-endian
    std::fill_n(acc.begin(), a.m_length + b.m_length, 0u);
    for (int i = 0; i < a.m_length; ++i) {
        const std::uint32_t da = a.m_digits[a.m_length - 1 - i];
        if (da == 0)
            continue;
        for (int j = 0; j < b.m_length; ++j)
            acc[i + j] += da * b.m_digits[b.m_length - 1 - j];
    }
    int length = a.m_length + b.m_length;
    std::uint32_t carry = 0;
    for (int i = 0; i < length; ++i) {
        const std::uint32_t s = acc[i] + carry;
        acc[i] = s % 10;
        carry = s / 10;
    }
    while (length > 0 && acc[length - 1] == 0)
        --length;
    OracleNumber r;
    // Operands hold at most 40 digits, so the product fits; cut what would not, far below the
    // precision, all the same.
    const int lowest = std::max(0, length - OracleNumber::MaxDigits);
    r.m_length = length - lowest;
    for (int i = 0; i < r.m_length; ++i)
        r.m_digits[i] = static_cast<std::uint8_t>(acc[length - 1 - i]);
    r.m_exponent = a.m_exponent + b.m_exponent + lowest;
    r.m_negative = a.m_negative != b.m_negative;
    r.normalize();
    return r;
}

OracleNumber OracleNumber::divide(const OracleNumber &a, const OracleNumber &b)
{
    if (b.m_length == 0)
        throw db::DatabaseError(QStringLiteral("ORA-01476: divisor is equal to zero"));
    if (a.m_length == 0)
        return OracleNumber();
    OracleNumber divisor = b;
    // A divisor of more than 37 digits is rounded so that the running remainder fits 128 bits;
    // the quotient is then still right to about 37 digits.
    if (divisor.m_length > 37)
        divisor.roundAt(divisor.leadingPower() - 36, false);
    unsigned __int128 d = 0;
    for (int i = 0; i < divisor.m_length; ++i)
        d = d * 10 + divisor.m_digits[i];

    OracleNumber q;
    q.m_negative = a.m_negative != b.m_negative;
    unsigned __int128 remainder = 0;
    int fed = 0; // digits of the dividend (then zeros) brought down so far
    int significant = 0; // quotient digits from the first non-zero one
    // Two digits beyond the precision decide the rounding (half away from zero).
    while (significant < 42) {
        const int next = fed < a.m_length ? a.m_digits[fed] : 0;
        if (fed >= a.m_length && remainder == 0)
            break;
        ++fed;
        remainder = remainder * 10 + static_cast<unsigned>(next);
        const auto digit = static_cast<std::uint8_t>(remainder / d);
        remainder %= d;
        if (digit != 0 || significant > 0) {
            q.m_digits[q.m_length++] = digit;
            ++significant;
        }
    }
    // The last quotient digit has the place value of the last digit brought down.
    q.m_exponent = (a.m_length - fed) + a.m_exponent - divisor.m_exponent;
    q.normalize();
    return q;
}

OracleNumber OracleNumber::mod(const OracleNumber &a, const OracleNumber &b)
{
    if (b.m_length == 0)
        return a;
    const OracleNumber quotient = divide(a, b).truncated(0);
    OracleNumber r = a - b * quotient;
    // The quotient was rounded to the precision before it was cut, so it may be one off when
    // a / b lies just below a whole number: bring the remainder back between 0 and b, with
    // the sign of a.
    const OracleNumber step = a.m_negative == b.m_negative ? b : -b;
    if (!r.isZero() && r.m_negative != a.m_negative)
        r = r + step;
    OracleNumber magnitudeR = r, magnitudeB = b;
    magnitudeR.m_negative = magnitudeB.m_negative = false;
    if (compare(magnitudeR, magnitudeB) >= 0)
        r = r - step;
    return r;
}

OracleNumber OracleNumber::rounded(int places) const
{
    OracleNumber n = *this;
    n.roundAt(-places, false);
    n.normalize();
    return n;
}

OracleNumber OracleNumber::truncated(int places) const
{
    OracleNumber n = *this;
    n.roundAt(-places, true);
    return n;
}

std::optional<std::int64_t> OracleNumber::toInt64() const
{
    if (m_length == 0)
        return 0;
    if (!isInteger() || leadingPower() > 18)
        return std::nullopt;
    unsigned __int128 v = 0;
    for (int i = 0; i < m_length; ++i)
        v = v * 10 + m_digits[i];
    for (int i = 0; i < m_exponent; ++i)
        v *= 10;
    const unsigned __int128 limit = m_negative
            ? static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + 1
            : static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
    if (v > limit)
        return std::nullopt;
    if (m_negative)
        return v == limit ? std::numeric_limits<std::int64_t>::min()
                          : -static_cast<std::int64_t>(v);
    return static_cast<std::int64_t>(v);
}

std::string OracleNumber::toScientific() const
{
    if (m_length == 0)
        return "0";
    std::string s;
    s.reserve(m_length + 12);
    if (m_negative)
        s += '-';
    for (int i = 0; i < m_length; ++i)
        s += static_cast<char>('0' + m_digits[i]);
    s += 'e';
    s += std::to_string(m_exponent);
    return s;
}

double OracleNumber::toDouble() const
{
    if (m_length == 0)
        return 0.0;
    // An integer of at most 15 digits and a power of ten up to 22 are exact doubles, so one
    // multiplication or division rounds correctly.
    if (m_length <= 15 && m_exponent >= -22 && m_exponent <= 22) {
        std::int64_t coefficient = 0;
        for (int i = 0; i < m_length; ++i)
            coefficient = coefficient * 10 + m_digits[i];
        double v = static_cast<double>(coefficient);
        v = m_exponent >= 0 ? v * exactPowersOfTen[m_exponent] : v / exactPowersOfTen[-m_exponent];
        return m_negative ? -v : v;
    }
    const std::string s = toScientific();
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v); // correctly rounded
    return v;
}

bool OracleNumber::survivesDouble() const
{
    if (m_length == 0)
        return true;
    if (m_length <= 15 && leadingPower() < 300 && leadingPower() > -290)
        return true;
    return compare(fromDouble(toDouble()), *this) == 0;
}

QString OracleNumber::toOracleText() const
{
    if (m_length == 0)
        return QStringLiteral("0");
    QString s;
    if (m_negative)
        s += u'-';
    const int lead = leadingPower();
    if (lead >= 40 || lead < -40) {
        // Too long to write out: d.dddE+nn, as Oracle does.
        s += QChar(u'0' + m_digits[0]);
        if (m_length > 1) {
            s += u'.';
            for (int i = 1; i < m_length; ++i)
                s += QChar(u'0' + m_digits[i]);
        }
        s += u'E';
        s += lead < 0 ? u'-' : u'+';
        s += QString::number(std::abs(lead)).rightJustified(2, u'0');
        return s;
    }
    if (lead < 0) {
        s += u'.';
        for (int p = -1; p > lead; --p)
            s += u'0';
        for (int i = 0; i < m_length; ++i)
            s += QChar(u'0' + m_digits[i]);
        return s;
    }
    for (int i = 0; i < m_length; ++i) {
        const int power = lead - i;
        if (power == -1)
            s += u'.';
        s += QChar(u'0' + m_digits[i]);
    }
    for (int p = m_exponent; p > 0; --p)
        s += u'0';
    return s;
}

} // namespace norva::erpdb

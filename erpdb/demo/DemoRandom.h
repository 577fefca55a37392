// Deterministic pseudo-random numbers for the demo data generator.
//
// xoshiro256** seeded through splitmix64, and integer ranges drawn by rejection, all written
// here so that one seed gives the same database with every compiler and standard library
// (std::uniform_int_distribution and friends are allowed to differ between implementations).
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace norva::erpdb {

class DemoRandom
{
public:
    explicit DemoRandom(std::uint64_t seed)
    {
        // splitmix64 spreads any seed, 0 included, over the four words of state.
        std::uint64_t x = seed;
        for (std::uint64_t &word : m_state) {
            x += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // A whole number in [low, high], both ends included, without modulo bias.
    qint64 between(qint64 low, qint64 high)
    {
        Q_ASSERT(low <= high);
        const std::uint64_t span = std::uint64_t(high) - std::uint64_t(low) + 1;
        if (span == 0) // the whole 64-bit range
            return qint64(next());
        // Values below `threshold` would make the low residues more likely; draw again.
        const std::uint64_t threshold = (0 - span) % span;
        std::uint64_t r;
        do {
            r = next();
        } while (r < threshold);
        return qint64(std::uint64_t(low) + r % span);
    }

    // True with a probability of perMille / 1000.
    bool chance(int perMille) { return between(0, 999) < perMille; }

    // An index into a table of `size` entries.
    std::size_t index(std::size_t size) { return std::size_t(between(0, qint64(size) - 1)); }

    template<typename T, std::size_t N>
    const T &pick(const T (&table)[N])
    {
        return table[index(N)];
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t m_state[4];
};

} // namespace norva::erpdb

// PBKDF2-HMAC-SHA-256 (RFC 8018) on Qt's message authentication code.
#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <cstring>

namespace norva::erpdb {

namespace {

// Enough to make guessing slow, few enough that a logon stays within a few milliseconds.
constexpr int defaultIterations = 10000;

// HMAC-SHA-256 with the padded keys computed once, since PBKDF2 runs it once per iteration.
class HmacSha256
{
public:
    explicit HmacSha256(QByteArray key)
        : m_inner(QCryptographicHash::Sha256), m_outer(QCryptographicHash::Sha256)
    {
        // A key longer than SHA-256's 64-byte block is first hashed to 32 bytes; every key is then
        // padded with zero bytes to exactly 64, so both pads below always hold 64 bytes.
        if (key.size() > 64)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.resize(64, '\0');
        m_innerPad = key;
        m_outerPad = key;
        for (qsizetype i = 0; i < 64; ++i) {
            // The two pads differ only in the constant XORed into the key, 0x36 for the inner hash
            // and 0x5c for the outer, as HMAC prescribes.
            m_innerPad[i] = static_cast<char>(m_innerPad[i] ^ 0x36);
            m_outerPad[i] = static_cast<char>(m_outerPad[i] ^ 0x5c);
        }
    }

    // The MAC of message; valid until the next call.
    QByteArrayView mac(QByteArrayView message)
    {
        m_inner.reset();
        m_inner.addData(m_innerPad);
        m_inner.addData(message);
        m_outer.reset();
        m_outer.addData(m_outerPad);
        m_outer.addData(m_inner.resultView());
        // The returned view points into m_outer's own result, which the next call's reset
        // discards, so a caller must copy it before calling mac again.
        return m_outer.resultView();
    }

private:
    QCryptographicHash m_inner;
    QCryptographicHash m_outer;
    QByteArray m_innerPad;
    QByteArray m_outerPad;
};

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    HmacSha256 hmac(password);
    // One block of 32 bytes: the salt followed by the block index 1, big-endian.
    QByteArray u(hmac.mac(salt + QByteArray("\x00\x00\x00\x01", 4)).toByteArray());
    // The derived key starts as the first round's output U1; each further round XORs its output
    // in, so with iterations 1 the key is U1 alone.
    QByteArray key = u;
    char *k = key.data();
    for (int i = 1; i < iterations; ++i) {
        const QByteArrayView next = hmac.mac(u);
        // u is copied out of hmac's buffer rather than kept as a view, because the next mac call
        // both reads u as its message and overwrites that buffer.
        std::memcpy(u.data(), next.data(), 32);
        for (int b = 0; b < 32; ++b)
            k[b] = static_cast<char>(k[b] ^ u[b]);
    }
    return key;
}

} // namespace

PasswordHash hashPassword(const QString &password)
{
    // Each of the 16 salt bytes is drawn from the system generator, giving the 32 hexadecimal
    // characters stored as the salt.
    QByteArray salt(16, Qt::Uninitialized);
    for (qsizetype i = 0; i < salt.size(); ++i)
        salt[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray key = pbkdf2(password.toUtf8(), salt, defaultIterations);
    return { QString::fromLatin1(salt.toHex()),
             QStringLiteral("pbkdf2-sha256$%1$%2")
                     .arg(defaultIterations)
                     .arg(QString::fromLatin1(key.toHex())) };
}

bool verifyPassword(const QString &password, const QString &salt, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 3 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    // The count is read back from the stored text, so a hash made with another iteration count
    // still verifies.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray expected = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray actual =
            pbkdf2(password.toUtf8(), QByteArray::fromHex(salt.toLatin1()), iterations);
    if (expected.size() != actual.size())
        return false;
    // Differences are ORed over every byte with no early exit, so the time taken does not depend
    // on where the first differing byte lies.
    char diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        diff = static_cast<char>(diff | (actual[i] ^ expected[i]));
    return diff == 0;
}

} // namespace norva::erpdb

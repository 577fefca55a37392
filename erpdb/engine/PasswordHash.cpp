// PBKDF2-HMAC-SHA-256 (RFC 8018) on Qt's message authentication code.
#include "PasswordHash.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace norva::erpdb {

namespace {

// Enough to make guessing slow, few enough that a logon stays well under a tenth of a second.
constexpr int defaultIterations = 20000;

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\x00\x00\x00\x01", 4)); // block index 1: one block of 32 bytes
    QByteArray u = mac.result();
    QByteArray key = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < key.size(); ++k)
            key[k] = static_cast<char>(key[k] ^ u[k]);
    }
    return key;
}

} // namespace

PasswordHash hashPassword(const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    for (qsizetype i = 0; i < salt.size(); ++i)
        salt[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray key = pbkdf2(password.toUtf8(), salt, defaultIterations);
    return {QString::fromLatin1(salt.toHex()),
            QStringLiteral("pbkdf2-sha256$%1$%2")
                .arg(defaultIterations)
                .arg(QString::fromLatin1(key.toHex()))};
}

bool verifyPassword(const QString &password, const QString &salt, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 3 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray expected = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray actual = pbkdf2(password.toUtf8(), QByteArray::fromHex(salt.toLatin1()), iterations);
    if (expected.size() != actual.size())
        return false;
    char diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        diff = static_cast<char>(diff | (actual[i] ^ expected[i]));
    return diff == 0;
}

} // namespace norva::erpdb

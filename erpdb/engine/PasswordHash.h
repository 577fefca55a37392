// Salted password hashes of logon accounts and roles: PBKDF2 with HMAC-SHA-256. Only the salt
// and the derived key are stored; the password itself never is.
#pragma once

#include <QString>

namespace norva::erpdb {

struct PasswordHash
{
    QString salt; // hexadecimal, 16 random bytes
    QString hash; // "pbkdf2-sha256$<iterations>$<hexadecimal key>"
};

// Hashes password with a fresh random salt.
PasswordHash hashPassword(const QString &password);

// True when password hashes to stored with salt. Compares in constant time.
bool verifyPassword(const QString &password, const QString &salt, const QString &stored);

} // namespace norva::erpdb

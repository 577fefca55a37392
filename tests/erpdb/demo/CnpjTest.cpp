// CNPJ check digits and validation.
#include "erpdb/demo/Cnpj.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace norva::erpdb;

TEST(Cnpj, FormatsWithCheckDigits)
{
    struct Case
    {
        const char *base;
        const char *formatted;
    };
    // Published registrations (Banco do Brasil, Petrobras) and a textbook example; 05237791
    // has a leading zero, and 9073162400 a second branch.
    const Case cases[] = {
        { "000000000001", "00.000.000/0001-91" }, { "330001670001", "33.000.167/0001-01" },
        { "112223330001", "11.222.333/0001-81" }, { "052377910001", "05.237.791/0001-91" },
        { "907316240002", "90.731.624/0002-52" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(formatCnpj(QString::fromLatin1(c.base)), QString::fromLatin1(c.formatted));
        EXPECT_TRUE(isValidCnpj(QString::fromLatin1(c.formatted)));
    }
}

TEST(Cnpj, RejectsWrongNumbers)
{
    const char *const invalid[] = {
        "11.222.333/0001-82", // second check digit off by one
        "11.222.333/0001-18", // check digits swapped
        "11.222.333/0002-81", // another branch keeps the head office's digits
        "11222333000181x",    "11.222.333/0001-8", "",
    };
    for (const char *text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(isValidCnpj(QString::fromLatin1(text)));
    }
    EXPECT_TRUE(isValidCnpj(QStringLiteral("11222333000181"))); // bare digits are fine
    EXPECT_THROW(cnpjCheckDigits(QStringLiteral("1122233300")), std::invalid_argument);
    EXPECT_THROW(cnpjCheckDigits(QStringLiteral("11222333000A")), std::invalid_argument);
}

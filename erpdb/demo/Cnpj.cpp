// Check digits and formatting of CNPJ numbers (modulo 11 with the weights of the Receita
// Federal).
#include "Cnpj.h"

#include <stdexcept>

namespace norva::erpdb {

namespace {

// One check digit over `digits`: weights run 2..9 from the rightmost digit leftwards, then
// start again at 2; a remainder below 2 gives 0, any other r gives 11 - r.
int checkDigit(const QString &digits)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digits.at(i).digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

bool allDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString cnpjCheckDigits(const QString &base)
{
    if (base.size() != 12 || !allDigits(base))
        throw std::invalid_argument("a CNPJ base needs exactly 12 digits");
    const int first = checkDigit(base);
    const int second = checkDigit(base + QString::number(first));
    return QString::number(first) + QString::number(second);
}

QString formatCnpj(const QString &base)
{
    const QString digits = base + cnpjCheckDigits(base);
    return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4),
                 digits.mid(12, 2));
}

bool isValidCnpj(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c.isDigit())
            digits.append(c);
        else if (c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-'))
            return false;
    }
    if (digits.size() != 14 || !allDigits(digits))
        return false;
    return cnpjCheckDigits(digits.left(12)) == digits.mid(12);
}

} // namespace norva::erpdb

// CNPJ numbers (Brazilian company registration) for the demo companies and suppliers.
//
// A CNPJ is 12 digits (8 of the company root, 4 of the branch) followed by two check digits,
// written "12.345.678/0001-95": 18 characters, which is the width of the CGC and CNPJ columns.
#pragma once

#include <QString>

namespace norva::erpdb {

// The two check digits of the first 12 digits of a CNPJ. `base` holds exactly 12 digits.
QString cnpjCheckDigits(const QString &base);

// The formatted CNPJ ("NN.NNN.NNN/NNNN-DD") of 12 digits, check digits appended.
QString formatCnpj(const QString &base);

// Whether `text` is a CNPJ with correct check digits, formatted or as 14 bare digits.
bool isValidCnpj(const QString &text);

} // namespace norva::erpdb

// Brazilian names, products and people from which the demo data generator builds its rows:
// the fixed companies, families and buyers, and the drawing of supplier and material records.
#pragma once

#include "DemoLogo.h"
#include "DemoRandom.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace norva::erpdb {

enum class LogoStorage {
    None, // LOGOTIPO is null
    Plain, // a BMP file from its first byte
    WithHeader, // the 8-byte header, then the BMP file
};

struct DemoCompany
{
    int code;
    const char *razaoSocial; // up to 60 characters, accented lower-case letters included
    const char *nomeFantasia;
    const char *cnpjBase; // 12 digits; the check digits are computed
    LogoStorage logo;
    LogoDesign design;
    bool grantedToDemoUser; // whether NORVA.PERMISSAO_EMPRESA lets the demo user see it
    int orderWeight; // share of the drawn orders, relative to the other companies
};
std::span<const DemoCompany> demoCompanies();

struct DemoFamily
{
    int code;
    const char *name;
};
// Families of materials. The last one has no material, so filtering by it lists nothing.
std::span<const DemoFamily> demoFamilies();

struct DemoBuyer
{
    int code;
    const char *name;
    const char *userName; // null for an employee who has no database user
    int orderWeight; // share of the drawn orders that this buyer creates
};
std::span<const DemoBuyer> demoBuyers();

struct DemoSupplier
{
    QString razaoSocial; // up to 60 characters
    QString nomeFantasia;
    QString cnpj; // formatted, valid check digits
    QString phone; // "(DD) NNNN-NNNN" or "(DD) 9NNNN-NNNN", at most 15 characters
};
DemoSupplier drawSupplier(DemoRandom &random);

// How quantities of a material are counted, which decides their decimals.
enum class QuantityUnit {
    Piece, // whole numbers
    Kilogram, // three decimals
    Metre, // one decimal
    Litre, // one decimal
};

struct DemoMaterial
{
    QString name; // up to 250 characters
    std::optional<int> familyCode; // none for the materials that belong to no family
    QuantityUnit unit;
    std::int64_t unitPrice; // in 1/10000 of a real
    int ipiBasisPoints; // IPI rate of the material's tax class, in 1/100 of a percent
    bool longName; // a name of 150 characters or more
};

// The material with the 1-based code `code`. Every 37th code has no family and every 53rd has a
// long name, so each kind exists in every database of 53 materials or more.
DemoMaterial drawMaterial(DemoRandom &random, int code);

} // namespace norva::erpdb

// Physical names of the tables that the demo data generator fills.
//
// The generator writes through raw SQLite, below the Oracle dialect, so it uses the stored
// names of erpdb/schema.sql: Oracle's SCHEMA.TABLE kept as one quoted SQLite name. They are
// gathered here so that a change of the schema's naming touches one file.
#pragma once

namespace norva::erpdb::tables {

inline constexpr char kEmpresa[] = "\"NORVA_FIS.EMPRESA\"";
inline constexpr char kFornecedor[] = "\"NORVA_MAT.FORNECEDOR\"";
inline constexpr char kFamilia[] = "\"NORVA_MAT.FAMILIA\"";
inline constexpr char kMaterial[] = "\"NORVA_MAT.MATERIAL\"";
inline constexpr char kOrdemCompra[] = "\"NORVA_MAT.ORDEM_COMPRA\"";
inline constexpr char kItemCompra[] = "\"NORVA_MAT.ITEM_COMPRA\"";
inline constexpr char kFuncionario[] = "\"NORVA_RH.FUNCIONARIO\"";
inline constexpr char kPermissaoEmpresa[] = "\"NORVA.PERMISSAO_EMPRESA\"";

// The tables that the generator fills, in the order of their foreign keys; a digest of their
// rows identifies the generated content (the accounts and roles hold random salts and are left
// out on purpose).
inline constexpr const char *kContentTables[] = {
    kEmpresa,     kFornecedor,       kFamilia,     kMaterial,
    kFuncionario, kPermissaoEmpresa, kOrdemCompra, kItemCompra,
};

} // namespace norva::erpdb::tables

// A small embedded ERP database made for one test case: three companies, two suppliers, two
// families and three materials, to which the case adds the orders and items it is about. Shared
// by the tests of the report's statements and of its layouts.
#pragma once

#include "erpdb/engine/Provisioning.h"
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>

// A database with three companies (the user TESTE may see 1 and 2, not 3), two suppliers, two
// families, materials 1000 (family 100), 1001 (family 200) and 1002 (no family); the case adds
// its orders with order() and item().
class ReportDatabase
{
public:
    // The temporary directory is declared before m_path and m_raw, and members are built in
    // declaration order. So m_dir already exists when m_dir.filePath names the database file
    // inside it. Moving m_dir below them would build the path from an unconstructed directory.
    ReportDatabase()
        : m_path(m_dir.filePath(QStringLiteral("erp.db"))),
          m_raw(norva::erpdb::RawDatabase::create(m_path))
    {
        // A throw-away file: no need to wait for the disk after every row.
        exec("PRAGMA synchronous = OFF");
        norva::erpdb::installSchema(m_raw.handle());
        // TESTE gets a password here because the connection parameters at the end log in as TESTE
        // with this same password.
        norva::erpdb::setUserPassword(m_raw.handle(), QStringLiteral("TESTE"),
                                      QStringLiteral("senha"));
        // Company 3 exists but gets no permission row below, so TESTE's reports must never show
        // its orders.
        exec("INSERT INTO \"NORVA_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES"
             " (1, 'Empresa Um'), (2, 'Empresa Dois'), (3, 'Empresa Três')");
        exec("INSERT INTO \"NORVA.PERMISSAO_EMPRESA\" VALUES ('TESTE', 1), ('TESTE', 2)");
        // Supplier 20 has a NULL phone, so the layouts meet both a supplier with a phone and one
        // without.
        exec("INSERT INTO \"NORVA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, RAZAO_SOCIAL, FONE) VALUES"
             " (10, 'Fornecedor Dez', '(11) 1234-5678'), (20, 'Fornecedor Vinte', NULL)");
        exec("INSERT INTO \"NORVA_MAT.FAMILIA\" VALUES (100, 'Família Cem'), (200, 'Família "
             "Duzentos')");
        // Material 1002 has a NULL family, the only material outside both families.
        exec("INSERT INTO \"NORVA_MAT.MATERIAL\" VALUES (1000, 'Parafuso', 100),"
             " (1001, 'Porca', 200), (1002, 'Arruela sem família', NULL)");
        // Built last, after every row is in place. It only receives parameters here: the file path
        // as the server name, plus TESTE's user name and password.
        m_database = std::make_unique<norva::db::Database>(QStringLiteral("Data_Base"));
        m_database->setParams(QStringList{ QStringLiteral("SERVER NAME=") + m_path,
                                           QStringLiteral("USER NAME=TESTE"),
                                           QStringLiteral("PASSWORD=senha") });
    }

    // Defaults for one purchase order. A case names only the fields it changes, through designated
    // initializers, as ExportacaoTest does.
    struct Order
    {
        int ano = 2026;
        int numero = 1;
        int empresa = 1;
        int fornecedor = 10;
        QString previsao = QStringLiteral("2026-03-10 00:00:00");
        QString baixa; // empty: open
        double total = 100;
        double frete = 0;
        double desconto = 0;
        double acrescimos = 0;
        int enviada = 1;
        QString usuario = QStringLiteral("COMPRADOR"); // empty: no creator recorded
    };

    // Each .arg fills the lowest-numbered marker left, so the calls must follow %1 to %12 in
    // order; the two-argument .arg fills %5 and %6 together. baixa and usuario become SQL NULL
    // when empty, otherwise they are wrapped in single quotes with no escaping, so their text must
    // hold no quote. The emission date is always the 5th of January 2026.
    void order(const Order &o)
    {
        exec(QStringLiteral("INSERT INTO \"NORVA_MAT.ORDEM_COMPRA\" (ANO_ORDEM_COMPRA,"
                            " NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                            " PREVISAO_ENTREGA, DATA_EMISSAO, DATA_BAIXA, VALOR_TOTAL, FRETE,"
                            " DESCONTO, ACRESCIMOS, ENVIADA, USUARIO_CRIACAO) VALUES"
                            " (%1, %2, %3, %4, '%5', '2026-01-05 00:00:00', %6, %7, %8, %9, %10,"
                            " %11, %12)")
                     .arg(o.ano)
                     .arg(o.numero)
                     .arg(o.empresa)
                     .arg(o.fornecedor)
                     .arg(o.previsao,
                          o.baixa.isEmpty() ? QStringLiteral("NULL")
                                            : QLatin1Char('\'') + o.baixa + QLatin1Char('\''))
                     .arg(o.total)
                     .arg(o.frete)
                     .arg(o.desconto)
                     .arg(o.acrescimos)
                     .arg(o.enviada)
                     .arg(o.usuario.isEmpty() ? QStringLiteral("NULL")
                                              : QLatin1Char('\'') + o.usuario + QLatin1Char('\''))
                     .toUtf8()
                     .constData());
    }

    // Defaults for one order item. Its total value is not a field: item() stores quantidade times
    // unitario.
    struct Item
    {
        int material = 1000;
        double quantidade = 5;
        double recebida = 0;
        int aprovado = 1;
        double unitario = 10;
        double ipi = 0;
    };

    // The sequence comes from one counter shared by every order, so it never restarts per order:
    // in ExportacaoTest, order 1's three items get 1 to 3 and order 2's item gets 4. The INSERT
    // has no column list, so the values must follow the table's column order, with aprovado last.
    void item(int ano, int numero, const Item &i)
    {
        const int sequence = ++m_sequence;
        exec(QStringLiteral("INSERT INTO \"NORVA_MAT.ITEM_COMPRA\" VALUES (%1, %2, %3, %4, %5, %6,"
                            " %7, %8, %9, %10)")
                     .arg(ano)
                     .arg(numero)
                     .arg(sequence)
                     .arg(i.material)
                     .arg(i.quantidade)
                     .arg(i.recebida)
                     .arg(i.unitario)
                     .arg(i.quantidade * i.unitario)
                     .arg(i.ipi)
                     .arg(i.aprovado)
                     .toUtf8()
                     .constData());
    }

    // Only a char pointer is taken, so callers pass a QString through toUtf8().constData(); that
    // buffer lives until the end of the caller's full expression. Any SQLite failure becomes a
    // std::runtime_error carrying SQLite's message, after that message is freed.
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_raw.handle(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    norva::erpdb::RawDatabase m_raw;
    std::unique_ptr<norva::db::Database> m_database;
    // Last item sequence handed out; starts at 0, so the first item gets 1.
    int m_sequence = 0;
};

// Fixture of the report window's tests: the module loaded and synchronised with a host
// connection (the load steps linked directly, support/LoadedModule.h), whose connection goes
// through a driver that records the statements and can fail chosen ones; a database with
// orders due on the server's date; a report form shown and active; helpers that act on the
// modal windows it opens (the lookup dialog, the preview) once they are shown.
#pragma once

#include "support/LoadedModule.h"
#include "support/ModuleTestSupport.h"

#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/LookupGrid.h"
#include "module/U_NORVA.h"
#include "platform/reporting/viewer/ReportViewer.h"
#include "printing/U_Preview.h"
#include "report/U_RelOrdensCompraPrevisaoEntrega.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace norva::report::test {

using norva::module::test::HostConnection;
using norva::module::test::PdfPrintDialogs;
using norva::module::test::ScopedEnvironment;
using norva::module::test::TestErp;
using norva::module::test::WrappingDriver;

// Besides TestErp's rows (companies 1 and 2 visible, 3 not; supplier 10 "Fornecedor Dez";
// family 100 with material 1000 "Parafuso"; buyer "comprador" "Comprador Um"):
//  - supplier 20 "Fornecedor Vinte"; family 12 "Família Doze" with materials 1201 "Chapa" and
//    1202 "Tubo"; buyer "maria" "Maria Compradora" and an employee without user name;
//  - orders of company 1 due on the server's date, sent, each with one approved item awaiting
//    receipt: 2026/1 of supplier 10 by COMPRADOR (material 1000, 150,00) and 2026/2 of
//    supplier 20 by MARIA (material 1201, 80,00).
class ReportWindowTest : public ::testing::Test
{
protected:
    ReportWindowTest()
    {
        dialogs.folder = erp.folder();
        library.DBSync(host.handle());
        // Failures that reach the application's handler are recorded, not shown in the error
        // dialog (whose modal loop would wait for a user).
        library.application().setExceptionHandler([this](const std::exception &failure) {
            failures.append(QString::fromUtf8(failure.what()));
        });
        host.setCompany(1);
        hoje = norva::module::DataHoraServidor().date();
        addRows();
        form = std::make_unique<TF_RelOrdensCompraPrevisaoEntrega>();
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void addRows()
    {
        const QByteArray previsao = hoje.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
        erp.exec("INSERT INTO \"NORVA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, RAZAO_SOCIAL,"
                 " NOME_FANTASIA, CGC) VALUES (20, 'Fornecedor Vinte', 'Vinte', "
                 "'12.345.678/0001-90')");
        erp.exec("INSERT INTO \"NORVA_MAT.FAMILIA\" VALUES (12, 'Família Doze')");
        erp.exec("INSERT INTO \"NORVA_MAT.MATERIAL\" VALUES (1201, 'Chapa', 12), (1202, 'Tubo', "
                 "12)");
        erp.exec("INSERT INTO \"NORVA_RH.FUNCIONARIO\" VALUES (2, 'Maria Compradora', 'maria'),"
                 " (3, 'Sem Usuário', NULL)");
        erp.exec(("INSERT INTO \"NORVA_MAT.ORDEM_COMPRA\" (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                  " CODIGO_EMPRESA, CODIGO_FORNECEDOR, PREVISAO_ENTREGA, DATA_EMISSAO, VALOR_TOTAL,"
                  " FRETE, DESCONTO, ACRESCIMOS, ENVIADA, USUARIO_CRIACAO) VALUES"
                  " (2026, 1, 1, 10, '"
                  + previsao + "', '" + previsao
                  + "', 150, 0, 0, 0, 1, 'COMPRADOR'),"
                    " (2026, 2, 1, 20, '"
                  + previsao + "', '" + previsao + "', 80, 0, 0, 0, 1, 'MARIA')")
                         .constData());
        erp.exec("INSERT INTO \"NORVA_MAT.ITEM_COMPRA\" (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                 " SEQUENCIA, CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO,"
                 " VALOR_TOTAL, PERCENTUAL_IPI, APROVADO) VALUES"
                 " (2026, 1, 1, 1000, 10, 0, 15, 150, 0, 1), (2026, 2, 1, 1201, 4, 0, 20, 80, 0, "
                 "1)");
    }

    ~ReportWindowTest() override { form.reset(); }

    // Runs action on the window named name once its modal loop shows it.
    void whenShown(const QString &name, std::function<void(QWidget *)> action)
    {
        norva::module::test::whenShown(&pollContext, name, std::move(action));
    }
    // Once the lookup dialog shows: records its statement and the codes it lists in column
    // (0-based), then accepts the row whose column holds choose, or cancels when choose is
    // empty.
    struct LookupSeen
    {
        bool shown = false;
        QString statement;
        QStringList listed;
    };
    void onLookup(LookupSeen &seen, int column, const QString &choose)
    {
        whenShown(QStringLiteral("F_PesquisaGlobal2"), [&seen, column, choose](QWidget *w) {
            auto *dialog = static_cast<norva::lookup::TF_PesquisaGlobal2 *>(w);
            seen.shown = true;
            seen.statement = dialog->Query.text();
            const norva::lookup::LookupGrid *grid = dialog->DBGrid1;
            int chosen = -1;
            for (int r = 0; r < grid->rowCount(); ++r) {
                seen.listed.append(grid->rows().value(r, column).asText());
                if (seen.listed.last() == choose)
                    chosen = r;
            }
            if (chosen >= 0) {
                dialog->DBGrid1->setCurrentRow(chosen);
                QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
            } else {
                QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
            }
        });
    }
    // Once a preview window shows: calls inside (if any) with it, then closes it.
    int previews = 0;
    norva::reporting::Report *previewed = nullptr;
    void onPreview(std::function<void(norva::printing::TF_Preview &)> inside = {})
    {
        whenShown(QStringLiteral("F_Preview"), [this, inside](QWidget *w) {
            auto *preview = static_cast<norva::printing::TF_Preview *>(w);
            ++previews;
            previewed = preview->ppViewer1->report();
            if (inside)
                inside(*preview);
            QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
        });
    }

    // The value bound to a parameter of one of the form's statements.
    static QString bound(norva::db::Query &query, const char *name)
    {
        return query.param(QLatin1String(name)).value().asText();
    }

    // Types text into the field from an empty start, as the user would.
    static void retype(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // A click on a check box's indicator, where a user clicks it (the middle of a wide box
    // lies outside the part that reacts).
    static void clickBox(QCheckBox *box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    TestErp erp;
    std::shared_ptr<WrappingDriver::State> driver =
            WrappingDriver::install(QStringLiteral("WRAPPED"));
    std::unique_ptr<PdfPrintDialogs> dialogsOwned = std::make_unique<PdfPrintDialogs>();
    PdfPrintDialogs &dialogs = *dialogsOwned;
    norva::ui::ScopedDialogs dialogsGuard{ std::move(dialogsOwned) };
    ScopedEnvironment settingsPath{ "NORVA_SETTINGS",
                                    erp.folder() + QStringLiteral("/norva.conf") };
    HostConnection host{ QStringLiteral("Host_Base"), erp, QStringLiteral("WRAPPED") };
    norva::module::ModuleLibrary library;
    QObject pollContext;
    QStringList failures;
    QDate hoje;
    std::unique_ptr<TF_RelOrdensCompraPrevisaoEntrega> form;
};

} // namespace norva::report::test

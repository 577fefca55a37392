// errors_screenshots: shows the error dialog and the inconsistency review on a small test
// database and saves pictures of them (QWidget::grab), and the first page of the printed list
// as a PDF, into the folder given as the only argument. For example
//
//     QT_QPA_PLATFORM=offscreen build/<dir>/bin/errors_screenshots docs/errors
//     pdftoppm -png -r 80 -f 1 -l 1 docs/errors/lista.pdf docs/errors/lista
#include "support/LoadedModule.h"

#include "erpdb/engine/EmbeddedDriver.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/DatabaseError.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Output.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace norva::errors;
using namespace norva::module::test;

namespace {

QString g_folder;

class Screenshots : public LoadedModule
{
};

TEST_F(Screenshots, ErrorDialogReviewAndPrintedList)
{
    host.setCompany(1);
    bool dialogSaved = false;
    whenShown(QStringLiteral("F_Erro"), [&](QWidget *w) {
        dialogSaved = w->grab().save(g_folder + QStringLiteral("/erro.png"));
        QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
    });
    norva::ui::dispatch([] {
        throw norva::db::DatabaseError(QStringLiteral("ORA-00001: unique constraint violated"));
    });
    EXPECT_TRUE(dialogSaved);

    bool reviewSaved = false;
    whenShown(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QWidget *w) {
        auto *window = static_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        reviewSaved = w->grab().save(g_folder + QStringLiteral("/revisao.png"));
        norva::reporting::Document document(window->Relatorio);
        norva::reporting::writePdf(document, g_folder + QStringLiteral("/lista.pdf"));
        window->B_Sair->click();
    });
    // The server's online accounting collects its inconsistencies and fails with CTB_ONLINE.
    norva::ui::dispatch([] {
        norva::db::Query batch(QStringLiteral("Data_Base"));
        batch.setText(
                QStringLiteral("BEGIN NORVA_FIS.PKG_CONTABILIZACAO_ONLINE.contabiliza_lote; END;"));
        batch.execSQL();
    });
    EXPECT_TRUE(reviewSaved);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: errors_screenshots <folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    norva::erpdb::registerEmbeddedDriver();
    ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);
    return RUN_ALL_TESTS();
}

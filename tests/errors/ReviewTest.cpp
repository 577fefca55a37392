// The accounting inconsistency review, reached through F_Erro with a failure that holds
// "CTB_ONLINE": the window with its grid and footer, the printed list, the clean-up on every
// path and its failure.
#include "support/LoadedModule.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace norva::errors;
using namespace norva::module::test;
using norva::db::DatabaseError;

namespace {

// Registers the Qt application environment from a static initialiser, so it is in place before
// RUN_ALL_TESTS starts; Google Test takes ownership of the object, and the pointer is kept only so
// the call has somewhere to go.
const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);

// Object name that whenShown waits for: the accounting inconsistency review window.
const QString kReview = QStringLiteral("F_ProcessarContabilizacaoInconsistencia");

// Adds to LoadedModule two helpers: one fills the collected-inconsistency table, the other counts
// rows. It also has a driver that raises the CTB_ONLINE failure and reports whether anything
// reached the host.
class ReviewTest : public LoadedModule
{
protected:
    // count collected inconsistencies of company 1; the first one has description.
    void collect(int count, const QString &first = QStringLiteral("Conta contábil inexistente"))
    {
        // All inserts run in one transaction, so the 1234 rows of the first test are committed
        // together.
        erp.exec("BEGIN");
        for (int i = 0; i < count; ++i) {
            // Only row 0 gets `first`; the others get a fixed text. For count 3 the rows are
            // sequence 1..3, documents DOC1..DOC3, and descriptions first, "Histórico vazio",
            // "Histórico vazio".
            const QString description = i == 0 ? first : QStringLiteral("Histórico vazio");
            // %1 fills both the sequence number and the document name; %2 is the description,
            // placed straight into the SQL text.
            const QString sql =
                    QStringLiteral("INSERT INTO \"NORVA_FIS.CTB_INCONSISTENCIA_COLETADA\" VALUES"
                                   " (1, '2026-12-16 00:00:00', %1, 'NF ENTRADA', 'DOC%1', '%2')")
                            .arg(i + 1)
                            .arg(description);
            erp.exec(sql.toUtf8().constData());
        }
        erp.exec("COMMIT");
    }

    long long rowsOf(const char *table)
    {
        // Counts through the host's own database connection, so the figure is what the host
        // session sees.
        norva::db::Query q(host.database().name());
        q.setText(QStringLiteral("select count(*) from ") + QString::fromLatin1(table));
        q.open();
        // count(*) gives a single row; column 0 holds the number.
        return q.value(0).asInteger();
    }

    // Raises the online accounting's failure in a handler; true when some failure travelled on
    // to the host.
    bool accountingFailure()
    {
        // Stays empty unless the sink below is called, so the returned bool is false when the
        // handler kept the failure to itself.
        std::exception_ptr reached;
        // The sink is installed before the dispatch so that a failure passed on by the handler
        // lands here.
        library.application().setHostFailureSink(
                [&](std::exception_ptr failure) { reached = failure; });
        norva::ui::dispatch([] {
            // The text holds "CTB_ONLINE", which is what routes the failure to the review instead
            // of the normal error dialog.
            throw DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE: lote 7 rejeitado"));
        });
        // Cleared again because the sink captures the local `reached` by reference and must not
        // outlive this call.
        library.application().setHostFailureSink({});
        return static_cast<bool>(reached);
    }
};

TEST_F(ReviewTest, ShowsTheRowsCountsThemAndCleansUpWhenClosedWithEscape)
{
    const QString longText =
            QString(240, QLatin1Char('a')) + QStringLiteral(" fim do texto longo que passa de 250");
    // 1234 rows make the footer use a thousands separator: "Total:1.234".
    collect(1234, longText);
    int gridRows = -1;
    QString footer, firstDescription, firstDate, header0, title;
    // The -1 sentinels stay if the review never appeared, which makes the checks below fail
    // visibly.
    long long tableWhileShown = -1;
    whenShown(kReview, [&](QWidget *w) {
        auto *window = static_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        title = window->windowTitle();
        gridRows = window->cxGrid1->model()->rowCount();
        footer = window->cxGrid1Footer->text();
        const int descricao = window->Q_Inconsistencia.fieldIndex(QStringLiteral("DESCRICAO"));
        const int empresa = window->Q_Inconsistencia.fieldIndex(QStringLiteral("CODIGO_EMPRESA"));
        firstDescription = window->cxGrid1->model()->index(0, descricao).data().toString();
        const int data = window->Q_Inconsistencia.fieldIndex(QStringLiteral("DATA"));
        firstDate = window->cxGrid1->model()->index(0, data).data().toString();
        header0 = window->cxGrid1->model()->headerData(empresa, Qt::Horizontal).toString();
        tableWhileShown = rowsOf("NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO");
        QTest::keyClick(window->cxGrid1, Qt::Key_Escape);
    });
    // The review consumes the failure, so nothing reaches the host sink.
    EXPECT_FALSE(accountingFailure());
    EXPECT_EQ(title, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(gridRows, 1234);
    EXPECT_EQ(footer, QStringLiteral("Total:1.234"));
    EXPECT_EQ(header0, QStringLiteral("Empresa"));
    EXPECT_EQ(firstDescription, longText.left(250));
    // The row was stored as '2026-12-16 00:00:00' and the grid shows it as day/month/year.
    EXPECT_EQ(firstDate, QStringLiteral("16/12/2026"));
    EXPECT_EQ(tableWhileShown, 1234);
    // Nothing of the normal branch: no dialog, no technical message kept.
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());
    EXPECT_EQ(rowsOf("NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
    EXPECT_EQ(rowsOf("NORVA_FIS.CTB_INCONSISTENCIA_COLETADA"), 0);
}

TEST_F(ReviewTest, PrintingTwicePrintsTheWholeDescriptionWithTheSameHeader)
{
    const QString longText = QStringLiteral("inicio ")
            + QString(30, QLatin1Char('x')).append(QLatin1Char(' ')).repeated(9)
            + QStringLiteral("final-da-descricao");
    collect(3, longText);
    // The printed header is expected to carry "EMPRESA UM", the name taken with company 1 set
    // here.
    host.setCompany(1);
    whenShown(kReview, [&](QWidget *w) {
        auto *window = static_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        // Two prints in a row must each open a print dialog and produce a file whose header is the
        // same as the first.
        window->B_Imprime->click();
        window->B_Imprime->click();
        window->B_Sair->click();
    });
    EXPECT_FALSE(accountingFailure());
    // ASSERT rather than EXPECT, so that indexing [1] below runs only when two files exist.
    ASSERT_EQ(dialogs.printedFiles.size(), 2);
    EXPECT_EQ(dialogs.printDialogs.size(), 2u);
    const QString first = pdfText(dialogs.printedFiles[0]);
    const QString second = pdfText(dialogs.printedFiles[1]);
    for (const QString &text : { first, second }) {
        EXPECT_TRUE(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
        EXPECT_TRUE(text.contains(QStringLiteral("EMPRESA UM")));
        EXPECT_TRUE(text.contains(QStringLiteral("final-da-descricao")));
        EXPECT_TRUE(text.contains(QStringLiteral("Norva - Sistemas Corporativos - RB")));
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(rowsOf("NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
}

TEST_F(ReviewTest, TheServersAccountingFailureLeadsToTheReviewOfWhatItCollected)
{
    // The online accounting collects its inconsistencies and fails inside one block, which the
    // server rolls back; the review must still find them.
    host.setCompany(1);
    QStringList especies;
    whenShown(kReview, [&](QWidget *w) {
        auto *window = static_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
        const int especie = window->Q_Inconsistencia.fieldIndex(QStringLiteral("ESPECIE"));
        for (int row = 0; row < window->cxGrid1->model()->rowCount(); ++row)
            especies << window->cxGrid1->model()->index(row, especie).data().toString();
        QTest::keyClick(window->cxGrid1, Qt::Key_Escape);
    });
    std::exception_ptr reached;
    library.application().setHostFailureSink(
            [&](std::exception_ptr failure) { reached = failure; });
    // No collect() here: the rows come from the batch itself. The review must still find them
    // after the block's failure.
    norva::ui::dispatch([] {
        norva::db::Query batch(QStringLiteral("Data_Base"));
        batch.setText(
                QStringLiteral("BEGIN NORVA_FIS.PKG_CONTABILIZACAO_ONLINE.contabiliza_lote; END;"));
        batch.execSQL();
    });
    library.application().setHostFailureSink({});
    // The review handled the failure, so none reaches the host.
    EXPECT_FALSE(reached);
    EXPECT_EQ(especies,
              (QStringList{ QStringLiteral("DUPLICATA"), QStringLiteral("NF ENTRADA"),
                            QStringLiteral("NF ENTRADA") }));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(rowsOf("NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
    EXPECT_EQ(rowsOf("NORVA_FIS.CTB_INCONSISTENCIA_COLETADA"), 0);
}

TEST_F(ReviewTest, WithoutRowsNothingIsShownAndTheCleanUpRuns)
{
    bool appeared = false;
    whenShown(
            kReview,
            [&](QWidget *w) {
                appeared = true;
                w->close();
            },
            5);
    EXPECT_FALSE(accountingFailure());
    // With nothing collected, the review window is never shown, yet the clean-up below still
    // empties the table.
    EXPECT_FALSE(appeared);
    EXPECT_TRUE(dialogs.messages.empty());
    // F_Erro is not left open either.
    EXPECT_FALSE(F_Erro->isVisible());
    EXPECT_EQ(rowsOf("NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
}

TEST_F(ReviewTest, AFailingCleanUpReachesTheHostAndLeavesTheRows)
{
    collect(2);
    // The trigger aborts any DELETE on the review table, so the clean-up block fails.
    erp.exec("CREATE TRIGGER recusa_limpeza BEFORE DELETE ON "
             "\"NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO\""
             " BEGIN SELECT RAISE(ABORT, 'limpeza recusada'); END");
    whenShown(kReview, [](QWidget *w) {
        static_cast<TF_ProcessarContabilizacaoInconsistencia *>(w)->B_Sair->click();
    });
    // The clean-up's failure is not swallowed: it travels on to the host sink.
    EXPECT_TRUE(accountingFailure());
    // Dropped first so the count below runs against the plain table. Both rows are still there
    // because the aborted delete removed nothing.
    erp.exec("DROP TRIGGER recusa_limpeza");
    EXPECT_EQ(rowsOf("NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 2);
}

TEST(ReviewBlocks, AreTheThreePiecesJoinedWithoutSeparators)
{
    // Expects exactly "BEGIN " + " NORVA_FIS…;" + "END;" side by side. That gives two spaces after
    // BEGIN and nothing between the call and END.
    EXPECT_EQ(blocoGravaInconsistencia(),
              QStringLiteral(
                      "BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(blocoZeraInconsistencia(),
              QStringLiteral("BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                             "  DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
}

} // namespace

// lookup_screenshots: opens the lookup dialogs on a small database like the demo's (suppliers
// with Brazilian names, a search in progress) and saves pictures of them (QWidget::grab) into
// the folder given as the only argument. A program, not a test. For example
//
//     QT_QPA_PLATFORM=offscreen build/<dir>/bin/lookup_screenshots docs/lookup
#include "LookupTestSupport.h"

#include "erpdb/engine/EmbeddedDriver.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include <cstdio>
#include <functional>

using namespace norva::lookup;
using namespace norva::lookup::test;

namespace {

// Set in main from the only argument before any test runs; every picture is saved under it.
QString g_folder;

// Replaces the suppliers inserted by LookupTest with eight rows. Supplier 105 has a null trade
// name.
class Screenshots : public LookupTest
{
protected:
    Screenshots()
    {
        // Clears the inherited rows first so that they do not appear in the pictures.
        erp.exec("DELETE FROM \"NORVA_MAT.FORNECEDOR\"");
        erp.exec("INSERT INTO \"NORVA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, RAZAO_SOCIAL, "
                 "NOME_FANTASIA, CGC)"
                 " VALUES (101, 'Aços Paulista Indústria e Comércio Ltda', 'Aços Paulista', "
                 "'12.345.678/0001-90'),"
                 " (102, 'Parafusos São João Ltda', 'Parafusos SJ', '23.456.789/0001-01'),"
                 " (103, 'Comercial Elétrica Três Irmãos S.A.', 'Elétrica 3 Irmãos', "
                 "'34.567.890/0001-12'),"
                 " (104, 'Papelaria Ouro Preto Ltda', 'Ouro Preto', '45.678.901/0001-23'),"
                 " (105, 'Química Fluminense S.A.', NULL, '56.789.012/0001-34'),"
                 " (106, 'Embalagens Catarinense Ltda', 'Embalacat', '67.890.123/0001-45'),"
                 " (107, 'Ferragens Paraná Ltda', 'Ferrapar', '78.901.234/0001-56'),"
                 " (108, 'Transportadora Gaúcha Ltda', 'TransGaúcha', '89.012.345/0001-67')");
    }
};

TEST_F(Screenshots, WordSearchDialog)
{
    bool saved = false;
    // Registered before Open, because Open shows the dialog modally and returns only once it is
    // closed. The callback searches, sorts by Nome, grabs the window and then rejects it.
    whenShown(QStringLiteral("F_PesquisaGlobal2"), [&](QWidget *w) {
        auto *f = static_cast<TF_PesquisaGlobal2 *>(w);
        f->Word_Search->setText(QStringLiteral("ltda"));
        f->B_PesquisaClick();
        f->DBGrid1TitleClick(QStringLiteral("Nome"));
        f->DBGrid1->resizeColumnsToContents();
        f->DBGrid1->setFocus();
        // Lets pending events run so that the grid is painted before the grab.
        QTest::qWait(100);
        saved = w->grab().save(g_folder + QStringLiteral("/pesquisa2.png"));
        // Closes the modal dialog; without it Open would never return.
        f->reject();
    });
    F_PesquisaGlobal2->Open(
            QStringLiteral("SELECT RAZAO_SOCIAL \"Nome\", CODIGO_FORNECEDOR \"Código\","
                           " NOME_FANTASIA \"Nome Fantasia\", CGC \"CNPJ\""
                           " FROM NORVA_MAT.FORNECEDOR"),
            2, 1, 1, pgWordSearch);
    // Read only after Open returns, by which time the callback has run.
    EXPECT_TRUE(saved);
}

// Saves the window once shown, then cancels it; returns whether the picture was written.
template<class Window>
void saveWhenShown(LookupTest &, QObject *context, const QString &name, const QString &file,
                   bool *saved, std::function<void(Window &)> prepare)
{
    // The lambda captures by value, so prepare and file outlive this call. saved points at the
    // caller's flag, which still exists because the dialog is shown and closed inside the caller's
    // Open.
    norva::module::test::whenShown(context, name, [=](QWidget *w) {
        // Processes pending events once before prepare touches the window.
        QTest::qWait(0);
        auto *window = static_cast<Window *>(w);
        prepare(*window);
        QTest::qWait(100);
        *saved = w->grab().save(g_folder + QLatin1Char('/') + file);
        window->reject();
    });
}

TEST_F(Screenshots, SimpleDialog)
{
    bool saved = false;
    saveWhenShown<TF_PesquisaGlobal>(*this, &pollContext, QStringLiteral("F_PesquisaGlobal"),
                                     QStringLiteral("pesquisa.png"), &saved,
                                     [](TF_PesquisaGlobal &f) {
                                         f.Word_Search->setText(QStringLiteral("ltda"));
                                         f.B_PesquisaClick();
                                         f.DBGrid1TitleClick(QStringLiteral("Nome"));
                                         f.DBGrid1->resizeColumnsToContents();
                                     });
    // The statement, the word-search flag and the result field are set on the dialog before Open,
    // which here takes no arguments.
    F_PesquisaGlobal->Query.setText(QStringLiteral(
            "SELECT RAZAO_SOCIAL \"Nome\", CODIGO_FORNECEDOR \"Código\""
            " FROM NORVA_MAT.FORNECEDOR WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch"));
    F_PesquisaGlobal->WordSearch = true;
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->Open();
    EXPECT_TRUE(saved);
}

TEST_F(Screenshots, OrderedDialog)
{
    bool saved = false;
    saveWhenShown<TF_PesquisaGlobal5>(*this, &pollContext, QStringLiteral("F_PesquisaGlobal5"),
                                      QStringLiteral("pesquisa5.png"), &saved,
                                      [](TF_PesquisaGlobal5 &f) {
                                          f.Word_Search->setText(QStringLiteral("PA"));
                                          f.B_LocalizaClick();
                                          f.DBGrid1->resizeColumnsToContents();
                                          f.DBGrid1->setFocus();
                                      });
    F_PesquisaGlobal5->Open(QStringLiteral("SELECT ROWID, RAZAO_SOCIAL \"Nome\", CODIGO_FORNECEDOR"
                                           " \"Código\", CGC \"CNPJ\" FROM NORVA_MAT.FORNECEDOR"),
                            1, 2, 3, pgWordSearch, QStringLiteral("Nome"));
    EXPECT_TRUE(saved);
}

TEST_F(Screenshots, ReportDialog)
{
    bool saved = false;
    saveWhenShown<TF_PesquisaGlobal5Report>(
            *this, &pollContext, QStringLiteral("F_PesquisaGlobal5Report"),
            QStringLiteral("pesquisa5report.png"), &saved, [](TF_PesquisaGlobal5Report &f) {
                // Rows 1 and 3 are ticked and the current cell is row 2, column 1, so the picture
                // shows ticked rows beside a current row that is not ticked.
                f.chkInativos->click();
                f.Rows->setTicked(1, true);
                f.Rows->setTicked(3, true);
                f.cxGrid1->setCurrentIndex(f.Rows->index(2, 1));
                f.cxGrid1->setFocus();
            });
    TParametrosPesquisa &p = F_PesquisaGlobal5Report->parametrosPesquisa;
    // ATIVO is 0 only where NOME_FANTASIA is null; among these rows that is 105, Química
    // Fluminense.
    p.Sql = QStringLiteral(
            "SELECT 0 SEL, CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Nome\","
            " NOME_FANTASIA \"Fantasia\", CASE WHEN NOME_FANTASIA IS NULL THEN 0 ELSE 1"
            " END ATIVO FROM NORVA_MAT.FORNECEDOR ORDER BY RAZAO_SOCIAL");
    p.utilizaMultiplasSelecao = true;
    p.ResultField = 1;
    F_PesquisaGlobal5Report->Open();
    EXPECT_TRUE(saved);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed gtest's own flags. For example, lookup_screenshots
    // --gtest_filter=*Report* docs/lookup leaves argc at 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: lookup_screenshots <folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    // Registered before RUN_ALL_TESTS so that each fixture's database can open through it.
    norva::erpdb::registerEmbeddedDriver();
    ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);
    return RUN_ALL_TESTS();
}

// lookup_screenshots: opens the lookup dialogs on a small database like the demo's (suppliers
// with Brazilian names, a search in progress) and saves pictures of them (QWidget::grab) into
// the folder given as the only argument. A program, not a test. For example
//
//     QT_QPA_PLATFORM=offscreen build/<dir>/bin/lookup_screenshots docs/lookup
#include "LookupTestSupport.h"

#include "lookup/C_PesquisaGlobal2.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdio>

using namespace norva::lookup;
using namespace norva::lookup::test;

namespace {

QString g_folder;

class Screenshots : public LookupTest
{
protected:
    Screenshots()
    {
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
    whenShown(QStringLiteral("F_PesquisaGlobal2"), [&](QWidget *w) {
        auto *f = static_cast<TF_PesquisaGlobal2 *>(w);
        f->Word_Search->setText(QStringLiteral("ltda"));
        f->B_PesquisaClick();
        f->DBGrid1TitleClick(QStringLiteral("Nome"));
        f->DBGrid1->resizeColumnsToContents();
        f->DBGrid1->setFocus();
        QTest::qWait(100);
        saved = w->grab().save(g_folder + QStringLiteral("/pesquisa2.png"));
        f->reject();
    });
    F_PesquisaGlobal2->Open(
            QStringLiteral("SELECT RAZAO_SOCIAL \"Nome\", CODIGO_FORNECEDOR \"Código\","
                           " NOME_FANTASIA \"Nome Fantasia\", CGC \"CNPJ\""
                           " FROM NORVA_MAT.FORNECEDOR"),
            2, 1, 1, pgWordSearch);
    EXPECT_TRUE(saved);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lookup_screenshots <folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);
    return RUN_ALL_TESTS();
}

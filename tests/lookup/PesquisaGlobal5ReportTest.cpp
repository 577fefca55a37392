// The multi-select report lookup dialog F_PesquisaGlobal5Report through the loaded module: the
// returned lists in each mode, marks kept in the dialog only, the activity filter and its
// detection, single-match acceptance, the keys, failures of the opening and of a search, and
// the parameter record back at its defaults after every call.
#include "LookupTestSupport.h"

#include "lookup/C_PesquisaGlobal5Report.h"
#include "module/ModuleFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleHints>
#include <QTableView>
#include <QToolButton>

#include <functional>
#include <optional>

using namespace norva::lookup;
using namespace norva::lookup::test;

namespace {

const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);

// SEL first, ATIVO last: codes 2 and 9 and 10 are active, 11 and 100 not; 9 starts ticked.
const char kMarked[] =
        "SELECT CASE WHEN CODIGO_FORNECEDOR = 9 THEN 1 ELSE 0 END SEL, CODIGO_FORNECEDOR "
        "\"Código\","
        " RAZAO_SOCIAL \"Nome\", CASE WHEN CODIGO_FORNECEDOR < 11 THEN 1 ELSE 0 END ATIVO"
        " FROM NORVA_MAT.FORNECEDOR ORDER BY CODIGO_FORNECEDOR DESC";

bool hasDefaults(const TParametrosPesquisa &p)
{
    const TParametrosPesquisa d;
    return p.Sql == d.Sql && p.ResultField == 1 && p.DefaultField == 2 && p.DefaultOperator == 3
            && p.nomeCampoAtivo.isEmpty() && p.Style == pgWordSearch && !p.utilizaMultiplasSelecao;
}

class PesquisaGlobal5ReportTest : public LookupTest
{
protected:
    // Fills the record, opens the dialog and runs inside while it is shown (after the search
    // of the show); a dialog still open afterwards is cancelled.
    std::optional<QStringList> open(const QString &sql, bool multi, int resultField,
                                    std::function<void(TF_PesquisaGlobal5Report &)> inside,
                                    int defaultField = 2)
    {
        TF_PesquisaGlobal5Report &f = *F_PesquisaGlobal5Report;
        f.parametrosPesquisa.Sql = sql;
        f.parametrosPesquisa.utilizaMultiplasSelecao = multi;
        f.parametrosPesquisa.ResultField = resultField;
        f.parametrosPesquisa.DefaultField = defaultField;
        shown = false;
        // Polls for this call only: a dialog that closes by itself or never shows leaves no
        // poll behind for the next call.
        QObject call;
        norva::module::test::whenShown(&call, QStringLiteral("F_PesquisaGlobal5Report"),
                                       [this, inside](QWidget *) {
                                           // The search of the show runs first; it may have
                                           // accepted the dialog.
                                           QTest::qWait(0);
                                           if (!F_PesquisaGlobal5Report->isVisible())
                                               return;
                                           shown = true;
                                           inside(*F_PesquisaGlobal5Report);
                                           if (F_PesquisaGlobal5Report->isVisible())
                                               F_PesquisaGlobal5Report->reject();
                                       });
        const std::optional<QStringList> result = f.Open();
        EXPECT_TRUE(hasDefaults(f.parametrosPesquisa));
        EXPECT_FALSE(f.Query.isOpen());
        return result;
    }
    // Clicks the check box of a row.
    static void tick(TF_PesquisaGlobal5Report &f, int row)
    {
        const QRect cell = f.cxGrid1->visualRect(f.Rows->index(row, ReportRowsModel::kCheckColumn));
        ASSERT_TRUE(cell.isValid());
        // The check indicator sits at the left of the cell.
        QTest::mouseClick(f.cxGrid1->viewport(), Qt::LeftButton, {},
                          QPoint(cell.left() + 10, cell.center().y()));
    }
    static QStringList shownTitles(const TF_PesquisaGlobal5Report &f)
    {
        QStringList titles;
        for (int c = 0; c < ReportRowsModel::kColumns; ++c)
            if (!f.cxGrid1->isColumnHidden(c))
                titles.append(f.Rows->headerData(c, Qt::Horizontal).toString());
        return titles;
    }
    static void typeSearch(TF_PesquisaGlobal5Report &f, const QString &text)
    {
        f.Word_Search->setFocus();
        f.Word_Search->clear();
        typeText(f.Word_Search, text);
    }
};

TEST_F(PesquisaGlobal5ReportTest, MultiSelectListsInTheQuerysOrder)
{
    struct Case
    {
        const char *name;
        std::function<void(TF_PesquisaGlobal5Report &)> act;
        std::optional<QStringList> result;
    };
    const auto accept = [](TF_PesquisaGlobal5Report &f) {
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
    };
    const Case cases[] = {
        { "the caller's initial mark", accept, QStringList{ QStringLiteral("9") } },
        { "ticked by clicks, returned in the query's order",
          [&](TF_PesquisaGlobal5Report &f) {
              tick(f, 1); // 9: unticked now
              // Apart enough not to make a double-click.
              QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
              tick(f, 1); // ticked again
              tick(f, 0); // 10
              accept(f);
          },
          QStringList{ QStringLiteral("10"), QStringLiteral("9") } },
        { "none ticked: an empty list",
          [&](TF_PesquisaGlobal5Report &f) {
              QTest::mouseClick(f.b_DesmarcarTodos, Qt::LeftButton);
              accept(f);
          },
          QStringList{} },
        { "select all",
          [&](TF_PesquisaGlobal5Report &f) {
              QTest::mouseClick(f.b_SelecionarTodos, Qt::LeftButton);
              accept(f);
          },
          QStringList{ QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("2") } },
        { "invert",
          [&](TF_PesquisaGlobal5Report &f) {
              const int current = f.currentRow();
              QTest::mouseClick(f.b_InverterSelecao, Qt::LeftButton);
              EXPECT_EQ(f.currentRow(), current);
              accept(f);
          },
          QStringList{ QStringLiteral("10"), QStringLiteral("2") } },
        { "double-click ticks the row and accepts",
          [&](TF_PesquisaGlobal5Report &f) {
              const QRect cell = f.cxGrid1->visualRect(f.Rows->index(2, 2));
              QTest::mouseClick(f.cxGrid1->viewport(), Qt::LeftButton, {}, cell.center());
              QTest::mouseDClick(f.cxGrid1->viewport(), Qt::LeftButton, {}, cell.center());
          },
          QStringList{ QStringLiteral("9"), QStringLiteral("2") } },
        { "cancel: no list", [](TF_PesquisaGlobal5Report &f) { key(&f, Qt::Key_Escape); },
          std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QStringList> result =
                open(QString::fromUtf8(kMarked), true, 1, [&](TF_PesquisaGlobal5Report &f) {
                    // Active rows only, in the query's order (codes descending).
                    ASSERT_EQ(f.Rows->rowCount(), 3);
                    EXPECT_EQ(f.Rows->value(0, 1).asInteger(), 10);
                    c.act(f);
                });
        EXPECT_TRUE(shown);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(PesquisaGlobal5ReportTest, MarksLiveInTheDialogOnly)
{
    open(QString::fromUtf8(kMarked), true, 2, [&](TF_PesquisaGlobal5Report &f) {
        QTest::mouseClick(f.b_SelecionarTodos, Qt::LeftButton);
        EXPECT_TRUE(f.Rows->isTicked(0));
        // A search reads the rows again: the server's marks come back.
        typeSearch(f, QString());
        key(&f, Qt::Key_F3);
        ASSERT_EQ(f.Rows->rowCount(), 3);
        EXPECT_FALSE(f.Rows->isTicked(0));
        EXPECT_TRUE(f.Rows->isTicked(1));
        key(&f, Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal5ReportTest, SingleMatchAndSingleMode)
{
    // A list of one row: returned at once by the search at show, ticked or not.
    const auto one =
            open(QStringLiteral("SELECT 0 SEL, CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Nome\""
                                " FROM NORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 11"),
                 true, 2, [](TF_PesquisaGlobal5Report &) { ADD_FAILURE() << "the dialog stayed"; });
    EXPECT_EQ(one, QStringList{ QStringLiteral("AÇÃO Comercial") });

    const QString single =
            QStringLiteral("SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Nome\","
                           " CODIGO_FORNECEDOR / 4 \"Quarto\" FROM NORVA_MAT.FORNECEDOR"
                           " ORDER BY 1");
    // Single mode: the current row's value, numbers with the module's decimal separator.
    const auto quarter = open(single, false, 3, [](TF_PesquisaGlobal5Report &f) {
        EXPECT_EQ(f.Rows->rowCount(), 5);
        f.cxGrid1->setFocus();
        key(&f, Qt::Key_Down);
        key(&f, Qt::Key_Return);
    });
    const QChar decimal = norva::module::moduleFormatSettings().decimalSeparator;
    EXPECT_EQ(quarter, QStringList{ QStringLiteral("2") + decimal + QStringLiteral("25") });
    // Single mode on an empty list: one empty text.
    const auto empty = open(single, false, 1, [](TF_PesquisaGlobal5Report &f) {
        typeSearch(f, QStringLiteral("ninguém"));
        key(&f, Qt::Key_Return);
        EXPECT_EQ(f.Rows->rowCount(), 0);
        EXPECT_EQ(f.focusWidget(), f.cxGrid1);
        key(&f, Qt::Key_Return);
    });
    EXPECT_EQ(empty, QStringList{ QString() });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal5ReportTest, ActivityFilterAndItsColours)
{
    struct Case
    {
        bool ativos;
        bool inativos;
        QStringList codes; // in the query's order
    };
    const Case cases[] = {
        { true, false, { QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("2") } },
        { false, true, { QStringLiteral("100"), QStringLiteral("11") } },
        { true,
          true,
          { QStringLiteral("100"), QStringLiteral("11"), QStringLiteral("10"), QStringLiteral("9"),
            QStringLiteral("2") } },
    };
    open(QString::fromUtf8(kMarked), true, 1, [&](TF_PesquisaGlobal5Report &f) {
        EXPECT_TRUE(f.pnlAtivo->isVisible());
        EXPECT_TRUE(f.chkAtivos->isChecked());
        EXPECT_FALSE(f.chkInativos->isChecked());
        // Neither ticked: the message, no search.
        QTest::mouseClick(f.chkAtivos, Qt::LeftButton);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages.front().kind, norva::ui::MessageKind::Information);
        EXPECT_EQ(dialogs.messages.front().text,
                  QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        EXPECT_EQ(f.Rows->rowCount(), 3);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.codes.join(QLatin1Char(' ')).toStdString());
            // Each click searches again.
            // Ticks first, so that no step leaves both unticked.
            for (bool tickNow : { true, false }) {
                if (c.ativos == tickNow && f.chkAtivos->isChecked() != c.ativos)
                    QTest::mouseClick(f.chkAtivos, Qt::LeftButton);
                if (c.inativos == tickNow && f.chkInativos->isChecked() != c.inativos)
                    QTest::mouseClick(f.chkInativos, Qt::LeftButton);
            }
            QStringList codes;
            for (int r = 0; r < f.Rows->rowCount(); ++r)
                codes.append(f.Rows->value(r, 1).asText());
            EXPECT_EQ(codes, c.codes);
            // Inactive rows in red; the active flag and the selection column not offered.
            for (int r = 0; r < f.Rows->rowCount(); ++r) {
                const QColor colour =
                        f.Rows->data(f.Rows->index(r, 2), Qt::ForegroundRole).value<QColor>();
                EXPECT_EQ(colour,
                          f.Rows->activeText(r) == QLatin1String("1") ? QColor(Qt::black)
                                                                      : QColor(Qt::red));
            }
        }
        EXPECT_EQ(f.ComboBox1->count(), 2);
        EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(shownTitles(f),
                  QStringList({ QString(), QStringLiteral("Código"), QStringLiteral("Nome") }));
        EXPECT_EQ(f.cxGrid1->palette().color(QPalette::Highlight), QColor(10, 36, 106));
        key(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal5ReportTest, ActivityDetectedBySubstringFailsAtTheServerWithoutTheColumn)
{
    // "INATIVO" in a literal is enough to turn the filter on with the column name "ATIVO".
    const auto result =
            open(QStringLiteral("SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Nome\","
                                " 'inativo' \"Situação\" FROM NORVA_MAT.FORNECEDOR"),
                 false, 1, [&](TF_PesquisaGlobal5Report &f) {
                     EXPECT_TRUE(f.pnlAtivo->isVisible());
                     EXPECT_EQ(failures.size(), 1);
                     EXPECT_EQ(f.Rows->rowCount(), 0);
                     EXPECT_TRUE(f.isVisible());
                     EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
                     key(&f, Qt::Key_Escape);
                 });
    EXPECT_FALSE(result.has_value());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("ORA-"))) << failures.first();
    // A query without the text: no filter, all rows, no colouring.
    open(QStringLiteral("SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Nome\" FROM "
                        "NORVA_MAT.FORNECEDOR"),
         false, 1, [&](TF_PesquisaGlobal5Report &f) {
             EXPECT_FALSE(f.pnlAtivo->isVisible());
             EXPECT_EQ(f.Rows->rowCount(), 5);
             EXPECT_EQ(f.Rows->data(f.Rows->index(0, 1), Qt::ForegroundRole).value<QColor>(),
                       QColor(Qt::black));
             EXPECT_EQ(shownTitles(f),
                       QStringList({ QStringLiteral("Código"), QStringLiteral("Nome") }));
             key(&f, Qt::Key_Escape);
         });
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(PesquisaGlobal5ReportTest, FailedOpeningIsQuietAndEveryCallResetsTheRecord)
{
    const auto failed = open(QStringLiteral("SELECT X FROM NORVA_MAT.NAO_EXISTE"), false, 1,
                             [](TF_PesquisaGlobal5Report &) { ADD_FAILURE() << "shown"; });
    EXPECT_FALSE(failed.has_value());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(failures.isEmpty());
    // A second call with more data columns shows all of them.
    open(
            QStringLiteral("SELECT CODIGO_FORNECEDOR \"Código\" FROM NORVA_MAT.FORNECEDOR"), false,
            1,
            [](TF_PesquisaGlobal5Report &f) {
                EXPECT_EQ(shownTitles(f), QStringList{ QStringLiteral("Código") });
                key(&f, Qt::Key_Escape);
            },
            1);
    open(QStringLiteral("SELECT CODIGO_FORNECEDOR \"A\", RAZAO_SOCIAL \"B\", NOME_FANTASIA \"C\","
                        " CGC \"D\", FONE \"E\" FROM NORVA_MAT.FORNECEDOR"),
         false, 1, [](TF_PesquisaGlobal5Report &f) {
             EXPECT_EQ(shownTitles(f),
                       QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                     QStringLiteral("D"), QStringLiteral("E") }));
             key(&f, Qt::Key_Escape);
         });
    // More columns than the grid holds: no list, quietly.
    const auto tooWide =
            open(QStringLiteral("SELECT 1 \"A\", 2 \"B\", 3 \"C\", 4 \"D\", 5 \"E\", 6 \"F\","
                                " 7 \"G\", 8 \"H\", 9 \"I\", 10 \"J\", 11 \"K\" FROM DUAL"),
                 false, 1, [](TF_PesquisaGlobal5Report &) { ADD_FAILURE() << "shown"; });
    EXPECT_FALSE(tooWide.has_value());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal5ReportTest, KeysAndTheSearchText)
{
    open(QString::fromUtf8(kMarked), true, 1, [&](TF_PesquisaGlobal5Report &f) {
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(f.focusWidget(), f.Word_Search);
        EXPECT_FALSE(f.B_Localiza->isEnabled());
        typeSearch(f, QStringLiteral("a"));
        EXPECT_TRUE(f.B_Localiza->isEnabled());
        key(&f, Qt::Key_Return); // 9 "Peças_Sul", 2 "ação ótica ltda"
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Rows->rowCount(), 2);
        EXPECT_EQ(f.focusWidget(), f.cxGrid1);
        // Enter in the operator list accepts.
        f.ComboBox2->setFocus();
        key(&f, Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    });
    // The search text stays for the next call, whose first list is already filtered by it.
    open(QString::fromUtf8(kMarked), true, 1, [&](TF_PesquisaGlobal5Report &f) {
        EXPECT_EQ(f.Word_Search->text(), QStringLiteral("a"));
        EXPECT_EQ(f.Word_Search->selectedText(), QStringLiteral("a"));
        EXPECT_EQ(f.Rows->rowCount(), 2);
        key(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

} // namespace

// The word-search lookup dialog F_PesquisaGlobal2 driven with keys and mouse through the loaded
// module: search modes and operators, case choices with accented letters, empty values, the
// sort surviving later searches, the result of accepting and cancelling, the state kept between
// openings, and failures reaching the error handling with the cursor restored.
#include "LookupTestSupport.h"

#include "lookup/C_PesquisaGlobal2.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Application.h"
#include "plugin/ModuleLibrary.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QToolTip>

#include <functional>

using namespace norva::lookup;
using namespace norva::lookup::test;
using norva::db::Value;
using norva::db::ValueType;

namespace {

// Registers the Qt application environment with Google Test once, during static initialisation,
// before any test here runs. The variable only forces that registration, and Google Test owns the
// environment object it is given.
const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);

// Test fixture for the F_PesquisaGlobal2 dialog. openSuppliers wraps every Open call, while
// typeSearch and search drive the dialog's widgets the way a user would, so its key and click
// handlers run.
class PesquisaGlobal2Test : public LookupTest
{
protected:
    // Opens the suppliers' lookup and runs inside while the dialog is shown; inside must close
    // it. Returns what Open returns.
    Value openSuppliers(std::function<void(TF_PesquisaGlobal2 &)> inside, int resultField = 2,
                        int defaultField = 1, int defaultOperator = 1, pgStyle style = pgWordSearch,
                        const QString &sql = QString::fromUtf8(kSuppliers))
    {
        // The lambda captures the arguments by reference and is only called inside openShown. The
        // Open arguments are 1-based: the defaults of result field 2, field 1 and operator 1 give
        // the "Código" result column, the "Nome" column and "Contendo", as the tests below check.
        return openShown<TF_PesquisaGlobal2>(QStringLiteral("F_PesquisaGlobal2"), inside, [&] {
            return F_PesquisaGlobal2->Open(sql, resultField, defaultField, defaultOperator, style);
        });
    }

    // Types text into the search box, replacing what it held.
    static void typeSearch(TF_PesquisaGlobal2 &f, const QString &text)
    {
        // Selecting everything and deleting it clears text that Word_Search keeps from an earlier
        // search or an earlier opening, before the new text is typed key by key.
        f.Word_Search->setFocus();
        f.Word_Search->selectAll();
        QTest::keyClick(f.Word_Search, Qt::Key_Delete);
        typeText(f.Word_Search, text);
    }

    // Selects the entries named column and operador, types value, picks the case choice and
    // presses Enter in the search box.
    static void search(TF_PesquisaGlobal2 &f, const QString &columnName, const QString &operador,
                       const QString &value, QRadioButton *caseChoice)
    {
        // findText gives -1 for a name not in the list, and setCurrentIndex(-1) then leaves the
        // list with no selection rather than keeping the old one.
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(columnName));
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(operador));
        // The radio is clicked rather than set directly, so the dialog's own click handling runs.
        QTest::mouseClick(caseChoice, Qt::LeftButton);
        typeSearch(f, value);
        // Enter in the search box both runs the search and moves the focus to the grid, as the
        // first test checks after each case.
        key(&f, Qt::Key_Return);
    }
};

TEST_F(PesquisaGlobal2Test, SearchModesOperatorsAndCaseChoices)
{
    // The order of these values is the index into radios below: Upper picks RadioMaiuscula, Lower
    // RadioMinuscula and Identical RadioIdentico.
    enum Case { Upper, Lower, Identical };
    struct SearchCase
    {
        const char *column;
        const char *operador;
        QString value;
        Case choice;
        // Kept sorted because the grid column is sorted before the comparison, so the grid's own
        // row order does not matter here.
        QStringList names; // sorted
    };
    // The five suppliers and their codes, as the cases below show: ação ótica ltda is 2, Peças_Sul
    // 9, Fornecedor Dez 10, AÇÃO Comercial 11 and Zeta 100%. Only the first three have a "Nome
    // Fantasia".
    const QString acaoOtica = QStringLiteral("ação ótica ltda");
    const QString acaoComercial = QStringLiteral("AÇÃO Comercial");
    const QString dez = QStringLiteral("Fornecedor Dez");
    const QString pecas = QStringLiteral("Peças_Sul");
    const QString zeta = QStringLiteral("Zeta 100%");
    const QStringList all = sorted({ acaoOtica, acaoComercial, dez, pecas, zeta });
    // All cases run one after another in a single opening, so each case relies on a new search
    // replacing the previous condition rather than adding to it.
    const SearchCase cases[] = {
        // Upper and lower case of accented letters as the server forms them.
        { "Nome", "Contendo", QStringLiteral("ação"), Upper, sorted({ acaoOtica, acaoComercial }) },
        { "Nome", "Contendo", QStringLiteral("AÇÃO"), Lower, sorted({ acaoOtica, acaoComercial }) },
        { "Nome", "Contendo", QStringLiteral("ação"), Identical, { acaoOtica } },
        { "Nome", "Contendo", QStringLiteral("ÓTICA"), Identical, {} },
        { "Nome", "Iniciado", QStringLiteral("ze"), Upper, { zeta } },
        { "Nome", "Iniciado", QStringLiteral("ótica"), Upper, {} },
        { "Nome", "Finalizado", QStringLiteral("LTDA"), Lower, { acaoOtica } },
        // Spaces and control characters around the value do not count.
        { "Nome", "Contendo", QStringLiteral("  dez \t"), Upper, { dez } },
        // Wildcards typed keep their meaning: "_" is any one character.
        { "Nome", "Contendo", QStringLiteral("_"), Upper, all },
        { "Nome", "Finalizado", QStringLiteral("0%"), Upper, { zeta } },
        // An empty value with a LIKE operator admits every row whose column is not null...
        { "Nome", "Contendo", QString(), Upper, all },
        { "Nome Fantasia", "Iniciado", QString(), Upper,
          sorted({ acaoOtica, pecas, acaoComercial }) },
        // ... and with a comparison no row (the server takes an empty text as null).
        { "Nome Fantasia", "=", QString(), Identical, {} },
        { "Código", ">", QString(), Identical, {} },
        { "Nome", "=", QStringLiteral("peças_sul"), Upper, { pecas } },
        { "Nome", "<=", QStringLiteral("b"), Upper, sorted({ acaoOtica, acaoComercial }) },
        { "Nome", ">", QStringLiteral("P"), Upper, sorted({ pecas, zeta }) },
        { "Nome", "<>", QStringLiteral("zeta 100%"), Upper,
          sorted({ acaoOtica, acaoComercial, dez, pecas }) },
        // Upper and lower case compare a number as its text ("10" < "9"); identical as a
        // number.
        { "Código", "<", QStringLiteral("9"), Upper,
          sorted({ acaoOtica, dez, acaoComercial, zeta }) },
        { "Código", "<", QStringLiteral("9"), Identical, { acaoOtica } },
        { "Código", ">=", QStringLiteral("11"), Identical, sorted({ acaoComercial, zeta }) },
        { "Código", "=", QStringLiteral(" 10 "), Identical, { dez } },
        { "Código", "<>", QStringLiteral("10"), Lower,
          sorted({ acaoOtica, pecas, acaoComercial, zeta }) },
        { "Código", "Iniciado", QStringLiteral("1"), Upper, sorted({ dez, acaoComercial, zeta }) },
        // The search value is a bound value, never statement text.
        { "Nome", "=", QStringLiteral("x' OR '1'='1"), Identical, {} },
    };
    // A single opening for the whole table. It ends with Escape, so Open returns null.
    const Value result = openSuppliers([&](TF_PesquisaGlobal2 &f) {
        // Five rows at the start show that the opening lists the query unfiltered.
        ASSERT_EQ(column(f.DBGrid1, 0).size(), 5);
        QRadioButton *radios[] = { f.RadioMaiuscula, f.RadioMinuscula, f.RadioIdentico };
        for (const SearchCase &c : cases) {
            // The value is shown in brackets, so spaces and tabs around it stay visible in a
            // failure message.
            SCOPED_TRACE(QStringLiteral("%1 %2 [%3] %4")
                                 .arg(QString::fromUtf8(c.column), QString::fromLatin1(c.operador),
                                      c.value)
                                 .arg(int(c.choice))
                                 .toStdString());
            // The column names are read as UTF-8 because of "Código". The operators are plain
            // ASCII.
            search(f, QString::fromUtf8(c.column), QString::fromLatin1(c.operador), c.value,
                   radios[c.choice]);
            // Worked example for "Código" "<" "9" with Upper: the codes compare as text, so "2",
            // "10", "11" and "100" all sort before "9", and only Peças_Sul (9) is left out.
            EXPECT_EQ(sorted(column(f.DBGrid1, 0)), c.names);
            // Enter searched and moved on to the grid.
            EXPECT_EQ(f.focusWidget(), f.DBGrid1);
            EXPECT_TRUE(f.isVisible());
            // Checked after every case, not only the injection case, because the value must never
            // appear in the statement text.
            EXPECT_FALSE(f.Query.text().contains(QStringLiteral("1'='1")));
        }
        key(&f, Qt::Key_Escape);
    });
    // The dialog must have been shown, and no case may have reached the error handling.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(result.isNull());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal2Test, SearchKeysAndTheStatementOfEachSearch)
{
    openSuppliers([&](TF_PesquisaGlobal2 &f) {
        // The opening lists the bare query wrapped as an inline view.
        EXPECT_EQ(f.Query.lines(),
                  QStringList({ QStringLiteral("SELECT * FROM ("), QString::fromUtf8(kSuppliers),
                                QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */"),
                                QStringLiteral("/* Clausula ORDER BY */") }));
        EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(f.focusWidget(), f.Word_Search);

        typeSearch(f, QStringLiteral("dez"));
        // F3 searches from the grid; the focus stays where it was.
        f.DBGrid1->setFocus();
        // F3 runs the search from the grid, using the text typed in the box.
        key(&f, Qt::Key_F3);
        EXPECT_EQ(column(f.DBGrid1, 0), QStringList{ QStringLiteral("Fornecedor Dez") });
        EXPECT_EQ(f.focusWidget(), f.DBGrid1);
        // The button searches too; a second search replaces the first condition.
        typeSearch(f, QStringLiteral("ação"));
        QTest::mouseClick(f.B_Pesquisa, Qt::LeftButton);
        EXPECT_EQ(column(f.DBGrid1, 0).size(), 2);
        // Two lines contain "WHERE": the marker comment and the one condition. A third line would
        // mean the second search appended its condition instead of replacing the first.
        EXPECT_EQ(f.Query.lines().filter(QStringLiteral("WHERE")).size(),
                  2); // marker and condition
        // The value goes in through the :PALAVRA_PESQUISA placeholder, and the column is a quoted
        // identifier inside UPPER.
        EXPECT_EQ(f.Query.lines().at(4),
                  QStringLiteral("WHERE UPPER(\"Nome\") LIKE :PALAVRA_PESQUISA"));
        // Enter in the operator list searches as well (the panel's menu wins there).
        f.ComboBox2->setFocus();
        // No name equals "ação" exactly in any case, so an empty grid proves that the "="
        // operator, not "Contendo", was used by the Enter search.
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(QStringLiteral("=")));
        key(&f, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.DBGrid1->rowCount(), 0);
        EXPECT_EQ(f.focusWidget(), f.DBGrid1);
        key(&f, Qt::Key_Escape);
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal2Test, SortByTitleSurvivesLaterSearchesAndANewOpeningStartsBare)
{
    const Value result = openSuppliers([&](TF_PesquisaGlobal2 &f) {
        // Column 1 is "Código". It sorts as numbers, 2 before 9 before 10, not as text, where "10"
        // would come before "2".
        clickTitle(f.DBGrid1, 1);
        EXPECT_EQ(column(f.DBGrid1, 1),
                  QStringList({ QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10"),
                                QStringLiteral("11"), QStringLiteral("100") }));
        // Clicking again keeps the ascending order.
        clickTitle(f.DBGrid1, 1);
        EXPECT_EQ(column(f.DBGrid1, 1).first(), QStringLiteral("2"));
        // The sort replaces the ORDER BY marker, which is the statement's last line.
        EXPECT_EQ(f.Query.lines().last(), QStringLiteral("ORDER BY \"Código\""));

        // "a" matches every name except Fornecedor Dez (code 10) once upper-cased. The code order
        // from the title click still holds.
        search(f, QStringLiteral("Nome"), QStringLiteral("Contendo"), QStringLiteral("a"),
               f.RadioMaiuscula);
        EXPECT_EQ(column(f.DBGrid1, 1),
                  QStringList({ QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("11"),
                                QStringLiteral("100") }));
        // Only the names starting with "a" remain, codes 2 and 11, still in code order.
        search(f, QStringLiteral("Nome"), QStringLiteral("Iniciado"), QStringLiteral("a"),
               f.RadioMaiuscula);
        EXPECT_EQ(column(f.DBGrid1, 1), QStringList({ QStringLiteral("2"), QStringLiteral("11") }));

        // Another title: the condition stays, the order changes.
        clickTitle(f.DBGrid1, 0);
        // Sorting by name keeps the "Iniciado a" condition, so the same two rows appear in a new
        // order.
        EXPECT_EQ(column(f.DBGrid1, 0),
                  QStringList(
                          { QStringLiteral("AÇÃO Comercial"), QStringLiteral("ação ótica ltda") }));
        // The last row current, Enter in the grid accepts it.
        f.DBGrid1->setFocus();
        // Down moves to the second row, ação ótica ltda. Enter then returns its result column 2,
        // the code 2 that is checked below.
        key(&f, Qt::Key_Down);
        key(&f, Qt::Key_Return);
    });
    EXPECT_EQ(result.asInteger(), 2);

    // A new opening shows the bare statement of five lines and all five rows: neither the
    // condition nor the sort carries over.
    openSuppliers([&](TF_PesquisaGlobal2 &f) {
        EXPECT_EQ(f.Query.lines().size(), 5);
        EXPECT_EQ(f.DBGrid1->rowCount(), 5);
        key(&f, Qt::Key_Escape);
    });
    // Closed between openings, the grid empty.
    EXPECT_FALSE(F_PesquisaGlobal2->Query.isOpen());
    EXPECT_EQ(F_PesquisaGlobal2->DBGrid1->rowCount(), 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal2Test, AcceptingReturnsTheColumnInItsOwnTypeAndCancellingNull)
{
    struct Ending
    {
        const char *name;
        std::function<void(TF_PesquisaGlobal2 &)> act;
        bool accepts;
    };
    // Four endings accept the current row and three cancel. Each is crossed with the three result
    // columns below, which makes 21 openings.
    const Ending endings[] = {
        { "Enter in the grid", [](TF_PesquisaGlobal2 &f) { key(&f, Qt::Key_Return); }, true },
        { "double-click on the row",
          [](TF_PesquisaGlobal2 &f) {
              // Double-clicks the centre of the current cell, which is row 0 as asserted before
              // each ending runs.
              const QRect cell = f.DBGrid1->visualRect(f.DBGrid1->currentIndex());
              QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
          },
          true },
        { "B_OK", [](TF_PesquisaGlobal2 &f) { QTest::mouseClick(f.B_OK, Qt::LeftButton); }, true },
        { "OK1", [](TF_PesquisaGlobal2 &f) { f.OK1->trigger(); }, true },
        { "Esc", [](TF_PesquisaGlobal2 &f) { key(&f, Qt::Key_Escape); }, false },
        { "B_Cancela",
          [](TF_PesquisaGlobal2 &f) { QTest::mouseClick(f.B_Cancela, Qt::LeftButton); }, false },
        { "close box", [](TF_PesquisaGlobal2 &f) { f.close(); }, false },
    };
    // Result columns of the single Peças_Sul row: 2 is its code as an integer, 1 its name and 3
    // its "Nome Fantasia", both text.
    const struct
    {
        int resultField;
        ValueType type;
        QString text;
    } columns[] = { { 2, ValueType::Integer, QStringLiteral("9") },
                    { 1, ValueType::Text, QStringLiteral("Peças_Sul") },
                    { 3, ValueType::Text, QStringLiteral("PS") } };
    for (const Ending &ending : endings) {
        for (const auto &c : columns) {
            SCOPED_TRACE(std::string(ending.name) + " column " + std::to_string(c.resultField));
            const Value result = openSuppliers(
                    [&](TF_PesquisaGlobal2 &f) {
                        // Upper-cased, "ps" equals only Peças_Sul's "Nome Fantasia", "PS", so
                        // exactly one row is listed.
                        search(f, QStringLiteral("Nome Fantasia"), QStringLiteral("="),
                               QStringLiteral("ps"), f.RadioMaiuscula);
                        ASSERT_EQ(f.DBGrid1->currentRow(), 0);
                        ending.act(f);
                        // Every ending, accepting or cancelling, must close the dialog before Open
                        // returns.
                        EXPECT_FALSE(f.isVisible());
                    },
                    c.resultField);
            if (ending.accepts) {
                // An accepted value keeps the type of its column: Código comes back as an integer,
                // not as text.
                EXPECT_EQ(result.type(), c.type);
                EXPECT_EQ(result.asText(), c.text);
            } else {
                EXPECT_TRUE(result.isNull());
            }
        }
    }
    // An accepted empty list gives null too.
    const Value empty = openSuppliers([&](TF_PesquisaGlobal2 &f) {
        search(f, QStringLiteral("Nome"), QStringLiteral("="), QStringLiteral("ninguém"),
               f.RadioMaiuscula);
        ASSERT_EQ(f.DBGrid1->rowCount(), 0);
        // The search has moved the focus to the grid, so this Enter accepts a grid that has no
        // current row.
        key(&f, Qt::Key_Return);
    });
    EXPECT_TRUE(empty.isNull());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal2Test, SearchTextAndCaseChoiceCarryOverAndSingleStyleShowsTheBareList)
{
    openSuppliers([&](TF_PesquisaGlobal2 &f) {
        // Sets the case choice and the search text that the next opening is expected to keep.
        QTest::mouseClick(f.RadioMinuscula, Qt::LeftButton);
        typeSearch(f, QStringLiteral("dez"));
        key(&f, Qt::Key_Return);
        ASSERT_EQ(column(f.DBGrid1, 0), QStringList{ QStringLiteral("Fornecedor Dez") });
    });
    openSuppliers(
            [&](TF_PesquisaGlobal2 &f) {
                // The text and the case choice stay; the list is the new query, unfiltered; the
                // column and operator are those of this opening.
                EXPECT_EQ(f.Word_Search->text(), QStringLiteral("dez"));
                EXPECT_TRUE(f.RadioMinuscula->isChecked());
                // All five rows are listed even though "dez" is still in the box, so the kept text
                // does not filter the first list.
                EXPECT_EQ(f.DBGrid1->rowCount(), 5);
                EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("Nome Fantasia"));
                EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Finalizado"));
                key(&f, Qt::Key_Escape);
            },
            2, 3, 3);
    // pgSingle: the bare list, F3 does nothing, Enter in the grid accepts; the lists keep what
    // the last word-search opening set.
    const Value result = openSuppliers(
            [&](TF_PesquisaGlobal2 &f) {
                EXPECT_FALSE(f.Panel1->isVisible());
                EXPECT_FALSE(f.B_Pesquisa->isVisible());
                EXPECT_FALSE(f.Pesquisar1->isEnabled());
                // In pgSingle the search panel is hidden, so the focus starts on the grid.
                EXPECT_EQ(f.focusWidget(), f.DBGrid1);
                const QStringList before = f.Query.lines();
                key(&f, Qt::Key_F3);
                EXPECT_EQ(f.Query.lines(), before);
                EXPECT_EQ(f.DBGrid1->rowCount(), 5);
                // pgSingle was given field 1, yet the list still shows "Nome Fantasia", which was
                // set by the previous word-search opening.
                EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("Nome Fantasia"));
                key(&f, Qt::Key_Return);
            },
            1, 1, 1, pgSingle);
    // Result field 1 is the name column, so the accepted value is text.
    EXPECT_EQ(result.type(), ValueType::Text);
    // Out-of-range defaults leave the lists without a selection.
    openSuppliers(
            [&](TF_PesquisaGlobal2 &f) {
                EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
                EXPECT_EQ(f.ComboBox2->currentIndex(), -1);
                key(&f, Qt::Key_Escape);
            },
            2, 4, 10);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

// The text of the tooltip a pointer resting at `at` in `widget` gets; empty when none shows.
QString toolTipAt(QWidget *widget, const QPoint &at)
{
    // Hides any tooltip left by an earlier call and waits until it is gone, so that text is not
    // read as this point's tooltip. The wait's result is ignored because a tooltip that was never
    // shown needs no wait.
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); });
    // A ToolTip help event with the local point and its global position, sent synchronously,
    // reaches the same handler as a resting pointer.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(PesquisaGlobal2Test, ColumnsFitTheirContentWithinTheGridAndCutCellsShowTheirText)
{
    // Wider than any lookup window.
    const QString longName = QStringLiteral("Distribuidora de Materiais Elétricos, Hidráulicos e "
                                            "de Construção do Vale do Rio Doce Limitada - ")
                                     .repeated(3);
    // Adds a supplier with code 12 whose name is this long text. The name holds no quote, so
    // pasting it into the statement with arg is enough here.
    erp.exec(QStringLiteral("INSERT INTO \"NORVA_MAT.FORNECEDOR\" (CODIGO_FORNECEDOR, "
                            "RAZAO_SOCIAL) VALUES (12, '%1')")
                     .arg(longName)
                     .toUtf8()
                     .constData());
    openSuppliers([&](TF_PesquisaGlobal2 &f) {
        LookupGrid *grid = f.DBGrid1;
        const int viewport = grid->viewport()->width();
        // "Código" as wide as its title and short codes; the long name at most the grid.
        EXPECT_LT(grid->columnWidth(1), grid->horizontalHeader()->defaultSectionSize());
        EXPECT_LE(grid->columnWidth(0), viewport);
        // The name really is wider than the viewport, so the width limit on column 0 is actually
        // exercised.
        EXPECT_GT(grid->fontMetrics().horizontalAdvance(longName), viewport);
        // Column 0 is still wider than a short name, which shows it follows its content.
        EXPECT_GT(grid->columnWidth(0),
                  grid->fontMetrics().horizontalAdvance(QStringLiteral("Fornecedor Dez")));
        const int longRow = int(column(grid, 0).indexOf(longName));
        ASSERT_GE(longRow, 0);
        // Scrolls the long row into view first, because visualRect of a row outside the viewport
        // cannot be hovered.
        grid->scrollTo(grid->model()->index(longRow, 0));
        const QRect cut = grid->visualRect(grid->model()->index(longRow, 0));
        // A cut cell shows its whole text as a tooltip, while a cell that fits shows none.
        EXPECT_EQ(toolTipAt(grid->viewport(), cut.center()), longName);
        const int shortRow = int(column(grid, 0).indexOf(QStringLiteral("Peças_Sul")));
        const QRect fits = grid->visualRect(grid->model()->index(shortRow, 0));
        EXPECT_EQ(toolTipAt(grid->viewport(), fits.center()), QString());
        key(&f, Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal2Test, RejectedSearchGoesToTheErrorHandlingWithTheCursorRestored)
{
    struct FailingSearch
    {
        const char *name;
        int defaultField;
        int defaultOperator;
        const char *value;
        bool identical;
    };
    // Field 2 is "Código". Compared as a number with Identical, "abc" is rejected by the server.
    // Field 9 and operator 20 are out of range, which leaves that list with no selection.
    const FailingSearch cases[] = {
        { "letters against a number, identical", 2, 4, "abc", true },
        { "no column selected", 9, 1, "a", false },
        { "no operator selected", 1, 20, "a", false },
    };
    for (const FailingSearch &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are cleared for each case, because each case expects exactly one failure of
        // its own.
        failures.clear();
        cursorRestoredAtFailure.clear();
        openSuppliers(
                [&](TF_PesquisaGlobal2 &f) {
                    if (c.identical)
                        QTest::mouseClick(f.RadioIdentico, Qt::LeftButton);
                    else
                        QTest::mouseClick(f.RadioMaiuscula, Qt::LeftButton);
                    typeSearch(f, QString::fromLatin1(c.value));
                    QTest::mouseClick(f.B_Pesquisa, Qt::LeftButton);
                    // Exactly one failure is reported from this click, and it is the server's
                    // error with the "ORA-" prefix.
                    ASSERT_EQ(failures.size(), 1);
                    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("ORA-")))
                            << failures.first();
                    EXPECT_TRUE(cursorRestoredAtFailure.first());
                    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
                    // The dialog stays, with no rows; the next search rebuilds the condition.
                    EXPECT_TRUE(f.isVisible());
                    EXPECT_EQ(f.DBGrid1->rowCount(), 0);
                    // Index 0 of each list is "Nome" and "Contendo". A valid search after the
                    // failure lists one row, and the failure count stays at one.
                    f.ComboBox1->setCurrentIndex(0);
                    f.ComboBox2->setCurrentIndex(0);
                    QTest::mouseClick(f.RadioMaiuscula, Qt::LeftButton);
                    typeSearch(f, QStringLiteral("dez"));
                    QTest::mouseClick(f.B_Pesquisa, Qt::LeftButton);
                    EXPECT_EQ(column(f.DBGrid1, 0),
                              QStringList{ QStringLiteral("Fornecedor Dez") });
                    EXPECT_EQ(failures.size(), 1);
                    key(&f, Qt::Key_Escape);
                },
                2, c.defaultField, c.defaultOperator);
    }
}

TEST_F(PesquisaGlobal2Test, RejectedSearchShowsTheModulesErrorDialog)
{
    // The error dialog of the module, as after DBSync.
    library.application().setExceptionHandler([](const std::exception &failure) {
        // Sends exceptions to the module's error dialog, which translates the server's error code
        // into the stored message.
        norva::errors::F_Erro->Translate(nullptr, failure);
    });
    // Stores the text shown for ORA-01722, replacing any row already there for that code.
    erp.exec("INSERT OR REPLACE INTO \"NORVA.ERRO_MENSAGEM\" (CODIGO_ERRO, MENSAGEM) VALUES"
             " ('ORA-01722', 'Número inválido')");
    bool errorShown = false;
    bool cursorRestored = false;
    QString shownText;
    openSuppliers(
            [&](TF_PesquisaGlobal2 &f) {
                // Registered before the search, so the callback runs while the error dialog is up:
                // it records the cursor state at that moment and presses Return to dismiss it.
                whenShown(QStringLiteral("F_Erro"), [&](QWidget *w) {
                    errorShown = true;
                    cursorRestored = QGuiApplication::overrideCursor() == nullptr;
                    shownText = norva::errors::F_Erro->Memo1->toPlainText();
                    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
                });
                QTest::mouseClick(f.RadioIdentico, Qt::LeftButton);
                typeSearch(f, QStringLiteral("abc"));
                key(&f, Qt::Key_Return);
                EXPECT_TRUE(f.isVisible());
                key(&f, Qt::Key_Escape);
            },
            2, 2, 4);
    EXPECT_TRUE(errorShown);
    EXPECT_TRUE(cursorRestored);
    EXPECT_EQ(shownText, QStringLiteral("Número inválido"));
}

TEST_F(PesquisaGlobal2Test, OpeningAndResultFailuresReachTheCaller)
{
    bool opened = false;
    {
        // Polls only for this step, so that it cannot close the next opening.
        QObject step;
        // The poll is tied to step, so it ends when step is destroyed at the block's end and
        // cannot reject a later opening.
        norva::module::test::whenShown(&step, QStringLiteral("F_PesquisaGlobal2"), [&](QWidget *w) {
            opened = true;
            static_cast<TF_PesquisaGlobal2 *>(w)->reject();
        });
        // The caller's query fails before the dialog is shown.
        EXPECT_THROW(F_PesquisaGlobal2->Open(QStringLiteral("SELECT X FROM NORVA_MAT.NAO_EXISTE"),
                                             1, 1, 1, pgWordSearch),
                     norva::db::DatabaseError);
        // Gives the poll time to fire, in case the dialog had appeared despite the throw.
        QTest::qWait(50);
    }
    EXPECT_FALSE(opened);
    EXPECT_FALSE(F_PesquisaGlobal2->Query.isOpen());

    // A result column outside the select list fails after the acceptance.
    try {
        openSuppliers(
                [&](TF_PesquisaGlobal2 &f) {
                    f.DBGrid1->setFocus();
                    key(&f, Qt::Key_Return);
                },
                4);
        // Reached only if openSuppliers returned instead of throwing.
        ADD_FAILURE() << "no failure";
    } catch (const norva::db::DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("4"))) << e.message();
    }
    // The query is closed even when Open ended with an exception.
    EXPECT_FALSE(F_PesquisaGlobal2->Query.isOpen());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal2Test, ColumnNamesWithQuotesAreQuotedIdentifiers)
{
    // Inside a quoted alias, "" stands for one quote character, so the column's name is Razão
    // "Social".
    const QString sql = QStringLiteral(
            "SELECT RAZAO_SOCIAL \"Razão \"\"Social\"\"\", CODIGO_FORNECEDOR \"Código\" "
            "FROM NORVA_MAT.FORNECEDOR");
    const Value result = openSuppliers(
            [&](TF_PesquisaGlobal2 &f) {
                // The list shows the name unescaped, with single quotes, and search finds it by
                // that text.
                EXPECT_EQ(f.ComboBox1->itemText(0), QStringLiteral("Razão \"Social\""));
                search(f, QStringLiteral("Razão \"Social\""), QStringLiteral("Iniciado"),
                       QStringLiteral("a"), f.RadioMaiuscula);
                clickTitle(f.DBGrid1, 0);
                EXPECT_EQ(column(f.DBGrid1, 0),
                          QStringList({ QStringLiteral("AÇÃO Comercial"),
                                        QStringLiteral("ação ótica ltda") }));
                f.DBGrid1->setFocus();
                key(&f, Qt::Key_Return);
            },
            2, 1, 1, pgWordSearch, sql);
    // After the search and the sort, the current row is AÇÃO Comercial, the first row. Result
    // field 2 gives its code, 11.
    EXPECT_EQ(result.asInteger(), 11);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

} // namespace

// The ordered word-search lookup dialog F_PesquisaGlobal5 through the loaded module: its
// operator order, the initial order by OrderField, the hidden ROWID column, the single-match
// acceptance and its keyboard table.
#include "LookupTestSupport.h"

#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/DatabaseError.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

using namespace norva::lookup;
using namespace norva::lookup::test;
using norva::db::Value;

namespace {

const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);

// Field numbers passed to Open count ROWID as field 1, so "Nome" is field 2 and "Código" is field
// 3, while the grid's zero-based title indexes make "Código" column 2.
const char kWithRowId[] = "SELECT ROWID, RAZAO_SOCIAL \"Nome\", CODIGO_FORNECEDOR \"Código\""
                          " FROM NORVA_MAT.FORNECEDOR";

// Each open reuses the same F_PesquisaGlobal5 form, so choices made in one call, such as the case
// radio or the search text, are still there in the next one.
class PesquisaGlobal5Test : public LookupTest
{
protected:
    // With the defaults, the result is field 3 ("Código"), the column list starts on field 2
    // ("Nome"), operator 1 ("Iniciado") is chosen, the style is pgWordSearch and there is no
    // initial order. openShown runs inside while the dialog is shown and returns what Open
    // returns, so inside must close the dialog.
    Value open(std::function<void(TF_PesquisaGlobal5 &)> inside, int resultField = 3,
               int defaultField = 2, int defaultOperator = 1, pgStyle style = pgWordSearch,
               const QString &orderField = {}, const QString &sql = QString::fromUtf8(kWithRowId))
    {
        return openShown<TF_PesquisaGlobal5>(QStringLiteral("F_PesquisaGlobal5"), inside, [&] {
            return F_PesquisaGlobal5->Open(sql, resultField, defaultField, defaultOperator, style,
                                           orderField);
        });
    }
    static void typeSearch(TF_PesquisaGlobal5 &f, const QString &text)
    {
        // Focus comes first so the typed keys reach the box, and clearing stops the text of an
        // earlier search from being typed onto.
        f.Word_Search->setFocus();
        f.Word_Search->clear();
        typeText(f.Word_Search, text);
    }
    // Whether the grid shows a column named like ROWID.
    static bool showsRowId(const LookupGrid *grid)
    {
        // A ROWID column counts only while it is visible, and the name is upper-cased before the
        // comparison, so a hidden ROWID passes.
        for (int c = 0; c < grid->rows().columnCount(); ++c)
            if (grid->rows().column(c).name.toUpper() == QLatin1String("ROWID")
                && !grid->isColumnHidden(c))
                return true;
        return false;
    }
};

TEST_F(PesquisaGlobal5Test, RowIdHiddenButCountedAndReturnable)
{
    struct Case
    {
        int defaultField;
        QString selected; // empty: none
    };
    // defaultField 1 names the ROWID column, which is not offered, so the column list is left with
    // no selection and a negative index.
    const Case cases[] = { { 2, QStringLiteral("Nome") },
                           { 3, QStringLiteral("Código") },
                           { 1, QString() } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defaultField);
        open(
                [&](TF_PesquisaGlobal5 &f) {
                    // Only "Nome" and "Código" are offered, although the statement has three
                    // columns.
                    EXPECT_EQ(f.ComboBox1->count(), 2);
                    EXPECT_EQ(f.ComboBox1->findText(QStringLiteral("ROWID"), Qt::MatchFixedString),
                              -1);
                    EXPECT_EQ(f.ComboBox1->currentText(), c.selected);
                    EXPECT_EQ(f.ComboBox1->currentIndex() < 0, c.selected.isEmpty());
                    // Escape closes the dialog so that openShown can return before the next case.
                    key(&f, Qt::Key_Escape);
                },
                3, c.defaultField);
    }
    // resultField 1 asks for the hidden ROWID, which is still returned from the accepted row.
    const Value rowId = open(
            [&](TF_PesquisaGlobal5 &f) {
                ASSERT_GT(f.DBGrid1->rows().columnCount(), 0);
                EXPECT_FALSE(showsRowId(f.DBGrid1));
                // Two matches: the first current, the dialog stays; the focus goes to the grid.
                typeSearch(f, QStringLiteral("a"));
                key(&f, Qt::Key_Return);
                EXPECT_TRUE(f.isVisible());
                // With operator 1 on "Nome", "a" matches the two names that start with a capital
                // or small "a", so no single-match acceptance happens.
                EXPECT_EQ(f.DBGrid1->rowCount(), 2);
                EXPECT_EQ(f.DBGrid1->currentRow(), 0);
                EXPECT_EQ(f.focusWidget(), f.DBGrid1);
                EXPECT_FALSE(showsRowId(f.DBGrid1));
                clickTitle(f.DBGrid1, 2); // the shown "Código"
                // Codes 2 and 11 belong to the two matching names and come out ascending after the
                // title click.
                EXPECT_EQ(column(f.DBGrid1, 2),
                          QStringList({ QStringLiteral("2"), QStringLiteral("11") }));
                EXPECT_FALSE(showsRowId(f.DBGrid1));
                // Enter in the grid accepts the current row and closes the dialog.
                key(&f, Qt::Key_Return);
            },
            1, 2, 1);
    EXPECT_FALSE(rowId.isNull());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal5Test, OperatorOrderAndInitialOrder)
{
    const struct
    {
        int defaultOperator;
        const char *text;
    } operators[] = { { 1, "Iniciado" }, { 2, "Finalizado" }, { 3, "Contendo" },
                      { 4, "=" },        { 9, "<>" },         { 10, "" } };
    for (const auto &o : operators) {
        SCOPED_TRACE(o.defaultOperator);
        open(
                [&](TF_PesquisaGlobal5 &f) {
                    EXPECT_EQ(f.ComboBox2->currentText(), QString::fromLatin1(o.text));
                    key(&f, Qt::Key_Escape);
                },
                3, 2, o.defaultOperator);
    }
    // The order field " Nome " is trimmed and quoted, so the statement's last line becomes ORDER
    // BY "Nome". The expected first and last rows put the capital "AÇÃO Comercial" before the
    // small "ação ótica ltda".
    open(
            [&](TF_PesquisaGlobal5 &f) {
                EXPECT_EQ(f.Query.lines().last(), QStringLiteral("ORDER BY \"Nome\""));
                EXPECT_EQ(column(f.DBGrid1, 1).first(), QStringLiteral("AÇÃO Comercial"));
                EXPECT_EQ(column(f.DBGrid1, 1).last(), QStringLiteral("ação ótica ltda"));
                // A title click replaces the initial order.
                clickTitle(f.DBGrid1, 2);
                EXPECT_EQ(column(f.DBGrid1, 2).first(), QStringLiteral("2"));
                // After the title click there is still exactly one ORDER BY line, because the
                // click replaces the initial order instead of adding to it.
                EXPECT_EQ(f.Query.lines().filter(QStringLiteral("ORDER BY \"")).size(), 1);
                key(&f, Qt::Key_Escape);
            },
            3, 2, 1, pgWordSearch, QStringLiteral(" Nome "));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal5Test, OrderFieldInTheWrongCaseFailsAtTheServer)
{
    // The name goes to the server as a double-quoted identifier, so its case must match the
    // alias "Nome".
    bool rejected = false;
    try {
        // Open throws the server's error out through openShown, so inside is never run.
        open([&](TF_PesquisaGlobal5 &) {}, 3, 2, 1, pgWordSearch, QStringLiteral("NOME"));
    } catch (const norva::db::DatabaseError &e) {
        rejected = true;
        EXPECT_EQ(e.message(), QStringLiteral("ORA-00904: \"NOME\": invalid identifier"));
    }
    EXPECT_TRUE(rejected);
    // The dialog was never shown, and the query is left closed after the rejected statement.
    EXPECT_FALSE(shown);
    EXPECT_FALSE(F_PesquisaGlobal5->Query.isOpen());
}

TEST_F(PesquisaGlobal5Test, SingleMatchAcceptsAtOnce)
{
    // Typing a code that matches one row and pressing Enter is a one-step pick.
    const Value code = open([&](TF_PesquisaGlobal5 &f) {
        // The code column with "=" and the "&Idêntico" choice make "10" match only the supplier
        // with code 10 among 2, 9, 10, 11 and 100, so Enter accepts at once and returns field 3.
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("Código")));
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(QStringLiteral("=")));
        QTest::mouseClick(f.RadioIdentico, Qt::LeftButton);
        typeSearch(f, QStringLiteral("10"));
        key(&f, Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(code.asInteger(), 10);
    // B_Localiza as well.
    const Value name = open(
            [&](TF_PesquisaGlobal5 &f) {
                // The case choice of the previous call is still "&Idêntico".
                EXPECT_TRUE(f.RadioIdentico->isChecked());
                QTest::mouseClick(f.RadioMaiuscula, Qt::LeftButton);
                // Only "Zeta 100%" starts with "zet", so the click on B_Localiza accepts it
                // without a second step.
                typeSearch(f, QStringLiteral("zet"));
                QTest::mouseClick(f.B_Localiza, Qt::LeftButton);
                EXPECT_FALSE(f.isVisible());
            },
            2);
    EXPECT_EQ(name.asText(), QStringLiteral("Zeta 100%"));
    // No match: the dialog stays with an empty list.
    open([&](TF_PesquisaGlobal5 &f) {
        typeSearch(f, QStringLiteral("ninguém"));
        // F3 runs the search like Enter does. With no match there is nothing to accept, so the
        // dialog stays open.
        key(&f, Qt::Key_F3);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.DBGrid1->rowCount(), 0);
        key(&f, Qt::Key_Escape);
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobal5Test, KeyboardTable)
{
    // Enter in the operator list, the column list or a case choice accepts the current row.
    const std::function<QWidget *(TF_PesquisaGlobal5 &)> acceptingPlaces[] = {
        [](TF_PesquisaGlobal5 &f) { return f.ComboBox2; },
        [](TF_PesquisaGlobal5 &f) { return f.ComboBox1; },
        [](TF_PesquisaGlobal5 &f) { return f.RadioMinuscula; },
        [](TF_PesquisaGlobal5 &f) { return f.DBGrid1; },
    };
    // "ninguém" is typed but never searched, because Enter from these places accepts the current
    // row of the full list. The unchanged statement lines show that no new query ran, and the
    // returned code is not null.
    for (auto place : acceptingPlaces) {
        const Value code = open([&](TF_PesquisaGlobal5 &f) {
            typeSearch(f, QStringLiteral("ninguém"));
            place(f)->setFocus();
            const QStringList before = f.Query.lines();
            key(&f, Qt::Key_Return);
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(f.Query.lines(), before);
        });
        EXPECT_FALSE(code.isNull());
    }
    open([&](TF_PesquisaGlobal5 &f) {
        // The search box takes the focus with its text selected; B_Localiza follows the box.
        EXPECT_EQ(f.focusWidget(), f.Word_Search);
        // The box still holds "ninguém" from the previous call and shows it selected, and
        // B_Localiza is enabled only while the box has text.
        EXPECT_EQ(f.Word_Search->selectedText(), QStringLiteral("ninguém"));
        EXPECT_TRUE(f.B_Localiza->isEnabled());
        f.Word_Search->clear();
        EXPECT_FALSE(f.B_Localiza->isEnabled());
        // Enter searches an empty box all the same: every name starts with "".
        f.ComboBox2->setCurrentIndex(0);
        // With an empty box the LIKE pattern matches all five suppliers, and the condition line
        // appears once, not once per search.
        key(&f, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.DBGrid1->rowCount(), 5);
        EXPECT_EQ(f.Query.lines().filter(QStringLiteral("WHERE UPPER(\"Nome\") LIKE")).size(), 1);
        key(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    // The list alone: F3 does nothing, the grid has the focus, Enter accepts.
    const Value code = open(
            [&](TF_PesquisaGlobal5 &f) {
                EXPECT_FALSE(f.Panel1->isVisible());
                EXPECT_FALSE(f.B_Localiza->isVisible());
                EXPECT_EQ(f.focusWidget(), f.DBGrid1);
                const QStringList before = f.Query.lines();
                key(&f, Qt::Key_F3);
                EXPECT_EQ(f.Query.lines(), before);
                key(&f, Qt::Key_Return);
            },
            3, 2, 1, pgSingle, QStringLiteral("Código"));
    EXPECT_EQ(code.asInteger(), 2);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

} // namespace

// The simple lookup dialog F_PesquisaGlobal through the loaded module: the caller's statement
// with its WordSearch parameter, the search modes, acceptance with Results and GetResults, the
// keys, and OrdenaColuna: its statement text for each shape of statement, the toggling order on
// title clicks and the "Erro no filtro!" path.
#include "LookupTestSupport.h"

#include "lookup/C_PesquisaGlobal.h"
#include "lookup/LookupOrder.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>
#include <stdexcept>

using namespace norva::lookup;
using namespace norva::lookup::test;
using norva::db::Value;

namespace {

// gtest takes ownership of the environment and sets it up before any test in this binary runs.
const auto *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::module::test::QtApplicationEnvironment);

TEST(OrdenaColunaTest, StatementForEachShapeOfStatement)
{
    // The comment after ASC or DESC marks the direction chosen, so that the next call on the same
    // column can toggle it.
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
    const QString desc = QStringLiteral(" DESC /* ORDER DESC */");
    struct Case
    {
        const char *name;
        QString text;
        QString column;
        QString statement;
    };
    // In the first case the text before "where" is kept with its line break, the condition "a > 1"
    // follows a new " where ", and the trailing CRLF is dropped. A quoted ascending order on "A"
    // is then appended.
    const Case cases[] = {
        { "condition kept, first click ascending",
          QStringLiteral("select a \"A\" from t\r\nwhere a > 1\r\n"), QStringLiteral("A"),
          QStringLiteral("select a \"A\" from t\r\n where a > 1 order by \"A\"") + asc },
        { "the caller's order replaced",
          QStringLiteral("select a from t where a = :X order by b desc\r\n"), QStringLiteral("A"),
          QStringLiteral("select a from t  where a = :X order by \"A\"") + asc },
        { "second click descending",
          QStringLiteral("select a from t where a = 1 order by \"A\"") + asc
                  + QStringLiteral("\r\n"),
          QStringLiteral("A"),
          QStringLiteral("select a from t  where a = 1 order by \"A\"") + desc },
        { "third click ascending again",
          QStringLiteral("select a from t where a = 1 order by \"A\"") + desc
                  + QStringLiteral("\r\n"),
          QStringLiteral("A"),
          QStringLiteral("select a from t  where a = 1 order by \"A\"") + asc },
        { "another column starts ascending",
          QStringLiteral("select a from t where a = 1 order by \"A\"") + asc
                  + QStringLiteral("\r\n"),
          QStringLiteral("B"),
          QStringLiteral("select a from t  where a = 1 order by \"B\"") + asc },
        { "order part exactly the quoted name",
          QStringLiteral("select a from t where a = 1 order by \"A\"\r\n"), QStringLiteral("A"),
          QStringLiteral("select a from t  where a = 1 order by \"A\"") + asc },
        { "order without condition", QStringLiteral("select a from t order by b\r\n"),
          QStringLiteral("A"),
          // Without "where" the condition part starts at the sixth character.
          QStringLiteral("select a from t  where t a from t order by \"A\"") + asc },
        { "quote inside the column name", QStringLiteral("select 1 from t where 1=1\r\n"),
          QStringLiteral("a\"b"),
          QStringLiteral("select 1 from t  where 1=1 order by \"a\"\"b\"") + asc },
        { "keywords found without regard to case",
          QStringLiteral("SELECT A FROM T WHERE A = 1 ORDER BY B\r\n"), QStringLiteral("A"),
          QStringLiteral("SELECT A FROM T  where A = 1 order by \"A\"") + asc },
    };
    // orderedStatement is checked directly, without any form, so these cases need no database.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderedStatement(c.text, c.column), c.statement);
    }
}

// Names and codes of the fixture's suppliers, by the caller's statement with WordSearch.
const char kCallerSql[] =
        "SELECT RAZAO_SOCIAL \"Nome\", CODIGO_FORNECEDOR \"Código\" FROM NORVA_MAT.FORNECEDOR\n"
        "WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch\n"
        "ORDER BY CODIGO_FORNECEDOR";

// All opens share the single F_PesquisaGlobal form, so Results from one accepted row stay until a
// later acceptance replaces them.
class PesquisaGlobalTest : public LookupTest
{
protected:
    // Opens the dialog on sql and runs inside while it is shown; inside must close it.
    Value open(std::function<void(TF_PesquisaGlobal &)> inside, bool wordSearch = true,
               int resultField = 2, const QString &sql = QString::fromUtf8(kCallerSql))
    {
        // Open takes no arguments, so the statement, the WordSearch flag and the result field are
        // set on the form before every call.
        F_PesquisaGlobal->Query.setText(sql);
        F_PesquisaGlobal->WordSearch = wordSearch;
        F_PesquisaGlobal->ResultField = resultField;
        return openShown<TF_PesquisaGlobal>(QStringLiteral("F_PesquisaGlobal"), inside,
                                            [] { return F_PesquisaGlobal->Open(); });
    }
    static void typeSearch(TF_PesquisaGlobal &f, const QString &text)
    {
        f.Word_Search->setFocus();
        f.Word_Search->clear();
        typeText(f.Word_Search, text);
    }
};

TEST_F(PesquisaGlobalTest, SearchModesFillTheWordSearchParameter)
{
    struct Case
    {
        // Each mode puts percent signs on the typed text: "ão" becomes "%ãO%", " forn " becomes
        // "FORN%" and "ltda" becomes "%LTDA".
        int mode; // 1 Conteúdo, 2 Iniciado por, 3 Finalizado por
        QString typed;
        QString parameter;
        QStringList names; // sorted
    };
    const QString acaoOtica = QStringLiteral("ação ótica ltda");
    const QString acaoComercial = QStringLiteral("AÇÃO Comercial");
    // Only a to z are upper-cased, so "ão" becomes "%ãO%". The server's UPPER of the names gives
    // "ÃO", which this pattern does not match, so the list is empty.
    const Case cases[] = {
        { 1, QStringLiteral("ão"), QStringLiteral("%ãO%"), {} }, // only a to z change case
        { 1, QStringLiteral("AÇÃO"), QStringLiteral("%AÇÃO%"),
          sorted({ acaoOtica, acaoComercial }) },
        { 2,
          QStringLiteral(" forn "),
          QStringLiteral("FORN%"),
          { QStringLiteral("Fornecedor Dez") } },
        { 3, QStringLiteral("ltda"), QStringLiteral("%LTDA"), { acaoOtica } },
        { 3, QStringLiteral("0%"), QStringLiteral("%0%"), { QStringLiteral("Zeta 100%") } },
        { 1, QString(), QStringLiteral("%%"),
          sorted({ acaoOtica, acaoComercial, QStringLiteral("Fornecedor Dez"),
                   QStringLiteral("Peças_Sul"), QStringLiteral("Zeta 100%") }) },
    };
    open([&](TF_PesquisaGlobal &f) {
        // At show: an empty box, the parameter two percent signs, every row listed.
        EXPECT_TRUE(f.Panel1->isVisible());
        EXPECT_EQ(f.focusWidget(), f.Word_Search);
        EXPECT_EQ(f.Query.param(QStringLiteral("WordSearch")).value().asText(),
                  QStringLiteral("%%"));
        EXPECT_EQ(f.DBGrid1->rowCount(), 5);
        // The nullptr at index 0 lets the mode numbers 1 to 3 index the radio buttons directly.
        QRadioButton *modes[] = { nullptr, f.RadioButton1, f.RadioButton2, f.RadioButton3 };
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 [%2]").arg(c.mode).arg(c.typed).toStdString());
            QTest::mouseClick(modes[c.mode], Qt::LeftButton);
            typeSearch(f, c.typed);
            key(&f, Qt::Key_Return);
            EXPECT_EQ(f.Query.param(QStringLiteral("WordSearch")).value().asText(), c.parameter);
            EXPECT_EQ(sorted(column(f.DBGrid1, 0)), c.names);
            // After each search the focus moves from the box to the grid.
            EXPECT_EQ(f.focusWidget(), f.DBGrid1);
        }
        key(&f, Qt::Key_Escape);
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobalTest, ResultsOfTheAcceptedRowSurviveACancel)
{
    // No row has been accepted yet, so even field 1 is out of range.
    EXPECT_THROW(F_PesquisaGlobal->GetResults(1), std::out_of_range);
    const Value code = open([&](TF_PesquisaGlobal &f) {
        f.DBGrid1->setFocus();
        // The caller's statement orders by code, so one step down moves from code 2 to code 9, the
        // row of "Peças_Sul".
        key(&f, Qt::Key_Down); // codes in order 2, 9, 10, 11, 100
        key(&f, Qt::Key_Return);
    });
    EXPECT_EQ(code.asInteger(), 9);
    EXPECT_EQ(F_PesquisaGlobal->GetResults(1).asText(), QStringLiteral("Peças_Sul"));
    EXPECT_EQ(F_PesquisaGlobal->GetResults(2).asInteger(), 9);
    // GetResults counts fields from 1 up to the statement's two columns, and 0 and 3 both throw.
    EXPECT_THROW(F_PesquisaGlobal->GetResults(0), std::out_of_range);
    EXPECT_THROW(F_PesquisaGlobal->GetResults(3), std::out_of_range);
    // The query is closed once Open returns.
    EXPECT_FALSE(F_PesquisaGlobal->Query.isOpen());

    // Esc in the grid cancels; the earlier row stays.
    const Value cancelled = open([&](TF_PesquisaGlobal &f) {
        f.DBGrid1->setFocus();
        // Escape in the grid closes the dialog, returns null and leaves the last accepted row's
        // results in place.
        key(&f, Qt::Key_Escape);
    });
    EXPECT_TRUE(cancelled.isNull());
    EXPECT_EQ(F_PesquisaGlobal->GetResults(1).asText(), QStringLiteral("Peças_Sul"));

    // An accepted empty list: null, and a row of nulls kept.
    const Value none = open([&](TF_PesquisaGlobal &f) {
        typeSearch(f, QStringLiteral("ninguém"));
        key(&f, Qt::Key_Return);
        ASSERT_EQ(f.DBGrid1->rowCount(), 0);
        const QRect cell = f.DBGrid1->viewport()->rect();
        // The double click lands in the empty grid and still accepts. Open returns null, and the
        // kept results become nulls.
        QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(F_PesquisaGlobal->GetResults(2).isNull());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobalTest, KeysOfThePanelAndOfTheGrid)
{
    open([&](TF_PesquisaGlobal &f) {
        // The typed text is not searched yet, so the grid keeps all five rows until F3 is pressed
        // in the grid.
        typeSearch(f, QStringLiteral("dez"));
        // Esc and F3 do nothing inside the search panel.
        key(&f, Qt::Key_Escape);
        key(&f, Qt::Key_F3);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.DBGrid1->rowCount(), 5);
        // F3 in the grid searches.
        f.DBGrid1->setFocus();
        key(&f, Qt::Key_F3);
        EXPECT_EQ(column(f.DBGrid1, 0), QStringList{ QStringLiteral("Fornecedor Dez") });
        key(&f, Qt::Key_Escape);
        // Escape, which the panel ignores, closes the dialog from the grid.
        EXPECT_FALSE(f.isVisible());
    });
    // Without the search panel: no search on F3, and a statement without the parameter works.
    const Value name = open(
            [&](TF_PesquisaGlobal &f) {
                EXPECT_FALSE(f.Panel1->isVisible());
                EXPECT_FALSE(f.Pesquisar1->isEnabled());
                EXPECT_EQ(f.focusWidget(), f.DBGrid1);
                key(&f, Qt::Key_F3);
                EXPECT_EQ(f.DBGrid1->rowCount(), 5);
                QTest::mouseClick(f.B_OK, Qt::LeftButton);
            },
            false, 1,
            QStringLiteral("SELECT RAZAO_SOCIAL \"Nome\" FROM NORVA_MAT.FORNECEDOR ORDER BY "
                           "CODIGO_FORNECEDOR"));
    EXPECT_EQ(name.asText(), QStringLiteral("ação ótica ltda"));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobalTest, TitleClicksToggleTheOrderAndKeepTheCondition)
{
    open([&](TF_PesquisaGlobal &f) {
        typeSearch(f, QStringLiteral("a"));
        key(&f, Qt::Key_Return);
        // The pattern "%A%" leaves out only "Fornecedor Dez", which has code 10.
        const QStringList codes = column(f.DBGrid1, 1);
        ASSERT_EQ(codes,
                  QStringList({ QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("11"),
                                QStringLiteral("100") }));
        // The first click orders code ascending, which is already the caller's order, so the
        // column is unchanged. The second click reverses it and the third restores it.
        clickTitle(f.DBGrid1, 1);
        EXPECT_EQ(column(f.DBGrid1, 1), codes);
        clickTitle(f.DBGrid1, 1);
        EXPECT_EQ(column(f.DBGrid1, 1),
                  QStringList({ QStringLiteral("100"), QStringLiteral("11"), QStringLiteral("9"),
                                QStringLiteral("2") }));
        clickTitle(f.DBGrid1, 1);
        EXPECT_EQ(column(f.DBGrid1, 1), codes);
        // Ordering by name puts the capitals and "Peças_Sul" and "Zeta 100%" ahead of the
        // small-letter "ação ótica ltda".
        clickTitle(f.DBGrid1, 0);
        EXPECT_EQ(column(f.DBGrid1, 0),
                  QStringList({ QStringLiteral("AÇÃO Comercial"), QStringLiteral("Peças_Sul"),
                                QStringLiteral("Zeta 100%"), QStringLiteral("ação ótica ltda") }));
        // One line now, the parameter and its value kept.
        EXPECT_EQ(f.Query.lines().size(), 1);
        EXPECT_EQ(f.Query.param(QStringLiteral("WordSearch")).value().asText(),
                  QStringLiteral("%A%"));
        key(&f, Qt::Key_Escape);
    });
    // No title click showed a message, so each rewritten statement was accepted.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobalTest, RejectedOrderTellsErroNoFiltroAndRestoresTheStatement)
{
    // Without "where" the condition part is taken from the statement's start, which the server
    // rejects.
    const QString sql = QStringLiteral("SELECT RAZAO_SOCIAL \"Nome\" FROM NORVA_MAT.FORNECEDOR");
    open(
            [&](TF_PesquisaGlobal &f) {
                const QStringList before = f.Query.lines();
                clickTitle(f.DBGrid1, 0);
                // The rejected order shows one error message. The statement lines go back to what
                // they were, the five rows stay, and no override cursor is left set.
                ASSERT_EQ(dialogs.messages.size(), 1u);
                EXPECT_EQ(dialogs.messages.front().kind, norva::ui::MessageKind::Error);
                EXPECT_EQ(dialogs.messages.front().text, QStringLiteral("Erro no filtro!"));
                EXPECT_EQ(f.Query.lines(), before);
                EXPECT_EQ(f.DBGrid1->rowCount(), 5);
                EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
                key(&f, Qt::Key_Escape);
            },
            false, 1, sql);
    // Ended quietly: nothing reached the error handling.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n'));
}

TEST_F(PesquisaGlobalTest, RejectedStatementAtShowGoesToTheErrorHandling)
{
    open(
            [&](TF_PesquisaGlobal &f) {
                // The server's rejection of the caller's statement reaches the error handling
                // once, while the dialog still shows, with an empty grid. A rejected statement in
                // F_PesquisaGlobal5, by contrast, leaves Open as an exception.
                EXPECT_EQ(failures.size(), 1);
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(f.DBGrid1->rowCount(), 0);
                key(&f, Qt::Key_Escape);
            },
            true, 1, QStringLiteral("SELECT X FROM NORVA_MAT.NAO_EXISTE WHERE X LIKE :WordSearch"));
    ASSERT_EQ(failures.size(), 1);
    // The recorded failure text starts with the server's error code.
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("ORA-00942"))) << failures.first();
}

} // namespace

// The pieces of the lookup dialogs' statements on their own: predicates with their bound values,
// quoted identifiers, trimming, and the rewriting of the segments after the marker lines.
#include "lookup/LookupSearch.h"

#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace norva::lookup;

namespace {

// One case holds the operator name, the typed value, the expected predicate text and the expected
// bound value.
struct PredicateCase
{
    const char *operador;
    QString valor;
    QString text;
    QString bound;
};

TEST(LookupSearchTest, PredicateOfEveryOperatorBindsTheTrimmedValue)
{
    const QString p = QStringLiteral(":PALAVRA_PESQUISA");
    // The LIKE operators trim first and then add %. " ab " with Contendo gives %ab%, and Iniciado
    // drops the tab and CR LF to give ab%. An empty value gives %% with Contendo but stays empty
    // with >=. The comparison operators bind the trimmed value unchanged.
    const PredicateCase cases[] = {
        { "Contendo", QStringLiteral(" ab "), QStringLiteral("LIKE ") + p, QStringLiteral("%ab%") },
        { "Iniciado", QStringLiteral("\tab\r\n"), QStringLiteral("LIKE ") + p,
          QStringLiteral("ab%") },
        { "Finalizado", QStringLiteral("ab"), QStringLiteral("LIKE ") + p, QStringLiteral("%ab") },
        // Wildcards typed by the user keep their meaning.
        { "Contendo", QStringLiteral("a_%"), QStringLiteral("LIKE ") + p, QStringLiteral("%a_%%") },
        { "Contendo", QString(), QStringLiteral("LIKE ") + p, QStringLiteral("%%") },
        { "=", QStringLiteral(" 10 "), QStringLiteral("= ") + p, QStringLiteral("10") },
        { "<>", QStringLiteral("x"), QStringLiteral("<> ") + p, QStringLiteral("x") },
        { ">=", QString(), QStringLiteral(">= ") + p, QString() },
        // A quote is a character of the bound value, never of the statement.
        { "=", QStringLiteral("a' OR '1'='1"), QStringLiteral("= ") + p,
          QStringLiteral("a' OR '1'='1") },
    };
    for (const PredicateCase &c : cases) {
        // The brackets make leading or trailing whitespace of the value visible in a failure
        // message.
        SCOPED_TRACE(std::string(c.operador) + " [" + c.valor.toStdString() + "]");
        const Predicate predicate = Predicado(QString::fromLatin1(c.operador), c.valor);
        EXPECT_EQ(predicate.text, c.text);
        EXPECT_EQ(predicate.boundText, c.bound);
    }
}

TEST(LookupSearchTest, IdentifiersTrimmingAndCase)
{
    EXPECT_EQ(quotedIdentifier(QStringLiteral("Código")), QStringLiteral("\"Código\""));
    EXPECT_EQ(quotedIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // Control characters such as \x01 and \x1f are trimmed at both ends like spaces and tabs,
    // while the inner space is kept. All whitespace trims to an empty string.
    EXPECT_EQ(trimmedValue(QStringLiteral("\x01 \tá b\x1f ")), QStringLiteral("á b"));
    EXPECT_EQ(trimmedValue(QStringLiteral(" \t")), QString());
    // asciiUpper changes only ASCII letters, so ç, ã and ó stay as they are. comparisonValue with
    // Upper or Lower changes accented letters too.
    EXPECT_EQ(asciiUpper(QStringLiteral("ação ótica z")), QStringLiteral("AçãO óTICA Z"));
    EXPECT_EQ(comparisonValue(QStringLiteral("ação Ê"), CaseChoice::Upper),
              QStringLiteral("AÇÃO Ê"));
    EXPECT_EQ(comparisonValue(QStringLiteral("AÇÃO ê"), CaseChoice::Lower),
              QStringLiteral("ação ê"));
    EXPECT_EQ(comparisonValue(QStringLiteral("AçÃo"), CaseChoice::Identical),
              QStringLiteral("AçÃo"));
    // The column name is quoted first and then wrapped in UPPER or LOWER; Identical leaves only
    // the quoting.
    EXPECT_EQ(columnExpression(QStringLiteral("Nome"), CaseChoice::Upper),
              QStringLiteral("UPPER(\"Nome\")"));
    EXPECT_EQ(columnExpression(QStringLiteral("Nome"), CaseChoice::Lower),
              QStringLiteral("LOWER(\"Nome\")"));
    EXPECT_EQ(columnExpression(QStringLiteral("Nome"), CaseChoice::Identical),
              QStringLiteral("\"Nome\""));
}

TEST(LookupSearchTest, SearchReplacesTheConditionAndKeepsTheSort)
{
    norva::db::Query query(QStringLiteral("Nenhuma"));
    // The inner statement goes between the prefix and suffix lines; the apply functions add their
    // marked segments after them.
    query.setLines(wrappedStatement(QStringLiteral("SELECT * FROM ("),
                                    QStringLiteral("select 1 \"A\" from dual"),
                                    QStringLiteral(")")));
    // Sort is applied before the searches, yet the WHERE segment still comes before ORDER BY. The
    // second search replaces the first search's line, and its value y replaces x. With Identical,
    // the column is not wrapped in a case function.
    applySort(query, QStringLiteral("A"));
    applySearch(query, QStringLiteral("A"), QStringLiteral("Contendo"), QStringLiteral("x"),
                CaseChoice::Upper);
    applySearch(query, QStringLiteral("A"), QStringLiteral("="), QStringLiteral("y"),
                CaseChoice::Identical);
    EXPECT_EQ(query.lines(),
              QStringList({ QStringLiteral("SELECT * FROM ("),
                            QStringLiteral("select 1 \"A\" from dual"), QStringLiteral(")"),
                            QStringLiteral("/* Clausula WHERE */"),
                            QStringLiteral("WHERE \"A\" = :PALAVRA_PESQUISA"),
                            QStringLiteral("/* Clausula ORDER BY */"),
                            QStringLiteral("ORDER BY \"A\"") }));
    EXPECT_EQ(query.param(QStringLiteral("PALAVRA_PESQUISA")).value().asText(),
              QStringLiteral("y"));

    // A later sort replaces the earlier one and leaves the condition and its value alone.
    applySort(query, QStringLiteral("B\"C"));
    // mid(4) skips the three statement lines and the WHERE marker.
    EXPECT_EQ(query.lines().mid(4),
              QStringList({ QStringLiteral("WHERE \"A\" = :PALAVRA_PESQUISA"),
                            QStringLiteral("/* Clausula ORDER BY */"),
                            QStringLiteral("ORDER BY \"B\"\"C\"") }));
    EXPECT_EQ(query.param(QStringLiteral("PALAVRA_PESQUISA")).value().asText(),
              QStringLiteral("y"));

    // A statement not built by wrappedStatement is refused by both functions with
    // std::logic_error.
    norva::db::Query bare(QStringLiteral("Nenhuma"));
    bare.setLines({ QStringLiteral("select 1 from dual") });
    EXPECT_THROW(applySearch(bare, QStringLiteral("A"), QStringLiteral("="), QString(),
                             CaseChoice::Upper),
                 std::logic_error);
    EXPECT_THROW(applySort(bare, QStringLiteral("A")), std::logic_error);
}

} // namespace

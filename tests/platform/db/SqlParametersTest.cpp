// Finding ":NAME" parameters in statement text, and the connection parameter list's lookup.
#include "platform/db/SqlParameters.h"
#include "platform/db/ParamList.h"

#include <gtest/gtest.h>

using norva::db::ParamList;
using norva::db::parseStatement;
using norva::db::PositionalStatement;
using norva::db::positionalStatement;

namespace {

// names lists each parameter once, in order of first appearance and with its first spelling.
// driverText is the statement with each name replaced by ?N.
struct ParseCase
{
    const char *label;
    const char *text;
    QStringList names;
    const char *driverText;
};

// Each ParseCase becomes its own test, named by its label.
class ParseStatementTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseStatementTest, FindsParametersAndNumbersThem)
{
    const ParseCase &c = GetParam();
    const auto parsed = parseStatement(QString::fromUtf8(c.text));
    EXPECT_EQ(parsed.names, c.names);
    EXPECT_EQ(parsed.driverText, QString::fromUtf8(c.driverText));
}

// A name may contain digits, '_', '$', '#' and accented letters. Markers inside literals
// (including doubled quotes), quoted identifiers and comments are left alone, and an unterminated
// comment or literal runs to the end of the text. ':=' and a colon with no name after it are not
// parameters.
const ParseCase parseCases[] = {
    { "none", "select 1 from dual", {}, "select 1 from dual" },
    { "one", "select * from t where a = :a", { "a" }, "select * from t where a = ?1" },
    { "two_in_order", "where x = :X and y = :Y", { "X", "Y" }, "where x = ?1 and y = ?2" },
    { "repeated_name_one_number", ":A + :B + :A", { "A", "B" }, "?1 + ?2 + ?1" },
    { "names_differ_only_in_case",
      "NVL(c,:USUARIO) = DECODE(:usuario, 'Todos', :Usuario)",
      { "USUARIO" },
      "NVL(c,?1) = DECODE(?1, 'Todos', ?1)" },
    { "digits_as_name", "select x from t where k = :1", { "1" }, "select x from t where k = ?1" },
    { "underscore_dollar_hash",
      ":DATA_INICIAL :a$b :c#d",
      { "DATA_INICIAL", "a$b", "c#d" },
      "?1 ?2 ?3" },
    { "accented_name", "where nome = :descrição", { "descrição" }, "where nome = ?1" },
    { "inside_literal",
      "select 'a:b :c' x, :d from dual",
      { "d" },
      "select 'a:b :c' x, ?1 from dual" },
    { "time_format_literal",
      "to_char(sysdate, 'HH24:MI:SS') = :t",
      { "t" },
      "to_char(sysdate, 'HH24:MI:SS') = ?1" },
    { "doubled_quote_in_literal", "'it''s :no' || :yes", { "yes" }, "'it''s :no' || ?1" },
    { "quoted_identifier",
      "select \"a:b\" from t where c = :c",
      { "c" },
      "select \"a:b\" from t where c = ?1" },
    { "line_comment",
      "select 1 -- :no here\nfrom t where a = :a",
      { "a" },
      "select 1 -- :no here\nfrom t where a = ?1" },
    { "line_comment_to_end", "select :a -- :b", { "a" }, "select ?1 -- :b" },
    { "block_comment",
      "select /*PRG#7851 :x*/ :y from dual",
      { "y" },
      "select /*PRG#7851 :x*/ ?1 from dual" },
    { "block_comment_over_lines", "/* a\n:b\n*/ :c", { "c" }, "/* a\n:b\n*/ ?1" },
    { "unterminated_comment", "select :a /* :b", { "a" }, "select ?1 /* :b" },
    { "unterminated_literal", "select :a, ':b", { "a" }, "select ?1, ':b" },
    { "assignment_is_no_parameter", "BEGIN x := :v; END;", { "v" }, "BEGIN x := ?1; END;" },
    { "lone_colon", "select a : b, :", {}, "select a : b, :" },
    { "single_minus_and_slash",
      "select 4 - :a / 2 from dual",
      { "a" },
      "select 4 - ?1 / 2 from dual" },
    { "adjacent", ":a||:b", { "a", "b" }, "?1||?2" },
    { "empty", "", {}, "" },
};

// gtest uses the label as the test name, so each label must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParseStatementTest, ::testing::ValuesIn(parseCases),
                         [](const auto &info) { return std::string(info.param.label); });

// For an interface that binds by position: each marker becomes "?", in order, with the value it
// takes; what looks like a marker inside literals, quoted names and comments stays as written.
TEST(PositionalStatementTest, MarkersBecomePositionsAndRepeatTheirValue)
{
    // order gives, for each "?" in the output, the zero-based index of the value it takes: ?12
    // takes index 11, and ?1 repeated takes index 0 twice. A bare "?" or "?x" is not a marker and
    // gets no entry.
    const struct
    {
        const char *driverText;
        const char *text;
        std::vector<int> order;
    } cases[] = {
        { "select ?1, ?2 from t where a = ?1", "select ?, ? from t where a = ?", { 0, 1, 0 } },
        { "select ?12 from t", "select ? from t", { 11 } },
        { "select '?1', \"?2\" -- ?3\n, ?1 /* ?4 */",
          "select '?1', \"?2\" -- ?3\n, ? /* ?4 */",
          { 0 } },
        { "select 'it''s ?1' || ?2 from dual", "select 'it''s ?1' || ? from dual", { 1 } },
        { "select ? , ?x from t", "select ? , ?x from t", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.driverText);
        const PositionalStatement out = positionalStatement(QString::fromUtf8(c.driverText));
        EXPECT_EQ(out.text, QString::fromUtf8(c.text));
        EXPECT_EQ(out.order, c.order);
    }
}

// A line with no '=' ("BARE") is found with an empty value rather than as missing, while an absent
// name gives std::nullopt from find, or the default from value. A value keeps any later '='
// ("b=c"), and a repeated name returns its first line's value.
TEST(ParamListTest, LooksUpNamesWithoutRegardToCaseAndFirstLineWins)
{
    const ParamList list(
            QStringList{ "SERVER NAME=X", "LANGUAGE=2", "language=3", "EMPTY=", "BARE", "A=b=c" });
    EXPECT_EQ(list.find("server name"), QString("X"));
    EXPECT_EQ(list.value("Language"), "2");
    EXPECT_EQ(list.find("EMPTY"), QString());
    EXPECT_TRUE(list.contains("empty"));
    EXPECT_EQ(list.find("bare"), QString());
    EXPECT_EQ(list.value("A"), "b=c");
    EXPECT_EQ(list.find("missing"), std::nullopt);
    EXPECT_EQ(list.value("missing", "1"), "1");
    // A name is the whole text before '=': a prefix does not match.
    EXPECT_FALSE(list.contains("SERVER"));
}

// fromText accepts CRLF and LF and drops blank lines but keeps duplicates in order. text() joins
// the lines with "\n" and ends with one.
TEST(ParamListTest, TextRoundTripKeepsOrderAndDuplicates)
{
    const ParamList list = ParamList::fromText("SERVER NAME=X\r\nLANGUAGE=2\n\nLANGUAGE=3\n");
    EXPECT_EQ(list.lines(), (QStringList{ "SERVER NAME=X", "LANGUAGE=2", "LANGUAGE=3" }));
    EXPECT_EQ(list.text(), "SERVER NAME=X\nLANGUAGE=2\nLANGUAGE=3\n");
    EXPECT_TRUE(ParamList::fromText("").isEmpty());
}

// setValue changes the first matching line and keeps that line's spelling ("a=9"). It leaves later
// duplicates alone and appends a name that is not found.
TEST(ParamListTest, SetValueReplacesFirstLineOrAppends)
{
    ParamList list(QStringList{ "a=1", "A=2" });
    list.setValue("A", "9");
    list.setValue("b", "3");
    EXPECT_EQ(list.lines(), (QStringList{ "a=9", "A=2", "b=3" }));
}

} // namespace

// The report service without a window: the checks of a request (message and field, in order),
// the company list and the request a showing starts with, the names and filter lines the page
// headers print, and one request built end to end over a small database, in each format.
#include "ReportTestDatabase.h"

#include "module/U_NORVA.h"
#include "platform/db/Query.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Element.h"
#include "platform/reporting/Report.h"
#include "report/RelatorioServico.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using norva::report::CampoPedido;
using norva::report::DataDigitada;
using norva::report::EmpresaListada;
using norva::report::ErroValidacao;
using norva::report::FiltrosCabecalho;
using norva::report::PedidoRelatorio;
using norva::report::RecusaPedido;
using norva::report::RelatorioServico;

namespace {

// Fonts and painting need the application object (offscreen platform in the test runs).
[[maybe_unused]] ::testing::Environment *const qtEnvironment =
        ::testing::AddGlobalTestEnvironment(new norva::test::QtApplicationEnvironment);

const QDate march10(2026, 3, 10);

// A request that passes every check: the 10th of March 2026 both ways, every situation.
PedidoRelatorio marco10()
{
    PedidoRelatorio pedido;
    pedido.dataInicial = DataDigitada::de(march10);
    pedido.dataFinal = DataDigitada::de(march10);
    return pedido;
}

// Reads back the value bound to a named parameter as text, so numbers compare as strings such as
// "1" or "1001" and the situation flags as "1" or "0".
QString bound(norva::db::Query &query, const char *name)
{
    return query.param(QLatin1String(name)).value().asText();
}

// Finds a text element of the report by its name; when none has that name, it returns a marker
// naming the element, so a failed expectation prints something readable instead of dereferencing
// null.
QString header(norva::reporting::Report &report, const char *name)
{
    auto *element = report.find<norva::reporting::TextElement>(QLatin1String(name));
    return element ? element->text() : QStringLiteral("<no element %1>").arg(QLatin1String(name));
}

// Runs a PL/SQL block on the "Data_Base" connection to set the session's company, which
// pedidoInicial reads when it picks the chosen entry. The code is a double because the parameter
// is bound with setFloat.
void setCompany(double codigo)
{
    norva::db::Query query(QStringLiteral("Data_Base"));
    query.setText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
    query.param(QStringLiteral("empresa")).setFloat(codigo);
    query.execSQL();
}

// Each case starts from the passing request, applies one change and compares the first refusal
// that valida returns, message and field, or expects none at all. Together the cases fix the order
// of the checks: the first date (blank or not a date), then the last date, then the order of the
// two, and the situations last.
TEST(RelatorioServico, ChecksGiveTheFirstRefusalAndItsField)
{
    const QString inicialVazia = QStringLiteral("Informe a data inicial do período!");
    const QString finalVazia = QStringLiteral("Informe a data final do período!");
    const QString inicialInvalida =
            QStringLiteral("A data inicial do período não é uma data válida!");
    const QString finalInvalida = QStringLiteral("A data final do período não é uma data válida!");
    const QString ordem = QStringLiteral("Data de Inicio não pode ser maior que a data final!");
    const QString situacao = QStringLiteral("É preciso selecionar uma situação!");
    // Unticks all four situation boxes. It is shared by the no-situation case and by the two cases
    // that show a date fault wins over a missing situation.
    const auto semSituacao = [](PedidoRelatorio &p) {
        p.todas = p.aguardando = p.parcial = p.integral = false;
    };
    struct Case
    {
        const char *name;
        std::function<void(PedidoRelatorio &)> change;
        std::optional<RecusaPedido> expected;
    };
    // Worked case "period backwards": the first date becomes 11 March and the last stays 10 March,
    // so the order message is refused on the first date's field. A default QDate passed to
    // DataDigitada::de counts as not a date, not as blank. Leaving only parcial ticked still
    // passes.
    const Case cases[] = {
        { "passes", [](PedidoRelatorio &) {}, std::nullopt },
        { "a period of several days",
          [](PedidoRelatorio &p) { p.dataFinal = DataDigitada::de(march10.addDays(1)); },
          std::nullopt },
        { "one single situation",
          [](PedidoRelatorio &p) { p.todas = p.aguardando = p.integral = false; }, std::nullopt },
        { "first date blank", [](PedidoRelatorio &p) { p.dataInicial = DataDigitada::vazia(); },
          RecusaPedido{ inicialVazia, CampoPedido::DataInicial } },
        { "first date no date",
          [](PedidoRelatorio &p) { p.dataInicial = DataDigitada::invalida(); },
          RecusaPedido{ inicialInvalida, CampoPedido::DataInicial } },
        { "a null date is no date",
          [](PedidoRelatorio &p) { p.dataInicial = DataDigitada::de({}); },
          RecusaPedido{ inicialInvalida, CampoPedido::DataInicial } },
        { "last date blank", [](PedidoRelatorio &p) { p.dataFinal = DataDigitada::vazia(); },
          RecusaPedido{ finalVazia, CampoPedido::DataFinal } },
        { "last date no date", [](PedidoRelatorio &p) { p.dataFinal = DataDigitada::invalida(); },
          RecusaPedido{ finalInvalida, CampoPedido::DataFinal } },
        { "both blank: the first",
          [](PedidoRelatorio &p) { p.dataInicial = p.dataFinal = DataDigitada::vazia(); },
          RecusaPedido{ inicialVazia, CampoPedido::DataInicial } },
        { "first no date, last blank: the first",
          [](PedidoRelatorio &p) {
              p.dataInicial = DataDigitada::invalida();
              p.dataFinal = DataDigitada::vazia();
          },
          RecusaPedido{ inicialInvalida, CampoPedido::DataInicial } },
        { "period backwards: the first date's field",
          [](PedidoRelatorio &p) { p.dataInicial = DataDigitada::de(march10.addDays(1)); },
          RecusaPedido{ ordem, CampoPedido::DataInicial } },
        { "no situation", semSituacao, RecusaPedido{ situacao, CampoPedido::Situacoes } },
        { "dates before situations",
          [&](PedidoRelatorio &p) {
              semSituacao(p);
              p.dataInicial = DataDigitada::de(march10.addDays(1));
          },
          RecusaPedido{ ordem, CampoPedido::DataInicial } },
        { "blank last date before situations",
          [&](PedidoRelatorio &p) {
              semSituacao(p);
              p.dataFinal = DataDigitada::vazia();
          },
          RecusaPedido{ finalVazia, CampoPedido::DataFinal } },
        // "Todas" never stands in for the three boxes in the check.
        { "Todas alone", [](PedidoRelatorio &p) { p.aguardando = p.parcial = p.integral = false; },
          RecusaPedido{ situacao, CampoPedido::Situacoes } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PedidoRelatorio pedido = marco10();
        c.change(pedido);
        const std::optional<RecusaPedido> got = RelatorioServico::valida(pedido);
        // ASSERT_EQ returns from the test function, so a mismatch here stops the remaining cases.
        // The streamed text shows the unexpected message, or "passed" when a refusal was expected.
        ASSERT_EQ(got.has_value(), c.expected.has_value())
                << (got ? got->mensagem.toStdString() : std::string("passed"));
        if (got) {
            EXPECT_EQ(got->mensagem, c.expected->mensagem);
            // Cast to int so the two fields compare and print as plain numbers.
            EXPECT_EQ(int(got->campo), int(c.expected->campo));
        }
    }
}

// The small database, with two buyers, and a service over it.
class RelatorioServicoDb : public ::testing::Test
{
protected:
    // Two employees: one whose username is 'comprador', which the upper-case typed buyer in the
    // filter tests resolves to, and one with no username.
    RelatorioServicoDb()
    {
        db.exec("INSERT INTO \"NORVA_RH.FUNCIONARIO\" (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES"
                " (1, 'Comprador Um', 'comprador'), (2, 'Sem Usuário', NULL)");
    }

    // Members are built in declaration order, and both exist before the constructor body inserts
    // the employees.
    ReportDatabase db;
    RelatorioServico servico;
};

TEST_F(RelatorioServicoDb, ShowingStartsWithTheServersDateTheHostsCompanyAndEverySituation)
{
    // The list is returned by reference. Entry 0, "<Todas>", comes before companies 1 and 2, and
    // each text carries its code as "code - name".
    const QList<EmpresaListada> &lista = servico.carregaEmpresas();
    QStringList textos;
    QList<double> codigos;
    for (const EmpresaListada &e : lista) {
        textos.append(e.razaoSocial);
        codigos.append(e.codigo);
    }
    EXPECT_EQ(textos,
              (QStringList{ QStringLiteral("0 - <Todas>"), QStringLiteral("1 - Empresa Um"),
                            QStringLiteral("2 - Empresa Dois") }));
    EXPECT_EQ(codigos, (QList<double>{ 0, 1, 2 }));

    struct Case
    {
        double host;
        std::optional<double> escolhida;
    };
    // Company 3 exists but the user may not see it: no entry is chosen.
    for (const Case &c : { Case{ 2, 2.0 }, Case{ 3, std::nullopt }, Case{ 0, 0.0 } }) {
        SCOPED_TRACE(c.host);
        setCompany(c.host);
        const PedidoRelatorio pedido = servico.pedidoInicial();
        EXPECT_EQ(pedido.empresa.has_value(), c.escolhida.has_value());
        EXPECT_EQ(pedido.empresa.value_or(-1), c.escolhida.value_or(-1));
        EXPECT_TRUE(pedido.dataInicial.isValid());
        EXPECT_EQ(pedido.dataInicial, pedido.dataFinal);
        // The starting date is compared with the server's date and time, not the local clock.
        EXPECT_EQ(pedido.dataInicial.date(), norva::module::DataHoraServidor().date());
        EXPECT_TRUE(pedido.todas && pedido.aguardando && pedido.parcial && pedido.integral);
        EXPECT_TRUE(pedido.analitico);
        EXPECT_EQ(pedido.fornecedor, 0);
        EXPECT_TRUE(pedido.comprador.isEmpty());
    }
}

TEST_F(RelatorioServicoDb, FilterLinesCarryTheNamesTheLabelsShow)
{
    // resolveFiltros takes the company text from the list loaded here. Without this call that text
    // is empty, as the next test shows.
    servico.carregaEmpresas();
    struct Case
    {
        const char *name;
        std::function<void(PedidoRelatorio &)> change;
        FiltrosCabecalho expected;
    };
    const QString todos = QStringLiteral("<Todos>");
    const QString todas = QStringLiteral("<Todas>");
    const Case cases[] = {
        { "nothing chosen: the list's first entry",
          [](PedidoRelatorio &) {},
          { 0, todos, 0, todos, {}, todos, 0, todas, QStringLiteral("0 - <Todas>") } },
        { "codes that exist, a chosen company",
          [](PedidoRelatorio &p) {
              p.fornecedor = 10;
              p.material = 1000;
              p.familia = 200;
              p.empresa = 2;
          },
          { 10,
            QStringLiteral("Fornecedor Dez"),
            1000,
            QStringLiteral("Parafuso"),
            {},
            todos,
            200,
            QStringLiteral("Família Duzentos"),
            QStringLiteral("2 - Empresa Dois") } },
        { "codes no row has: empty names",
          [](PedidoRelatorio &p) {
              p.fornecedor = 99;
              p.material = 4242;
              p.familia = 7;
              p.empresa = 0;
          },
          { 99, {}, 4242, {}, {}, todos, 7, {}, QStringLiteral("0 - <Todas>") } },
        // The buyer prints as typed; its name is looked up without the blanks around it.
        { "buyer with blanks",
          [](PedidoRelatorio &p) { p.comprador = QStringLiteral(" COMPRADOR  "); },
          { 0, todos, 0, todos, QStringLiteral(" COMPRADOR  "), QStringLiteral("Comprador Um"), 0,
            todas, QStringLiteral("0 - <Todas>") } },
        { "unknown buyer",
          [](PedidoRelatorio &p) { p.comprador = QStringLiteral("NINGUEM"); },
          { 0,
            todos,
            0,
            todos,
            QStringLiteral("NINGUEM"),
            {},
            0,
            todas,
            QStringLiteral("0 - <Todas>") } },
        { "blank buyer",
          [](PedidoRelatorio &p) { p.comprador = QStringLiteral("   "); },
          { 0, todos, 0, todos, QStringLiteral("   "), todos, 0, todas,
            QStringLiteral("0 - <Todas>") } },
    };
    // Each case starts from a fresh request, so no change carries over to the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PedidoRelatorio pedido = marco10();
        c.change(pedido);
        const FiltrosCabecalho got = servico.resolveFiltros(pedido);
        EXPECT_EQ(got.fornecedor, c.expected.fornecedor);
        EXPECT_EQ(got.nomeFornecedor, c.expected.nomeFornecedor);
        EXPECT_EQ(got.material, c.expected.material);
        EXPECT_EQ(got.nomeMaterial, c.expected.nomeMaterial);
        EXPECT_EQ(got.comprador, c.expected.comprador);
        EXPECT_EQ(got.nomeComprador, c.expected.nomeComprador);
        EXPECT_EQ(got.familia, c.expected.familia);
        EXPECT_EQ(got.nomeFamilia, c.expected.nomeFamilia);
        EXPECT_EQ(got.empresa, c.expected.empresa);
    }
}

TEST_F(RelatorioServicoDb, AnEmptyCompanyListBindsAllCompaniesWithNoText)
{
    // Before the list is read (a request built without showing anything).
    const PedidoRelatorio pedido = marco10();
    // With no list loaded the company text is empty, and the bound company code is still 0, which
    // means all companies.
    EXPECT_EQ(servico.resolveFiltros(pedido).empresa, QString());
    EXPECT_EQ(servico.parametros(pedido).codigoEmpresa, 0);
}

TEST_F(RelatorioServicoDb, BuildsTheReportOfTheChosenFormatWithItsFilterLines)
{
    // Two orders follow. Company 1's order has supplier 10 and material 1000; company 2's has
    // supplier 20, user OUTRO and material 1001. They read back below as "2026/1" and "2026/2".
    db.order({ .numero = 1, .empresa = 1, .fornecedor = 10 });
    db.item(2026, 1, { .material = 1000 });
    db.order({ .numero = 2, .empresa = 2, .fornecedor = 20, .usuario = QStringLiteral("OUTRO") });
    db.item(2026, 2, { .material = 1001 });
    servico.carregaEmpresas();

    // Analytic: one supplier, the buyer with blanks around it, a chosen company.
    PedidoRelatorio analitico = marco10();
    analitico.empresa = 1;
    analitico.fornecedor = 10;
    analitico.comprador = QStringLiteral(" COMPRADOR");
    // The analytic format returns ppReport3 and opens Q_RelatorioAnalitico. The typed " COMPRADOR"
    // is bound trimmed as "COMPRADOR", while the header keeps the typed text: " COMPRADOR -
    // Comprador Um".
    norva::reporting::Report &r3 = servico.monta(analitico);
    EXPECT_EQ(&r3, &servico.ppReport3());
    norva::db::Query &qa = servico.queries().Q_RelatorioAnalitico;
    ASSERT_TRUE(qa.isOpen());
    EXPECT_EQ(bound(qa, "USUARIO"), QStringLiteral("COMPRADOR"));
    EXPECT_EQ(bound(qa, "CODIGO_EMPRESA"), QStringLiteral("1"));
    EXPECT_EQ(bound(qa, "CODIGO_FORNECEDOR"), QStringLiteral("10"));
    // Joining the three flags checks them at once: "111" here with every situation ticked, and
    // "100" in the synthetic run with awaiting only.
    EXPECT_EQ(bound(qa, "AGUARDANDO") + bound(qa, "PARCIAL") + bound(qa, "INTEGRAL"),
              QStringLiteral("111"));
    {
        // This small data set lays out on one page; the document lives only for this block.
        norva::reporting::Document document(r3);
        EXPECT_EQ(document.pageCount(), 1);
    }
    EXPECT_EQ(header(r3, "ppLabel4"), QStringLiteral("10 - Fornecedor Dez"));
    EXPECT_EQ(header(r3, "ppLabel8"), QStringLiteral("0 - <Todos>"));
    EXPECT_EQ(header(r3, "ppLabel11"), QStringLiteral(" COMPRADOR - Comprador Um"));
    EXPECT_EQ(header(r3, "ppLabel16"), QStringLiteral("0 - <Todas>"));
    EXPECT_EQ(header(r3, "ppEmpresa2"), QStringLiteral("1 - Empresa Um"));

    // Synthetic: no company chosen (the list's first entry, every company), awaiting only, the
    // material of the order of company 2.
    PedidoRelatorio sintetico = marco10();
    sintetico.analitico = false;
    sintetico.todas = sintetico.parcial = sintetico.integral = false;
    sintetico.material = 1001;
    norva::reporting::Report &r2 = servico.monta(sintetico);
    EXPECT_EQ(&r2, &servico.ppReport2());
    norva::db::Query &qs = servico.queries().Q_RelatorioSintetico;
    ASSERT_TRUE(qs.isOpen());
    EXPECT_EQ(bound(qs, "USUARIO"), QStringLiteral("Todos"));
    EXPECT_EQ(bound(qs, "CODIGO_EMPRESA"), QStringLiteral("0"));
    EXPECT_EQ(bound(qs, "CODIGO_MATERIAL"), QStringLiteral("1001"));
    EXPECT_EQ(bound(qs, "AGUARDANDO") + bound(qs, "PARCIAL") + bound(qs, "INTEGRAL"),
              QStringLiteral("100"));
    {
        norva::reporting::Document document(r2);
        EXPECT_EQ(document.pageCount(), 1);
    }
    EXPECT_EQ(header(r2, "ppLabel6"), QStringLiteral("0 - <Todos>"));
    EXPECT_EQ(header(r2, "ppLabel10"), QStringLiteral("1001 - Porca"));
    EXPECT_EQ(header(r2, "ppLabel14"), QStringLiteral("0 - <Todos>"));
    EXPECT_EQ(header(r2, "ppEmpresa"), QStringLiteral("0 - <Todas>"));

    QStringList orders;
    // Reads the rows of the open synthetic query. Only order 2026/2 carries material 1001.
    for (; !qs.eof(); qs.next())
        orders.append(qs.value(QStringLiteral("NUMERO_ORDEM_COMPRA")).asText());
    EXPECT_EQ(orders, QStringList{ QStringLiteral("2026/2") });

    // Without the material filter the synthetic statement lists the orders of both companies.
    sintetico.material = 0;
    // The returned report is not needed here. The rows are then read again from the first, so this
    // call reopens qs, and with no buyer filter the order of user OUTRO is listed too.
    servico.monta(sintetico);
    orders.clear();
    for (; !qs.eof(); qs.next())
        orders.append(qs.value(QStringLiteral("NUMERO_ORDEM_COMPRA")).asText());
    EXPECT_EQ(orders, (QStringList{ QStringLiteral("2026/1"), QStringLiteral("2026/2") }));
}

TEST_F(RelatorioServicoDb, ARefusedRequestOpensNothing)
{
    // The invalid last date makes monta throw ErroValidacao, whose what() holds the refusal
    // message in UTF-8.
    PedidoRelatorio pedido = marco10();
    pedido.dataFinal = DataDigitada::invalida();
    try {
        servico.monta(pedido);
        ADD_FAILURE() << "the request was not refused";
    } catch (const ErroValidacao &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("A data final do período não é uma data válida!"));
    }
    // Each test builds a fresh service, so both queries staying closed shows the refusal came
    // before any statement was opened.
    EXPECT_FALSE(servico.queries().Q_RelatorioAnalitico.isOpen());
    EXPECT_FALSE(servico.queries().Q_RelatorioSintetico.isOpen());
}

} // namespace

// The review window, its printed list and the review sequence.
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include "controls/ToolBarButton.h"

#include "module/ModuleFormat.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_NORVA.h"
#include "platform/db/RowSetModel.h"
#include "platform/format/DateTimeFormat.h"
#include "platform/format/NumberFormat.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Output.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"

#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace norva::errors {

namespace {

QString databaseName()
{
    return QString::fromLatin1(norva::module::kDatabaseName);
}

// Each block runs in a query of its own on the module's database; the query is destroyed when the
// call returns, and a failure of execSQL goes on to the caller.
void runBlock(const QString &block)
{
    norva::db::Query query(databaseName());
    query.setLines({ block });
    query.execSQL();
}

// The rows of Q_Inconsistencia with the grid's headings in place of the column names.
class InconsistenciaModel : public norva::db::RowSetModel
{
public:
    // Keyed by the logical column index of the open query; sections without an entry keep the row
    // set's own heading.
    QHash<int, QString> headings;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && headings.contains(section))
            return headings.value(section);
        return RowSetModel::headerData(section, orientation, role);
    }

    // Dates show as date texts in the module's short date format ("dd/mm/yyyy").
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display role of date-time values is rewritten; every other value and role falls
        // through to the row set.
        if (role == Qt::DisplayRole && index.isValid()) {
            const norva::db::Value &value = rowSet().value(index.row(), index.column());
            if (value.type() == norva::db::ValueType::DateTime)
                return norva::format::formatDateTime(norva::module::shortDateFormat(),
                                                     value.asDateTime(),
                                                     norva::module::moduleFormatSettings());
        }
        return RowSetModel::data(index, role);
    }
};

} // namespace

// The block that fills the inconsistency table on the server; ProcessarInconsistenciaContabil runs
// it before the window is built.
QString blocoGravaInconsistencia()
{
    return QStringLiteral("BEGIN")
            + QStringLiteral("  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
            + QStringLiteral("END;");
}

// Clears through the package and then deletes every row of the table, so each review starts from
// an empty table.
QString blocoZeraInconsistencia()
{
    return QStringLiteral("BEGIN")
            + QStringLiteral("  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
            + QStringLiteral("  DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;")
            + QStringLiteral("END;");
}

// Order matters: the query text is set before reabrirInconsistencias opens it, and FormCreate
// fills the company and period texts that RelatorioBeforePrint copies into the report.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent), Q_Inconsistencia(databaseName()), Q_Relatorio(Q_Inconsistencia)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    // The separator sets the print button apart from what ToolBar1 already holds.
    ToolBar1->addSeparator();
    B_Imprime = new norva::controls::TToolBarButton(
            QStringLiteral("&Imprime"), norva::ui::Picture::Print, QSize(70, 26), ToolBar1);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setToolTip(QStringLiteral("Imprimir o relatório"));
    ToolBar1->addWidget(B_Imprime);
    norva::ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });

    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cxGrid1 = new QTableView(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setWordWrap(false);
    cxGrid1->setTextElideMode(Qt::ElideNone);
    layout->addWidget(cxGrid1, 1);
    cxGrid1Footer = new QLabel(clientArea());
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setFixedHeight(20);
    cxGrid1Footer->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(cxGrid1Footer);
    // The model is owned by m_model and not by the view.
    m_model = std::make_unique<InconsistenciaModel>();
    cxGrid1->setModel(m_model.get());

    Q_Inconsistencia.setLines({
            QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao"),
            QStringLiteral("  from NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO i"),
            QStringLiteral(" order by i.data, i.especie"),
    });
    montaRelatorio();
    runFormCreate();
    reabrirInconsistencias();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // m_model is freed before the QWidget base deletes the grid, its child; detaching here keeps
    // the view from holding a freed model meanwhile.
    cxGrid1->setModel(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = norva::module::NomeEmpresa(norva::module::EmpresaAtual());
    const QString format = norva::module::shortDateFormat();
    const auto settings = norva::module::moduleFormatSettings();
    // Both ends of the period come from the same DataHoraServidor reading rule, so the text reads
    // as the server's date, " a ", and the server's date again, in the module's short format.
    sPeriodoContabil =
            norva::format::formatDateTime(format, norva::module::DataHoraServidor(), settings)
            + QStringLiteral(" a ")
            + norva::format::formatDateTime(format, norva::module::DataHoraServidor(), settings);
}

void TF_ProcessarContabilizacaoInconsistencia::reabrirInconsistencias()
{
    // Closing first forces a new read even when the query is already open, so a second call shows
    // what the server holds now.
    Q_Inconsistencia.close();
    Q_Inconsistencia.open();
    auto *model = static_cast<InconsistenciaModel *>(m_model.get());
    // The headings are rebuilt on every open because the field indices come from the freshly
    // opened query.
    model->headings.clear();
    for (const GridColumn &c : kGridColumns)
        model->headings.insert(Q_Inconsistencia.fieldIndex(QString::fromLatin1(c.column)),
                               QString::fromUtf8(c.heading));
    m_model->setRowSet(Q_Inconsistencia.fetchAll());
    // m_rows is only set here; temInconsistencias reads it.
    m_rows = m_model->rowCount();
    QHeaderView *header = cxGrid1->horizontalHeader();
    const int columns = m_model->columnCount();
    // Every column is hidden first, then only the columns listed in kGridColumns are shown, in
    // their listed order; a listed column the query lacks (fieldIndex below 0) is skipped.
    for (int i = 0; i < columns; ++i)
        cxGrid1->setColumnHidden(i, true);
    int visual = 0;
    for (const GridColumn &c : kGridColumns) {
        const int logical = Q_Inconsistencia.fieldIndex(QString::fromLatin1(c.column));
        if (logical < 0)
            continue;
        cxGrid1->setColumnHidden(logical, false);
        // visualIndex is read again on each pass because earlier moves shift positions: listed
        // columns at logical 4, 1 and 6 end at visual 0, 1 and 2.
        header->moveSection(header->visualIndex(logical), visual++);
        // A width of 0 or less keeps the column's current width.
        if (c.width > 0)
            cxGrid1->setColumnWidth(logical, c.width);
    }
    cxGrid1Footer->setText(norva::format::formatInteger(QStringLiteral("Total:,0"), m_rows,
                                                        norva::module::moduleFormatSettings()));
}

// Reflects the last open of Q_Inconsistencia, not the table as it stands now.
bool TF_ProcessarContabilizacaoInconsistencia::temInconsistencias() const
{
    return m_rows > 0;
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    using norva::reporting::TextElement;
    // These names must match the ones montaRelatorio gives the two empty text boxes.
    Relatorio.find<TextElement>(QStringLiteral("pplbEmpresa"))->setText(sEmpresaContabil);
    Relatorio.find<TextElement>(QStringLiteral("pplbPeriodo"))->setText(sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled dialog prints nothing.
    if (!norva::ui::Dialogs::instance().printDialog(printer, true))
        return;
    norva::reporting::Document document(Relatorio);
    norva::reporting::PageRange range;
    // Only an explicit page range chosen in the dialog sets first and last; otherwise range keeps
    // its default values.
    if (printer.printRange() == QPrinter::PageRange) {
        range.first = printer.fromPage();
        range.last = printer.toPage();
    }
    norva::reporting::print(document, printer, range);
}

void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio()
{
    using namespace norva::reporting;
    // The page setup is filled before printableWidth() is read below, so the rules and the page
    // number box span the printable width of this paper.
    PageSetup page;
    page.paperWidth = 210.079;
    page.paperHeight = 296.863;
    page.marginTop = 6.35;
    page.marginLeft = 6.35;
    page.marginRight = 6.35;
    page.marginBottom = 19.05;
    Relatorio.setPageSetup(page);
    Relatorio.setDataSource(&Q_Relatorio);
    Relatorio.setFormatSettings(norva::module::moduleFormatSettings());
    Relatorio.setBeforePrint([this] { RelatorioBeforePrint(); });

    const double width = page.printableWidth();
    const FontSpec italic9 = FontSpec::italicised(9);
    const FontSpec regular8 = FontSpec::regular(8);

    Band &header = Relatorio.pageHeader();
    header.setHeight(38.1);
    // The title box ends at 196.85 (99.748 plus its width) and is right-aligned; with auto-size
    // off the box keeps that width, so the text ends at that edge.
    auto &title = header.add<TextElement>(Box{ 99.748, 2.0, 196.85 - 99.748, 6.0 },
                                          QStringLiteral("Relação Inconsistências Contabilização"),
                                          FontSpec::bolded(14), Align::Right);
    title.setAutoSize(false);
    header.add<RuleElement>(0.0, 10.0, width);
    header.add<TextElement>(Box{ 0.0, 13.0, 16.0, 4.0 }, QStringLiteral("Empresa:"), italic9);
    auto &empresa = header.add<TextElement>(Box{ 17.0, 13.0, 150.0, 4.0 }, QString(), italic9);
    // The company and period boxes start empty and are filled by name in RelatorioBeforePrint.
    empresa.setName(QStringLiteral("pplbEmpresa"));
    empresa.setAutoSize(false);
    header.add<TextElement>(Box{ 0.0, 19.0, 16.0, 4.0 }, QStringLiteral("Período:"), italic9);
    auto &periodo = header.add<TextElement>(Box{ 17.0, 19.0, 150.0, 4.0 }, QString(), italic9);
    periodo.setName(QStringLiteral("pplbPeriodo"));
    periodo.setAutoSize(false);
    header.add<RuleElement>(0.0, 30.0, width);
    // The heading positions line up with the detail fields below: Data at 13.229, Documento at
    // 86.519 and Descrição at 107.95 in both bands.
    const struct
    {
        const char *text;
        double left;
    } headings[] = { { "Empresa", 0.794 },  { "Data", 13.229 },      { "Chave", 40.217 },
                     { "Espécie", 49.477 }, { "Documento", 86.519 }, { "Descrição", 107.95 } };
    for (const auto &h : headings)
        header.add<TextElement>(Box{ h.left, 31.5, 20.0, 3.5 }, QString::fromUtf8(h.text),
                                regular8);
    header.add<RuleElement>(0.0, 36.0, width);

    Band &detail = Relatorio.detail();
    detail.setHeight(3.704);
    detail.add<FieldElement>(Box{ 0.529, 0.0, 11.113, 3.704 }, QStringLiteral("CODIGO_EMPRESA"),
                             QString(), regular8, Align::Right);
    detail.add<FieldElement>(Box{ 13.229, 0.0, 16.933, 3.704 }, QStringLiteral("DATA"), QString(),
                             regular8);
    detail.add<FieldElement>(Box{ 30.956, 0.0, 17.463, 3.704 }, QStringLiteral("CHAVE"), QString(),
                             regular8, Align::Right);
    detail.add<FieldElement>(Box{ 49.213, 0.0, 35.983, 3.704 }, QStringLiteral("ESPECIE"),
                             QString(), regular8);
    detail.add<FieldElement>(Box{ 86.519, 0.0, 20.638, 3.704 }, QStringLiteral("DOCUMENTO"),
                             QString(), regular8);
    // The printed description wraps the full DESCRICAO_ERRO, not the 250-character descricao that
    // the grid's query also selects.
    detail.add<WrappedFieldElement>(Box{ 107.95, 0.0, 85.461, 3.704 },
                                    QStringLiteral("DESCRICAO_ERRO"), regular8);

    const FontSpec regular9 = FontSpec::regular(9);
    Band &footer = Relatorio.pageFooter();
    footer.setHeight(5.027);
    footer.add<RuleElement>(0.0, 0.0, width);
    footer.add<TextElement>(Box{ 0.0, 1.0, 70.0, 4.0 },
                            QStringLiteral("Norva - Sistemas Corporativos - RB"), regular9);
    footer.add<TextElement>(Box{ 90.0, 1.0, 15.0, 4.0 }, QStringLiteral("Emissão:"), regular9);
    footer.add<PrintDateTimeElement>(Box{ 105.0, 1.0, 20.0, 4.0 }, QStringLiteral("dd/mm/yyyy"),
                                     regular9);
    footer.add<TextElement>(Box{ 170.0, 1.0, 12.0, 4.0 }, QStringLiteral("Pag.:"), regular9);
    // The box runs from 182 to the printable width and is right-aligned, so the page number ends
    // at the right margin.
    footer.add<PageNumberElement>(Box{ 182.0, 1.0, width - 182.0, 4.0 }, regular9, Align::Right);
}

void ProcessarInconsistenciaContabil()
{
    // The fill runs outside the try block: if it throws, no window is built and the clearing block
    // never runs.
    runBlock(blocoGravaInconsistencia());
    norva::ui::Application *application = norva::ui::Application::instance();
    TF_ProcessarContabilizacaoInconsistencia *janela = nullptr;
    std::exception_ptr failure;
    try {
        // With an application the window gets the main window as its parent and is adopted;
        // without one it has no parent.
        janela = new TF_ProcessarContabilizacaoInconsistencia(
                application ? application->mainWindow() : nullptr);
        if (application)
            application->adopt(janela);
        janela->reabrirInconsistencias();
        // With no rows the window is never shown, but it is still released and the table is still
        // cleared.
        if (janela->temInconsistencias())
            janela->exec();
    } catch (...) {
        // The failure is held so that the window's release and the clearing block still run before
        // it travels on.
        failure = std::current_exception();
    }
    // An adopted window goes back to the application; otherwise it is deleted once control returns
    // to the event loop.
    if (janela) {
        if (application)
            application->release(janela);
        else
            janela->deleteLater();
    }
    // The table is cleared whether or not the window failed, and the held failure is thrown again
    // only after the clear.
    runBlock(blocoZeraInconsistencia());
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace norva::errors

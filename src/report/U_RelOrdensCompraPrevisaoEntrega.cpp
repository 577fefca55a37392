// U_RelOrdensCompraPrevisaoEntrega: the controls of the report parameter form and their
// wiring, the showing (dates, company list, situations), the situation box rules, the lookups
// and name labels of the code fields, and the request: the controls read into a
// PedidoRelatorio, a refusal shown with its focus, and the report the service builds sent to
// the preview window, the printer or a batch caller.
#include "report/U_RelOrdensCompraPrevisaoEntrega.h"

#include "controls/CutText.h"
#include "controls/NumEdit.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "module/U_NORVA.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Output.h"
#include "platform/reporting/Report.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/WaitCursor.h"
#include "printing/U_Preview.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPrinter>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

namespace norva::report {

TF_RelOrdensCompraPrevisaoEntrega *F_RelOrdensCompraPrevisaoEntrega = nullptr;

using norva::controls::TNumEdit;

namespace {

// Ten digit positions with the two slashes fixed; the part after the semicolon makes each unfilled
// position show as an underscore.
const char *const DateMask = "99/99/9999;_";

// The code as its shortest exact decimal, never in exponent form: 12, 12.7,
// 100000000000000000000. A code that is no whole number then matches no row, as when the
// report binds it; a cast to an integer would turn 12.7 into 12, and is undefined beyond 64 bits.
QString exactNumber(double value)
{
    // NaN and the infinities have no decimal digits to write, so they become NULL instead of text
    // that is no number.
    if (!std::isfinite(value))
        return QStringLiteral("NULL"); // compares with nothing
    // 'f' keeps the fixed notation even where the shortest form would need an exponent, and
    // FloatingPointShortest gives the fewest digits that read back as the same double.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

// ---- TcxDateEdit

TcxDateEdit::TcxDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QLatin1String(DateMask));
    // The action sits at the right end inside the field; its trigger opens the same calendar as
    // F4.
    QAction *calendar =
            addAction(norva::ui::Pictures::icon(norva::ui::Picture::Calendar, QSize(14, 14)),
                      QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Calendário"));
    connect(calendar, &QAction::triggered, this, [this] { showCalendar(); });
}

void TcxDateEdit::keyPressEvent(QKeyEvent *event)
{
    // The key is taken before the base class sees it, so F4 or Alt+Down neither moves the cursor
    // nor types into the mask.
    if (event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TcxDateEdit::focusInEvent(QFocusEvent *event)
{
    // The base handler runs first; the flag set after it is consumed by the next mouse release, so
    // a later click into the already focused field only places the cursor.
    QLineEdit::focusInEvent(event);
    // The click's press has not reached the field yet: it would put the cursor where it
    // landed, and typing with the mask then overwrites from the middle of the date.
    m_selectAfterClick = event->reason() == Qt::MouseFocusReason;
}

void TcxDateEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The base release runs first so that a drag's selection already exists when hasSelectedText()
    // is asked; std::exchange clears the flag in every case, so only the release of the focusing
    // click selects.
    QLineEdit::mouseReleaseEvent(event);
    // A drag that selected part of the date keeps its selection.
    if (std::exchange(m_selectAfterClick, false) && !hasSelectedText())
        selectAll();
}

QDate TcxDateEdit::date() const
{
    // The format must match in full: "12/03/" or "31/02/2026" give a null QDate, as does an empty
    // field.
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

bool TcxDateEdit::isBlank() const
{
    // With the mask, text() leaves the blanks out: an untouched field reads "//".
    const QString typed = text();
    // A single digit makes the field not blank: "//" is blank, "1//" is not, though date() is null
    // for it, so callers can tell an empty field from a mistyped one.
    return !std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isDigit(); });
}

void TcxDateEdit::setDate(const QDate &date)
{
    // An empty text leaves only the mask's blanks, which isBlank() reads as an empty field.
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void TcxDateEdit::showCalendar()
{
    // The calendar is a child of the field but a top-level popup, so a click outside closes it
    // without choosing, and WA_DeleteOnClose frees it on every close.
    auto *popup = new QCalendarWidget(this);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setGridVisible(true);
    // Without a valid date the calendar keeps its own starting selection.
    if (date().isValid())
        popup->setSelectedDate(date());
    // A click on a day, or Enter on the day the arrow keys reached, chooses it.
    const auto choose = [this, popup](const QDate &chosen) {
        setDate(chosen);
        popup->close();
    };
    connect(popup, &QCalendarWidget::clicked, this, choose);
    connect(popup, &QCalendarWidget::activated, this, choose);
    // The popup is a top-level window, so the field's bottom-left corner is mapped to screen
    // coordinates to place it just below the field.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

// ---- TF_RelOrdensCompraPrevisaoEntrega

TF_RelOrdensCompraPrevisaoEntrega::TF_RelOrdensCompraPrevisaoEntrega(QWidget *parent)
    : TF_Print_Form(parent), m_servico(std::make_unique<RelatorioServico>())
{
    setObjectName(QStringLiteral("F_RelOrdensCompraPrevisaoEntrega"));
    setWindowTitle(QString::fromUtf8(kCaption));
    // The grid below is laid out for this fixed size of 467 by 300.
    setFixedSize(467, 300);

    // Every control is created with area as parent, so the widget tree deletes them with the form;
    // the pointers in the header never own them.
    QWidget *area = clientArea();
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    const auto caption = [area](const char *name, const QString &text) {
        auto *label = new QLabel(text, area);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    const auto nameLabel = [area](const char *name, const QString &text) {
        // A long name is cut at the label's width and shows whole as a tooltip.
        auto *label = new norva::controls::CutTextLabel(text, area);
        label->setObjectName(QLatin1String(name));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        QPalette navy = label->palette();
        navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
        label->setPalette(navy);
        // The fixed width is what makes the cutting happen: a name wider than 250 pixels is
        // shortened instead of widening the row.
        label->setFixedWidth(250);
        return label;
    };
    const auto codeField = [area](const char *name) {
        auto *field = new TNumEdit(area);
        field->setObjectName(QLatin1String(name));
        // Zero decimals and no thousands separator: the field holds whole codes, shown
        // right-aligned and starting empty.
        field->setDecimals(0);
        field->setShowSeparator(false);
        field->setAlignment(Qt::AlignRight);
        field->setText(QString());
        field->setFixedWidth(70);
        return field;
    };
    const auto lookupButton = [area](const char *name) {
        auto *button = new QToolButton(area);
        button->setObjectName(QLatin1String(name));
        button->setIconSize(QSize(16, 16));
        button->setIcon(norva::ui::Pictures::icon(norva::ui::Picture::Search, button->iconSize()));
        button->setAutoRaise(true);
        button->setFixedSize(22, 21);
        // NoFocus keeps the buttons out of the Tab chain and leaves the focus where it was when
        // clicked; from the keyboard, F3 in the row's field reaches them.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    // Column 0 holds the caption; column 1 gets a horizontal line whose trailing stretch packs the
    // widgets to the left at their fixed widths.
    const auto row = [grid](int at, QLabel *label, std::initializer_list<QWidget *> widgets) {
        grid->addWidget(label, at, 0);
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        for (QWidget *w : widgets)
            line->addWidget(w);
        line->addStretch(1);
        grid->addLayout(line, at, 1);
    };

    Label1 = caption("Label1", QStringLiteral("Empresa"));
    DBLookupComboBox1 = new QComboBox(area);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setFixedWidth(360);
    row(0, Label1, { DBLookupComboBox1 });

    Label2 = caption("Label2", QStringLiteral("Período"));
    cxDateEdit1 = new TcxDateEdit(area);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setFixedWidth(100);
    Label3 = caption("Label3", QStringLiteral(" a "));
    cxDateEdit2 = new TcxDateEdit(area);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxDateEdit2->setFixedWidth(100);
    row(1, Label2, { cxDateEdit1, Label3, cxDateEdit2 });

    Label7 = caption("Label7", QStringLiteral("F&ornecedor"));
    NumEdit1 = codeField("NumEdit1");
    // Alt+O moves the focus to the supplier code through the buddy; no other caption carries a
    // mnemonic.
    Label7->setBuddy(NumEdit1);
    b_fornecedor = lookupButton("b_fornecedor");
    Label6 = nameLabel("Label6", QStringLiteral("<Todos>"));
    row(2, Label7, { NumEdit1, b_fornecedor, Label6 });

    Label12 = caption("Label12", QStringLiteral("Família"));
    NumEdit3 = codeField("NumEdit3");
    SpeedButton2 = lookupButton("SpeedButton2");
    Label13 = nameLabel("Label13", QStringLiteral("<Todas>"));
    row(3, Label12, { NumEdit3, SpeedButton2, Label13 });

    Label8 = caption("Label8", QStringLiteral("Material"));
    NumEdit2 = codeField("NumEdit2");
    b_material = lookupButton("b_material");
    Label10 = nameLabel("Label10", QStringLiteral("<Todos>"));
    row(4, Label8, { NumEdit2, b_material, Label10 });

    Label9 = caption("Label9", QStringLiteral("Comprador"));
    Edit1 = new QLineEdit(area);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(100);
    SpeedButton1 = lookupButton("SpeedButton1");
    Label11 = nameLabel("Label11", QStringLiteral("<Todos>"));
    row(5, Label9, { Edit1, SpeedButton1, Label11 });

    Label4 = caption("Label4", QStringLiteral("Formato"));
    cxRB1Analitico = new QRadioButton(QStringLiteral("Analítico"), area);
    cxRB1Analitico->setObjectName(QStringLiteral("cxRB1Analitico"));
    // Analítico starts checked; both radio buttons share area as parent, so they exclude each
    // other and pedido() reads only this one.
    cxRB1Analitico->setChecked(true);
    cxRadioButton2 = new QRadioButton(QStringLiteral("Sintético"), area);
    cxRadioButton2->setObjectName(QStringLiteral("cxRadioButton2"));
    row(6, Label4, { cxRB1Analitico, cxRadioButton2 });

    Label5 = caption("Label5", QStringLiteral("Situação"));
    const auto box = [area](const char *name, const QString &text) {
        auto *check = new QCheckBox(text, area);
        check->setObjectName(QLatin1String(name));
        return check;
    };
    // Alt+R, Alt+P, Alt+N and Alt+T toggle the four boxes from the keyboard.
    cxCB1Aguardando = box("cxCB1Aguardando", QStringLiteral("Aguardando &Recebimento"));
    cxCB2Parcial = box("cxCB2Parcial", QStringLiteral("Recebimento &Parcial"));
    cxCB3Integral = box("cxCB3Integral", QStringLiteral("Recebimento I&ntegral"));
    cxCB4Todas = box("cxCB4Todas", QStringLiteral("&Todas"));
    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(12);
    boxes->addWidget(cxCB1Aguardando, 0, 0);
    boxes->addWidget(cxCB2Parcial, 0, 1);
    boxes->addWidget(cxCB3Integral, 1, 0);
    boxes->addWidget(cxCB4Todas, 1, 1);
    // The empty third column takes the spare width, keeping both columns of boxes packed at the
    // left.
    boxes->setColumnStretch(2, 1);
    // AlignTop lines the caption up with the first row of boxes instead of centring it on both.
    grid->addWidget(Label5, 7, 0, Qt::AlignTop);
    grid->addLayout(boxes, 7, 1);
    // The empty row 8 absorbs the spare height, so the rows stay at the top of the fixed-size
    // window.
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);

    const QList<QWidget *> tabOrder{
        DBLookupComboBox1, cxDateEdit1,   cxDateEdit2,    NumEdit1,       NumEdit3,
        NumEdit2,          Edit1,         cxRB1Analitico, cxRadioButton2, cxCB1Aguardando,
        cxCB2Parcial,      cxCB3Integral, cxCB4Todas
    };
    // Each pass chains one pair, so Tab walks the list in order; labels and lookup buttons are not
    // in it.
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // Letters become capitals, typed or put there by a lookup, the caret staying where it was.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        // setText below emits textChanged again; that nested call finds the text already in
        // capitals and stops here, which ends the recursion.
        if (upper == text)
            return;
        // setText would put the caret at the end; the saved position keeps it after the letter
        // just typed.
        const int at = Edit1->cursorPosition();
        Edit1->setText(upper);
        Edit1->setCursorPosition(at);
    });

    using norva::ui::connectGuarded;
    // Trace: checking Todas toggles the three singles, and each of those toggles reaches
    // MarcaSeTodosMarcados; at the third it counts 3 and sets Todas, which is already checked and
    // so emits nothing, ending the chain.
    connectGuarded(cxCB4Todas, &QCheckBox::toggled, this,
                   [this] { cxCheckBox4PropertiesEditValueChanged(); });
    for (QCheckBox *single : { cxCB1Aguardando, cxCB2Parcial, cxCB3Integral })
        connectGuarded(single, &QCheckBox::toggled, this,
                       [this] { cxCB1AguardandoPropertiesEditValueChanged(); });
    connectGuarded(b_fornecedor, &QToolButton::clicked, this, [this] { b_fornecedorClick(); });
    connectGuarded(b_material, &QToolButton::clicked, this, [this] { b_materialClick(); });
    connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // The exit handlers fill the name labels when the focus leaves a field; the lookups call the
    // same methods directly after writing a value.
    setExitHandler(NumEdit1, [this] { NumEdit1Exit(); });
    setExitHandler(NumEdit2, [this] { NumEdit2Exit(); });
    setExitHandler(NumEdit3, [this] { NumEdit3Exit(); });
    setExitHandler(Edit1, [this] { Edit1Exit(); });
    // A KeyDown handler returning true takes the key; false leaves it to the field.
    setKeyDownHandler(NumEdit1, [this](QKeyEvent *e) { return NumEdit1KeyDown(e); });
    setKeyDownHandler(NumEdit2, [this](QKeyEvent *e) { return NumEdit2KeyDown(e); });
    setKeyDownHandler(NumEdit3, [this](QKeyEvent *e) { return NumEdit3KeyDown(e); });
    setKeyDownHandler(Edit1, [this](QKeyEvent *e) { return Edit1KeyDown(e); });

    // The layout's bindings, in place before creation captures them: one handler for both.
    setOnClick(B_Visualiza, [this](QObject *sender) { B_VisualizaClick(sender); });
    // Both buttons run the same handler; the sender alone picks printing over preview.
    setOnClick(B_Imprime, [this](QObject *sender) { B_VisualizaClick(sender); });
    // Esc closes the window as B_Sair does, as in the module's other windows; Ctrl+L and
    // Ctrl+P stay without action.
    connectGuarded(Sair1, &QAction::triggered, this, [this] { B_Sair->click(); });
    // Set before runFormCreate, so code run from FormCreate already finds this form through the
    // module-wide reference.
    F_RelOrdensCompraPrevisaoEntrega = this;
    runFormCreate();
}

TF_RelOrdensCompraPrevisaoEntrega::~TF_RelOrdensCompraPrevisaoEntrega()
{
    // The check keeps a newer form's reference when an older form is destroyed after it.
    if (F_RelOrdensCompraPrevisaoEntrega == this)
        F_RelOrdensCompraPrevisaoEntrega = nullptr;
}

norva::reporting::Report &TF_RelOrdensCompraPrevisaoEntrega::ppReport2()
{
    // Both layouts come from the service, so their references stay valid only while the form and
    // its m_servico live.
    return m_servico->ppReport2();
}

norva::reporting::Report &TF_RelOrdensCompraPrevisaoEntrega::ppReport3()
{
    return m_servico->ppReport3();
}

QString TF_RelOrdensCompraPrevisaoEntrega::sqlFornecedor()
{
    // The lookup asks for column 2 of this list, codigo_fornecedor, as its result; the family and
    // material statements put the code first and are asked for column 1.
    return QStringLiteral(
            "SELECT /*PRG#7851*/ razao_social \"Nome\", codigo_fornecedor \"Código\","
            " nome_fantasia \"Nome Fantasia\", cgc \"CNPJ\" FROM NORVA_MAT.Fornecedor");
}

QString TF_RelOrdensCompraPrevisaoEntrega::sqlFamilia()
{
    return QStringLiteral("Select /*PRG# 7851*/ codigo_familia \"Código\", nome \"Família\""
                          " From Norva_Mat.familia");
}

QString TF_RelOrdensCompraPrevisaoEntrega::sqlMaterial(double familia)
{
    // The trailing space before the optional where clause is needed: family 12 gives "... From
    // Norva_Mat.Material where codigo_familia = 12", and family 0 leaves the statement listing
    // every material.
    QString sql =
            QStringLiteral("Select /*PRG# 7851*/ codigo_material \"Código\", nome \"Matérial\""
                           " From Norva_Mat.Material ");
    // The family code is a number read from a numeric field, written by the program as digits:
    // no text typed by the user reaches the statement.
    if (familia != 0)
        sql += QStringLiteral("where codigo_familia = ") + exactNumber(familia);
    return sql;
}

QString TF_RelOrdensCompraPrevisaoEntrega::sqlComprador()
{
    return QStringLiteral("Select /*PRG# 7851*/ nome \"Nome\", username \"Username\""
                          " From Norva_rh.funcionario where username is not null");
}

void TF_RelOrdensCompraPrevisaoEntrega::FormShow()
{
    // The base FormShow runs first; everything below then overwrites what the form showed before.
    TF_Print_Form::FormShow();
    // The dates, the company list (read afresh on every showing) and the host's company, as
    // the service starts a request; the code fields, the buyer and the format keep their state.
    const PedidoRelatorio inicial = m_servico->pedidoInicial();
    cxDateEdit1->setDate(inicial.dataInicial.date());
    cxDateEdit2->setDate(inicial.dataFinal.date());
    DBLookupComboBox1->clear();
    for (const EmpresaListada &empresa : m_servico->empresas())
        DBLookupComboBox1->addItem(empresa.razaoSocial, empresa.codigo);
    // findData gives -1 when the host's company is not in the fresh list, and -1 clears the
    // selection, as does a request with no company; pedido() then sets no empresa.
    DBLookupComboBox1->setCurrentIndex(
            inicial.empresa ? DBLookupComboBox1->findData(*inicial.empresa) : -1);

    // setChecked emits toggled only on a change: when Todas already has this state, the three
    // situation boxes keep what the user left in them.
    cxCB4Todas->setChecked(inicial.todas);
}

PedidoRelatorio TF_RelOrdensCompraPrevisaoEntrega::pedido() const
{
    PedidoRelatorio pedido;
    // Index -1, from an empty list or a cleared selection, leaves pedido.empresa unset rather than
    // 0.
    if (DBLookupComboBox1->currentIndex() >= 0)
        pedido.empresa = DBLookupComboBox1->currentData().toDouble();
    const auto data = [](const TcxDateEdit *field) {
        // A blank field becomes vazia(); a field with digits goes through de() even when date() is
        // null, so the service receives an empty date and a mistyped one as different values.
        if (field->isBlank())
            return DataDigitada::vazia();
        return DataDigitada::de(field->date());
    };
    pedido.dataInicial = data(cxDateEdit1);
    pedido.dataFinal = data(cxDateEdit2);
    pedido.fornecedor = NumEdit1->value();
    pedido.familia = NumEdit3->value();
    pedido.material = NumEdit2->value();
    // The text is already in capitals through the textChanged handler.
    pedido.comprador = Edit1->text();
    pedido.analitico = cxRB1Analitico->isChecked();
    pedido.aguardando = cxCB1Aguardando->isChecked();
    pedido.parcial = cxCB2Parcial->isChecked();
    pedido.integral = cxCB3Integral->isChecked();
    pedido.todas = cxCB4Todas->isChecked();
    return pedido;
}

QWidget *TF_RelOrdensCompraPrevisaoEntrega::campo(CampoPedido campo) const
{
    switch (campo) {
    case CampoPedido::DataInicial:
        return cxDateEdit1;
    case CampoPedido::DataFinal:
        return cxDateEdit2;
    case CampoPedido::Situacoes:
        // A refusal of the situations puts the focus on the first box.
        return cxCB1Aguardando;
    }
    // Reached for any value the three cases do not cover; the focus target is then null.
    return nullptr;
}

double TF_RelOrdensCompraPrevisaoEntrega::codigoEmpresa() const
{
    // The service picks the company from a request read afresh from the controls.
    return m_servico->empresaDoPedido(pedido()).codigo;
}

void TF_RelOrdensCompraPrevisaoEntrega::cxCheckBox4PropertiesEditValueChanged()
{
    // Trace for unchecking Todas: the three boxes are enabled and unchecked, each toggle counting
    // fewer than 3, then Aguardando is checked again so one situation stays selected.
    const bool todas = cxCB4Todas->isChecked();
    for (QCheckBox *single : { cxCB1Aguardando, cxCB2Parcial, cxCB3Integral }) {
        single->setEnabled(!todas);
        // With Todas checked the singles are checked and disabled, so none can be unchecked while
        // Todas holds.
        single->setChecked(todas);
    }
    if (!todas)
        cxCB1Aguardando->setChecked(true);
}

void TF_RelOrdensCompraPrevisaoEntrega::cxCB1AguardandoPropertiesEditValueChanged()
{
    MarcaSeTodosMarcados();
}

void TF_RelOrdensCompraPrevisaoEntrega::MarcaSeTodosMarcados()
{
    int marcados = 0;
    for (QCheckBox *single : { cxCB1Aguardando, cxCB2Parcial, cxCB3Integral })
        marcados += single->isChecked() ? 1 : 0;
    // Todas is only ever set here, never cleared: while Todas is checked the singles are disabled,
    // so no click can bring the count below 3.
    if (marcados == 3)
        cxCB4Todas->setChecked(true);
}

void TF_RelOrdensCompraPrevisaoEntrega::lookup(TNumEdit *field, const QString &sql, int resultField,
                                               int defaultField,
                                               void (TF_RelOrdensCompraPrevisaoEntrega::*exit)())
{
    // The focus moves to the field first, as if the user had entered it.
    setActiveControl(field);
    // Without the shared lookup dialog the click fails with logic_error instead of going through a
    // null pointer.
    if (!norva::lookup::F_PesquisaGlobal2)
        throw std::logic_error("the lookup dialog F_PesquisaGlobal2 does not exist");
    const norva::db::Value chosen = norva::lookup::F_PesquisaGlobal2->Open(
            sql, resultField, defaultField, 1, norva::lookup::pgWordSearch);
    // A null result leaves the field and its label as they were.
    if (chosen.isNull())
        return;
    // The value is written by code while the focus stays in the field, so no exit runs by itself;
    // the exit method is called here to refresh the row's name label.
    field->setValue(chosen.asFloat());
    (this->*exit)();
}

void TF_RelOrdensCompraPrevisaoEntrega::b_fornecedorClick()
{
    lookup(NumEdit1, sqlFornecedor(), 2, 1, &TF_RelOrdensCompraPrevisaoEntrega::NumEdit1Exit);
}

void TF_RelOrdensCompraPrevisaoEntrega::SpeedButton2Click()
{
    lookup(NumEdit3, sqlFamilia(), 1, 2, &TF_RelOrdensCompraPrevisaoEntrega::NumEdit3Exit);
}

void TF_RelOrdensCompraPrevisaoEntrega::b_materialClick()
{
    // The family code is read at the click, so a family typed since the form opened already
    // filters the list; family 0 lists all materials.
    lookup(NumEdit2, sqlMaterial(NumEdit3->value()), 1, 2,
           &TF_RelOrdensCompraPrevisaoEntrega::NumEdit2Exit);
}

void TF_RelOrdensCompraPrevisaoEntrega::SpeedButton1Click()
{
    // The buyer is text, not a number, so this does not go through lookup(); setText also passes
    // the textChanged handler that puts it in capitals.
    setActiveControl(Edit1);
    if (!norva::lookup::F_PesquisaGlobal2)
        throw std::logic_error("the lookup dialog F_PesquisaGlobal2 does not exist");
    const norva::db::Value chosen = norva::lookup::F_PesquisaGlobal2->Open(
            sqlComprador(), 2, 1, 1, norva::lookup::pgWordSearch);
    if (chosen.isNull())
        return;
    Edit1->setText(chosen.asText());
    Edit1Exit();
}

void TF_RelOrdensCompraPrevisaoEntrega::NumEdit1Exit()
{
    // Runs on every exit, also when the code did not change, so the label always follows the
    // field.
    Label6->setText(RelatorioServico::nomeFornecedor(NumEdit1->value()));
}

void TF_RelOrdensCompraPrevisaoEntrega::NumEdit2Exit()
{
    Label10->setText(RelatorioServico::nomeMaterial(NumEdit2->value()));
}

void TF_RelOrdensCompraPrevisaoEntrega::NumEdit3Exit()
{
    Label13->setText(RelatorioServico::nomeFamilia(NumEdit3->value()));
}

void TF_RelOrdensCompraPrevisaoEntrega::Edit1Exit()
{
    Label11->setText(RelatorioServico::nomeComprador(Edit1->text()));
}

namespace {

bool isF3(const QKeyEvent *event)
{
    return event->key() == Qt::Key_F3;
}

} // namespace

bool TF_RelOrdensCompraPrevisaoEntrega::NumEdit1KeyDown(QKeyEvent *event)
{
    if (!isF3(event))
        return false;
    // click() emits clicked, so F3 takes the same guarded connection as a mouse click.
    b_fornecedor->click();
    return true;
}

bool TF_RelOrdensCompraPrevisaoEntrega::NumEdit2KeyDown(QKeyEvent *event)
{
    if (!isF3(event))
        return false;
    b_material->click();
    return true;
}

bool TF_RelOrdensCompraPrevisaoEntrega::NumEdit3KeyDown(QKeyEvent *event)
{
    if (!isF3(event))
        return false;
    SpeedButton2->click();
    return true;
}

bool TF_RelOrdensCompraPrevisaoEntrega::Edit1KeyDown(QKeyEvent *event)
{
    if (!isF3(event))
        return false;
    SpeedButton1->click();
    return true;
}

void TF_RelOrdensCompraPrevisaoEntrega::recusa(const QString &mensagem, QWidget *field)
{
    // In batch use nothing is shown and the focus does not move; the caller gets the message in
    // ErroValidacao.
    if (m_saida)
        throw ErroValidacao(mensagem.toStdString());
    norva::ui::Dialogs::instance().error(QStringLiteral("Erro"), mensagem);
    setActiveControl(field);
    // Abort ends B_VisualizaClick before the report is built; every path throws, as [[noreturn]]
    // requires.
    throw norva::ui::Abort();
}

void TF_RelOrdensCompraPrevisaoEntrega::B_VisualizaClick(QObject *sender)
{
    // The base handler runs first, before the request is read from the controls.
    TF_Print_Form::B_VisualizaClick(sender);

    const PedidoRelatorio pedido = this->pedido();
    // A refusal never returns, so monta only receives a request that valida accepted.
    if (const std::optional<RecusaPedido> recusada = RelatorioServico::valida(pedido))
        recusa(recusada->mensagem, campo(recusada->campo));
    norva::reporting::Report *report = &m_servico->monta(pedido);

    // m_saida is set only inside Executa, so batch use takes precedence over the sender.
    if (m_saida) {
        m_saida(*report);
    } else if (sender == B_Imprime) {
        imprime(*report);
    } else {
        // Released when Execute returns, also when showing failed.
        norva::printing::TF_Preview preview(this);
        // Without m_formatos the preview offers only its own formats; with it, the list is built
        // for this very request.
        if (m_formatos)
            for (norva::printing::TF_Preview::SaveFormat &formato : m_formatos(pedido))
                preview.addSaveFormat(std::move(formato));
        preview.Execute(*report);
    }
}

void TF_RelOrdensCompraPrevisaoEntrega::imprime(norva::reporting::Report &report)
{
    // As the report engine's own print: the print dialog (page range enabled), then a new
    // generation of the report to the chosen printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Report"));
    // One-sided, as from the preview.
    printer.setDuplex(QPrinter::DuplexNone);
    // A cancelled dialog prints nothing.
    if (!norva::ui::Dialogs::instance().printDialog(printer, true))
        return;
    norva::reporting::PageRange range;
    // A range is set only when the user chose pages with a first page above 0; otherwise the
    // default range stays. Example: pages 5 to 2 give 5 to 5, as std::max lifts the last page to
    // the first.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        range.first = printer.fromPage();
        range.last = std::max(printer.toPage(), printer.fromPage());
    }
    // The wait cursor lasts through generation and printing and is restored when the scope ends,
    // also on a throw.
    norva::ui::WaitCursor wait;
    norva::reporting::Document document(report);
    norva::reporting::print(document, printer, range);
}

void TF_RelOrdensCompraPrevisaoEntrega::Executa(
        const std::function<void(norva::reporting::Report &)> &output)
{
    // An empty function is refused before m_saida changes, so no request runs.
    if (!output)
        throw std::invalid_argument("TF_RelOrdensCompraPrevisaoEntrega::Executa: no output");
    m_saida = output;
    // The guard clears m_saida when the scope ends, also when the request throws ErroValidacao or
    // a database failure, so later clicks in the window preview and print again.
    struct Reset
    {
        std::function<void(norva::reporting::Report &)> &saida;
        ~Reset() { saida = nullptr; }
    } reset{ m_saida };
    B_VisualizaClick(B_Visualiza);
}

} // namespace norva::report

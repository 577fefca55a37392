// U_RelOrdensCompraPrevisaoEntrega: the report parameter form F_RelOrdensCompraPrevisaoEntrega
// of the purchase-order delivery forecast report. The user chooses the company, the delivery
// period, the receipt situations, the format and optionally a supplier, family, material and
// buyer; B_Visualiza shows the chosen layout in a preview window, B_Imprime prints it.
//
// The form maps its controls to a PedidoRelatorio; the report service it owns (RelatorioServico,
// with the report's statements and both layouts) checks it, resolves the names the page headers
// print, binds and builds the report. The form shows the refusal the service returns and moves
// the focus to its field. Every control carries its component name as objectName(), so that
// tests find them.
//
// Executa() runs a request exactly as a click on B_Visualiza does (the same checks, binding and
// layout choice) and hands the laid-out report to a caller's function instead of showing it; a
// check that fails then throws ErroValidacao with the message instead of showing a message box.
// The batch export does not need the form: it calls the service directly.
#pragma once

#include "printing/C_Print_Form.h"
#include "printing/U_Preview.h"
#include "report/RelatorioServico.h"

#include <QDate>
#include <QLineEdit>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QRadioButton;
class QToolButton;

namespace norva::controls {
class TNumEdit;
}

namespace norva::reporting {
class Report;
}

namespace norva::report {

// A date field: masked typing "dd/mm/aaaa" (only digits go in, the slashes stay), no time
// part, and a button that opens a calendar. Unlike a spin box it can be empty.
class TcxDateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TcxDateEdit(QWidget *parent = nullptr);

    // The date typed; a null QDate when the field is empty, incomplete or holds no real date
    // (31/02/2026).
    QDate date() const;
    // True when no digit has been typed.
    bool isBlank() const;
    // Shows date as dd/mm/yyyy; a null date empties the field.
    void setDate(const QDate &date);

    // Opens the calendar under the field (also F4 or Alt+Down in the field); a click on a day,
    // or Enter on a day, puts it in the field and closes the calendar. The calendar starts on
    // the field's date when it holds one.
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Entering the field by a click selects its date, as entering by Tab does, so that typing
    // replaces it; a click into the field that already has the focus places the cursor.
    void focusInEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_selectAfterClick = false;
};

class TF_RelOrdensCompraPrevisaoEntrega : public norva::printing::TF_Print_Form
{
    Q_OBJECT

public:
    static constexpr const char *kCaption = "Relatório de Ordens de Compra por Previsão de Entrega";

    // Builds the window, names it "F_RelOrdensCompraPrevisaoEntrega", makes it the one the
    // module-wide reference names, binds B_VisualizaClick to both run buttons and runs
    // FormCreate. Nothing is read from the database until the form is shown.
    explicit TF_RelOrdensCompraPrevisaoEntrega(QWidget *parent = nullptr);
    // Clears the module-wide reference when it names this form.
    ~TF_RelOrdensCompraPrevisaoEntrega() override;

    // Controls, top to bottom; tab order as listed from DBLookupComboBox1 to cxCB4Todas.
    QLabel *Label1 = nullptr; // "Empresa"
    QComboBox *DBLookupComboBox1 = nullptr; // "Razão Social" shown, "Empresa" as item data
    QLabel *Label2 = nullptr; // "Período"
    TcxDateEdit *cxDateEdit1 = nullptr;
    QLabel *Label3 = nullptr; // " a "
    TcxDateEdit *cxDateEdit2 = nullptr;
    QLabel *Label7 = nullptr; // "F&ornecedor"
    norva::controls::TNumEdit *NumEdit1 = nullptr;
    QToolButton *b_fornecedor = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label12 = nullptr; // "Família"
    norva::controls::TNumEdit *NumEdit3 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label8 = nullptr; // "Material"
    norva::controls::TNumEdit *NumEdit2 = nullptr;
    QToolButton *b_material = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label9 = nullptr; // "Comprador"
    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label4 = nullptr; // "Formato"
    QRadioButton *cxRB1Analitico = nullptr;
    QRadioButton *cxRadioButton2 = nullptr;
    QLabel *Label5 = nullptr; // "Situação"
    QCheckBox *cxCB1Aguardando = nullptr;
    QCheckBox *cxCB2Parcial = nullptr;
    QCheckBox *cxCB3Integral = nullptr;
    QCheckBox *cxCB4Todas = nullptr;

    // The statements (Q_Empresa, Q_RelatorioSintetico, Q_RelatorioAnalitico, Q_TotalGeral,
    // Q_TotalPrevisao) and the two layouts, owned by the form's report service.
    RelatorioServico &servico() { return *m_servico; }
    RelatorioQueries &queries() { return m_servico->queries(); }
    norva::reporting::Report &ppReport2();
    norva::reporting::Report &ppReport3();

    // The lookup statements of the four lookup buttons. The material statement offers only the
    // materials of the family in NumEdit3 when that is not 0.
    static QString sqlFornecedor();
    static QString sqlFamilia();
    static QString sqlMaterial(double familia);
    static QString sqlComprador();

    // Event handlers. The window runs each through the dispatch; called directly they run
    // outside it and their failures reach the caller.
    void FormShow() override;
    void cxCheckBox4PropertiesEditValueChanged();
    void cxCB1AguardandoPropertiesEditValueChanged();
    void MarcaSeTodosMarcados();
    void b_fornecedorClick();
    void b_materialClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void NumEdit1Exit();
    void NumEdit2Exit();
    void NumEdit3Exit();
    void Edit1Exit();
    // F3 clicks the row's lookup button, whatever modifiers are held; true when the key was
    // taken. Other keys are left to the field.
    bool NumEdit1KeyDown(QKeyEvent *event);
    bool NumEdit2KeyDown(QKeyEvent *event);
    bool NumEdit3KeyDown(QKeyEvent *event);
    bool Edit1KeyDown(QKeyEvent *event);
    // The request, for both run buttons: sender B_Imprime prints, anything else previews.
    void B_VisualizaClick(QObject *sender) override;

    // Batch use: runs B_VisualizaClick as for B_Visualiza, with the layout handed to output
    // instead of a preview window. Checks that fail throw ErroValidacao (no message box);
    // database and generation failures propagate. FormShow must have run (shown, or called
    // directly) so that the company list is filled.
    void Executa(const std::function<void(norva::reporting::Report &)> &output);

    // The kinds of file besides PDF that the preview's "Salvar como..." offers for a request
    // (the report's data as a spreadsheet); set by whoever can write them (the module library).
    using FormatosDeArquivo = std::function<std::vector<norva::printing::TF_Preview::SaveFormat>(
            const PedidoRelatorio &)>;
    void setFormatosDeArquivo(FormatosDeArquivo formatos) { m_formatos = std::move(formatos); }

    // The request as the controls hold it: the company list's selected entry (none when no
    // entry is selected), the date fields as typed, the codes, the buyer field's text, the
    // format and the four situation boxes.
    PedidoRelatorio pedido() const;

    // The company code of the company list's current entry: the selected entry, or the list's
    // first row when none is selected (what the list's data source points at after opening);
    // 0 when the list is empty.
    double codigoEmpresa() const;

private:
    void lookup(norva::controls::TNumEdit *field, const QString &sql, int resultField,
                int defaultField, void (TF_RelOrdensCompraPrevisaoEntrega::*exit)());
    // The control of a request's field, where a refusal puts the focus.
    QWidget *campo(CampoPedido campo) const;
    // A check failed: a message box (or ErroValidacao in batch use), the focus to field, and
    // the request ends with a silent abort.
    [[noreturn]] void recusa(const QString &mensagem, QWidget *field);
    void imprime(norva::reporting::Report &report);

    std::unique_ptr<RelatorioServico> m_servico;
    std::function<void(norva::reporting::Report &)> m_saida; // set during Executa only
    FormatosDeArquivo m_formatos;
};

// The module-wide reference: the last report form created; cleared by that form's destructor.
extern TF_RelOrdensCompraPrevisaoEntrega *F_RelOrdensCompraPrevisaoEntrega;

} // namespace norva::report

// The report entry point and the batch export.
#include "module/ReportEntryPoints.h"

#include "module/ModuleError.h"
#include "module/ModuleLibrary.h"
#include "module/U_NORVA.h"
#include "controls/NumEdit.h"
#include "platform/reporting/Output.h"
#include "platform/ui/Dialogs.h"
#include "report/U_RelOrdensCompraPrevisaoEntrega.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <exception>
#include <memory>

namespace norva::module {

using norva::report::TF_RelOrdensCompraPrevisaoEntrega;

namespace {

// 0.125 day.
constexpr qint64 kToleranciaRelogioSegundos = 3 * 60 * 60;

// The computer's date and time as the access layer holds the server's: naive, to the second.
QDateTime horaLocal()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime time = now.time();
    return QDateTime(now.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

// Deletes the form unless it was handed over (release() before the pointer goes).
using FormPtr = std::unique_ptr<TF_RelOrdensCompraPrevisaoEntrega>;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Puts a date text into a date field as a user would type it; an empty text empties the field.
void digitaData(report::TcxDateEdit *field, const char *typed, const char *which)
{
    if (!typed)
        return; // the field keeps what showing the form put in it
    const QString value = text(typed).trimmed();
    if (value.isEmpty()) {
        field->setDate(QDate());
        return;
    }
    const QDate date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw std::runtime_error(QStringLiteral("Data %1 inválida: %2 (use dd/mm/aaaa).")
                                         .arg(QString::fromLatin1(which), value)
                                         .toStdString());
    field->setDate(date);
}

// Fills the report form with the request as a user would, exit processing of each field
// included, so that the name labels the page header prints are those of the window.
void preencheFormulario(TF_RelOrdensCompraPrevisaoEntrega &form, const RelatorioPdfPedido &request)
{
    if (request.empresa >= 0) {
        const int index = form.DBLookupComboBox1->findData(request.empresa);
        if (index < 0)
            throw std::runtime_error(
                    QStringLiteral("A empresa %1 não está entre as empresas que o usuário pode ver.")
                            .arg(request.empresa, 0, 'f', 0)
                            .toStdString());
        form.DBLookupComboBox1->setCurrentIndex(index);
    }
    digitaData(form.cxDateEdit1, request.dataInicial, "inicial");
    digitaData(form.cxDateEdit2, request.dataFinal, "final");

    form.NumEdit1->setValue(request.fornecedor);
    form.NumEdit1Exit();
    form.NumEdit3->setValue(request.familia);
    form.NumEdit3Exit();
    form.NumEdit2->setValue(request.material);
    form.NumEdit2Exit();
    // The field itself turns the letters to capitals, as for typing.
    form.Edit1->setText(request.comprador ? text(request.comprador) : QString());
    form.Edit1Exit();

    (request.analitico ? form.cxRB1Analitico : form.cxRadioButton2)->setChecked(true);

    // Through the boxes' own rules: "Todas" when all three are wanted, otherwise "Todas"
    // unticked (which ticks "Aguardando") and then each box as asked.
    const bool todas = request.aguardando && request.parcial && request.integral;
    form.cxCB4Todas->setChecked(todas);
    if (!todas) {
        form.cxCB1Aguardando->setChecked(request.aguardando != 0);
        form.cxCB2Parcial->setChecked(request.parcial != 0);
        form.cxCB3Integral->setChecked(request.integral != 0);
    }
}

void copiaMensagem(const QString &text, char *message, std::uint32_t messageSize)
{
    if (!message || messageSize == 0)
        return;
    QByteArray utf8 = text.toUtf8();
    // Cut to fit, never inside a character.
    if (utf8.size() >= static_cast<qsizetype>(messageSize)) {
        qsizetype end = messageSize - 1;
        while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        utf8.truncate(end);
    }
    std::snprintf(message, messageSize, "%s", utf8.constData());
}

} // namespace

bool relogiosConferem(const QDateTime &servidor, const QDateTime &local)
{
    const qint64 diferenca = local.secsTo(servidor);
    return diferenca <= kToleranciaRelogioSegundos && diferenca >= -kToleranciaRelogioSegundos;
}

void executaRelatorio(ModuleLibrary &library, bool modal)
{
    if (!DataModule_Library)
        throw ModuleError(QStringLiteral("O relatório foi pedido depois de LibExit."));
    // A new form each call; until it is handed to the application object (non-modal) it is
    // freed on every path out of here.
    FormPtr form = std::make_unique<TF_RelOrdensCompraPrevisaoEntrega>();
    // Both clocks in both modes, so that a failing server query fails the call either way.
    const QDateTime servidor = DataHoraServidor();
    const QDateTime local = horaLocal();
    if (!modal) {
        // Closing the window hides it; the application object destroys it at unload.
        library.application().adopt(form.get());
        form.release()->show();
        return;
    }
    if (!relogiosConferem(servidor, local)) {
        norva::ui::Dialogs::instance().warning(
                QStringLiteral("Aviso"),
                QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    form->exec();
}

int exportaPdf(const RelatorioPdfPedido *request, const char *pdfPath,
               std::int32_t *pages, char *message, std::uint32_t messageSize) noexcept
{
    try {
        if (!request || request->size < sizeof(RelatorioPdfPedido))
            throw std::runtime_error("Pedido de relatório ausente ou de versão desconhecida.");
        if (!pdfPath || !*pdfPath)
            throw std::runtime_error("Informe o arquivo PDF.");
        if (!DataModule_Library)
            throw ModuleError(QStringLiteral("O relatório foi pedido depois de LibExit."));
        FormPtr form = std::make_unique<TF_RelOrdensCompraPrevisaoEntrega>();
        // What showing the form does: the server's date in both fields, the company list read
        // and the host's company chosen, every situation ticked.
        form->FormShow();
        preencheFormulario(*form, *request);
        int written = 0;
        const QString path = QString::fromUtf8(pdfPath);
        // The pages go to the file as they are made, and none is kept.
        form->Executa([&](norva::reporting::Report &report) { written = norva::reporting::writePdf(report, path); });
        if (pages)
            *pages = written;
        copiaMensagem(QString(), message, messageSize);
        return 0;
    } catch (const std::exception &failure) {
        copiaMensagem(QString::fromUtf8(failure.what()), message, messageSize);
    } catch (...) {
        copiaMensagem(QStringLiteral("Falha desconhecida ao gerar o relatório."), message, messageSize);
    }
    return 1;
}

} // namespace norva::module

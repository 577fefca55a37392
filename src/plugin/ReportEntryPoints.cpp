// The report entry point and the batch exports.
#include "plugin/ReportEntryPoints.h"

#include "controls/NumEdit.h"
#include "module/ModuleError.h"
#include "module/U_NORVA.h"
#include "platform/reporting/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Progress.h"
#include "plugin/ModuleLibrary.h"
#include "report/RelatorioServico.h"
#include "report/U_RelOrdensCompraPrevisaoEntrega.h"
#include "report/export/RelatorioExportacao.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>

namespace norva::module {

using norva::report::DataDigitada;
using norva::report::PedidoRelatorio;
using norva::report::RelatorioServico;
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

// What the preview's "Salvar como..." offers besides PDF: the request's data as a workbook or
// a CSV file, each read through a report service of its own (the preview's pages walk the
// window's statement).
std::vector<norva::printing::TF_Preview::SaveFormat> arquivosDeDados(const PedidoRelatorio &pedido)
{
    return {
        { QStringLiteral("Excel (*.xlsx)"), QStringLiteral("xlsx"),
          [pedido](const QString &path) {
              RelatorioServico servico;
              norva::ui::Progress progress(QStringLiteral("Gravando a planilha..."), 0,
                                           QApplication::activeModalWidget());
              norva::report::exportaXlsx(servico, pedido, path,
                                         [&](int linhas) { progress.step(linhas); });
          } },
        { QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"),
          [pedido](const QString &path) {
              RelatorioServico servico;
              norva::ui::Progress progress(QStringLiteral("Gravando o arquivo CSV..."), 0,
                                           QApplication::activeModalWidget());
              norva::report::exportaCsv(servico, pedido, path,
                                        [&](int linhas) { progress.step(linhas); });
          } },
    };
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A date of the request as a user would type it into the date field: null keeps the date the
// request starts with, an empty text empties the field, anything but a date dd/mm/yyyy fails.
DataDigitada digitaData(const DataDigitada &inicial, const char *typed, const char *which)
{
    if (!typed)
        return inicial;
    const QString value = text(typed).trimmed();
    if (value.isEmpty())
        return DataDigitada::vazia();
    const QDate date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw std::runtime_error(QStringLiteral("Data %1 inválida: %2 (use dd/mm/aaaa).")
                                         .arg(QString::fromLatin1(which), value)
                                         .toStdString());
    return DataDigitada::de(date);
}

// The request of the caller over what the report window starts with (the server's date in
// both fields, the host's company, every situation): a company outside the list the user may
// see fails, each code as its field (no decimals) holds it, the buyer in capitals as the buyer
// field turns it, and "Todas" exactly when all three situations are asked for.
PedidoRelatorio pedidoDe(RelatorioServico &servico, const RelatorioPdfPedido &request)
{
    PedidoRelatorio pedido = servico.pedidoInicial();
    if (request.empresa >= 0) {
        if (!servico.empresaListada(request.empresa))
            throw std::runtime_error(
                    QStringLiteral(
                            "A empresa %1 não está entre as empresas que o usuário pode ver.")
                            .arg(request.empresa, 0, 'f', 0)
                            .toStdString());
        pedido.empresa = request.empresa;
    }
    pedido.dataInicial = digitaData(pedido.dataInicial, request.dataInicial, "inicial");
    pedido.dataFinal = digitaData(pedido.dataFinal, request.dataFinal, "final");
    using norva::controls::TNumEdit;
    pedido.fornecedor = TNumEdit::valueAfterSetValue(request.fornecedor, 0);
    pedido.familia = TNumEdit::valueAfterSetValue(request.familia, 0);
    pedido.material = TNumEdit::valueAfterSetValue(request.material, 0);
    pedido.comprador = request.comprador ? text(request.comprador).toUpper() : QString();
    pedido.analitico = request.analitico != 0;
    pedido.aguardando = request.aguardando != 0;
    pedido.parcial = request.parcial != 0;
    pedido.integral = request.integral != 0;
    pedido.todas = pedido.aguardando && pedido.parcial && pedido.integral;
    return pedido;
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
    form->setFormatosDeArquivo(&arquivosDeDados);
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

int exportaPdf(const RelatorioPdfPedido *request, const char *pdfPath, std::int32_t *pages,
               char *message, std::uint32_t messageSize) noexcept
{
    return exportaArquivo(request, TipoArquivoPdf, pdfPath, pages, message, messageSize);
}

int exportaArquivo(const RelatorioPdfPedido *request, std::int32_t kind, const char *path,
                   std::int32_t *count, char *message, std::uint32_t messageSize) noexcept
{
    try {
        if (!request || request->size < sizeof(RelatorioPdfPedido))
            throw std::runtime_error("Pedido de relatório ausente ou de versão desconhecida.");
        const char *nome = kind == TipoArquivoPdf ? "PDF"
                : kind == TipoArquivoXlsx         ? "XLSX"
                : kind == TipoArquivoCsv          ? "CSV"
                                                  : nullptr;
        if (!nome)
            throw std::runtime_error(
                    QStringLiteral("Tipo de arquivo desconhecido: %1 (0 PDF, 1 XLSX, 2 CSV).")
                            .arg(kind)
                            .toStdString());
        if (!path || !*path)
            throw std::runtime_error(
                    QStringLiteral("Informe o arquivo %1.").arg(QLatin1String(nome)).toStdString());
        if (!DataModule_Library)
            throw ModuleError(QStringLiteral("O relatório foi pedido depois de LibExit."));
        // No window: the report service alone, whose refusals throw ErroValidacao. The pages
        // and rows go to the file as they are made, and none is kept.
        RelatorioServico servico;
        const PedidoRelatorio pedido = pedidoDe(servico, *request);
        const QString file = QString::fromUtf8(path);
        int written = 0;
        switch (kind) {
        case TipoArquivoXlsx:
            written = norva::report::exportaXlsx(servico, pedido, file);
            break;
        case TipoArquivoCsv:
            written = norva::report::exportaCsv(servico, pedido, file);
            break;
        default:
            written = norva::reporting::writePdf(servico.monta(pedido), file);
            break;
        }
        if (count)
            *count = written;
        copiaMensagem(QString(), message, messageSize);
        return 0;
    } catch (const std::exception &failure) {
        copiaMensagem(QString::fromUtf8(failure.what()), message, messageSize);
    } catch (...) {
        copiaMensagem(QStringLiteral("Falha desconhecida ao gerar o relatório."), message,
                      messageSize);
    }
    return 1;
}

} // namespace norva::module

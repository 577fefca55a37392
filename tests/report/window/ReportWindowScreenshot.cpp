// report_window_screenshot: makes a demo ERP database in a temporary folder, loads the module
// on it (the module connects by itself from the demo's settings file), shows the report window
// with a supplier and a buyer filled in, and saves its picture (QWidget::grab) as janela.png
// into the folder given as the only argument. A program for the user guide, not a test:
//
//     QT_QPA_PLATFORM=offscreen build/<dir>/bin/report_window_screenshot docs/report
#include "erpdb/demo/DemoDatabase.h"
#include "erpdb/engine/EmbeddedDriver.h"
#include "module/U_Datamodule_Library.h"
#include "platform/db/Query.h"
#include "plugin/ModuleLibrary.h"
#include "report/U_RelOrdensCompraPrevisaoEntrega.h"

#include "controls/NumEdit.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <exception>

namespace {

// The first value of the first row of a statement on the module's connection.
norva::db::Value firstValue(const char *sql)
{
    norva::db::Query query(QStringLiteral("Data_Base"));
    query.setText(QString::fromUtf8(sql));
    query.open();
    return query.value(0);
}

int run(const QString &folder)
{
    QTemporaryDir dir;
    norva::erpdb::DemoOptions options;
    options.seed = 7;
    const norva::erpdb::DemoSummary demo =
            norva::erpdb::createDemoDatabase(dir.filePath(QStringLiteral("erp.db")), options);
    qputenv("NORVA_SETTINGS", demo.settingsPath.toUtf8());

    norva::module::ModuleLibrary library;
    norva::module::DataModule_Library->SetEmpresa(
            firstValue("SELECT MIN(E.CODIGO_EMPRESA) FROM NORVA_FIS.EMPRESA E"
                       " WHERE norva.permissao_empresa(E.CODIGO_EMPRESA) = 1")
                    .asFloat());
    bool saved = false;
    {
        norva::report::TF_RelOrdensCompraPrevisaoEntrega form;
        form.show();
        QApplication::setActiveWindow(&form);
        if (!QTest::qWaitForWindowExposed(&form))
            throw std::runtime_error("the window was not shown");
        form.NumEdit1->setValue(
                firstValue("SELECT MIN(CODIGO_FORNECEDOR) FROM NORVA_MAT.FORNECEDOR").asFloat());
        form.NumEdit1Exit();
        form.Edit1->setText(firstValue("SELECT MIN(USERNAME) FROM NORVA_RH.FUNCIONARIO").asText());
        form.Edit1Exit();
        form.setActiveControl(form.cxDateEdit1);
        QTest::qWait(100);
        QDir().mkpath(folder);
        saved = form.grab().save(folder + QStringLiteral("/janela.png"));
    }
    library.LibExit();
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_window_screenshot <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    norva::erpdb::registerEmbeddedDriver();
    try {
        return run(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "report_window_screenshot: %s\n", failure.what());
        return 1;
    }
}

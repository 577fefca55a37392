// Parsing norva-host's command line and completing its logon from the settings file.
#include "HostOptions.h"

#include "module/ModuleExports.h"
#include "platform/db/SettingsFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace norva::host {

namespace {

// The largest code a double holds exactly: codes travel as doubles to the module.
constexpr qlonglong kMaxCode = (qlonglong(1) << 53) - 1;

} // namespace

// Reads every option first, then checks how they combine, so one wrong argument ends the parse
// with an OptionsError before any value is used. A run with no --pdf, --xlsx or --csv returns with
// batch left empty, and a run with any of them gets a filled BatchRequestOptions.
HostOptions parseHostOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Host de referência do módulo de relatório."));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Banco de dados ERP: arquivo do banco "
                                                     "embutido, ou fonte de dados ODBC "
                                                     "(nome ou cadeia de conexão)."),
                                      QStringLiteral("PATH|DSN"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Usuário."),
                                  QStringLiteral("U"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Senha."),
                                      QStringLiteral("P"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Empresa."),
                                     QStringLiteral("N"));
    const QCommandLineOption module(QStringLiteral("module"),
                                    QStringLiteral("Biblioteca do módulo."), QStringLiteral("LIB"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Salva a imagem da janela e termina."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Grava o relatório em PDF, sem janela."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption xlsx(
            QStringLiteral("xlsx"),
            QStringLiteral("Grava os dados do relatório em XLSX, sem janela."),
            QStringLiteral("FILE"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Grava os dados do relatório em CSV, sem janela."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("analytic ou synthetic."), QStringLiteral("F"));
    const QCommandLineOption reportCompany(QStringLiteral("report-company"),
                                           QStringLiteral("Empresa do relatório (0: todas)."),
                                           QStringLiteral("N"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Data inicial."),
                                  QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Data final."),
                                QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption supplier(QStringLiteral("supplier"), QStringLiteral("Fornecedor."),
                                      QStringLiteral("N"));
    const QCommandLineOption family(QStringLiteral("family"), QStringLiteral("Família."),
                                    QStringLiteral("N"));
    const QCommandLineOption material(QStringLiteral("material"), QStringLiteral("Material."),
                                      QStringLiteral("N"));
    const QCommandLineOption buyer(QStringLiteral("buyer"), QStringLiteral("Comprador."),
                                   QStringLiteral("USER"));
    const QCommandLineOption situations(QStringLiteral("situations"),
                                        QStringLiteral("awaiting,partial,full."),
                                        QStringLiteral("LIST"));
    parser.addOptions({ database, user, password, company, module, screenshot, pdf, xlsx, csv,
                        format, reportCompany, from, to, supplier, family, material, buyer,
                        situations });
    // parse treats arguments[0] as the program name, so the list is passed whole; an unknown
    // option, or one lacking its value, gives the parser's own error text.
    if (!parser.parse(arguments))
        throw OptionsError(parser.errorText().toStdString());
    // Every option takes a value, so any word left over is a mistake, and only the first such word
    // is named in the message.
    if (!parser.positionalArguments().isEmpty())
        throw OptionsError(QStringLiteral("Argumento inesperado: %1")
                                   .arg(parser.positionalArguments().constFirst())
                                   .toStdString());
    // Without --user the password would be dropped anyway, since resolveLogon then takes user and
    // password together from the settings file.
    if (parser.isSet(password) && !parser.isSet(user))
        throw OptionsError("--password só vale com --user.");

    HostOptions options;
    options.databasePath = parser.value(database);
    options.user = parser.value(user);
    if (parser.isSet(password)) {
        options.password = parser.value(password);
        options.warnings << QStringLiteral(
                "Aviso: a senha de --password fica visível a todos os usuários desta máquina na "
                "lista de processos; prefira a variável NORVA_PASSWORD ou o arquivo de "
                "configuração.");
    } else if (parser.isSet(user)) {
        // This runs only with --user and no --password, and an unset variable fails the same as an
        // empty one, so the logon never gets an empty password from the environment.
        options.password = qEnvironmentVariable("NORVA_PASSWORD");
        if (options.password.isEmpty())
            throw OptionsError("--user precisa da senha: defina a variável NORVA_PASSWORD.");
    }
    if (parser.isSet(company)) {
        bool ok = false;
        const double code = QLocale::c().toDouble(parser.value(company), &ok);
        // Not a number, infinite, fractional or beyond what a code can be: no company.
        if (!ok || !std::isfinite(code) || code <= 0 || code != std::trunc(code) || code > kMaxCode)
            throw OptionsError(QStringLiteral("--company espera um código de empresa, não %1.")
                                       .arg(parser.value(company))
                                       .toStdString());
        options.company = code;
    }
    // arguments[0] is the program as started, and its folder is made absolute before ../lib is
    // added, so a relative start such as bin/norva-host is read against the current folder.
    options.modulePath = parser.isSet(module)
            ? parser.value(module)
            : defaultModulePath(QFileInfo(arguments.value(0)).absolutePath());
    options.screenshotPath = parser.value(screenshot);

    // These options only shape a batch request; given without an output file, they end the parse
    // with an error naming the first one set, in this list's order.
    const QList<QCommandLineOption> requestOptions{ format,   reportCompany, from,
                                                    to,       supplier,      family,
                                                    material, buyer,         situations };
    if (!parser.isSet(pdf) && !parser.isSet(xlsx) && !parser.isSet(csv)) {
        for (const QCommandLineOption &option : requestOptions)
            if (parser.isSet(option))
                throw OptionsError(QStringLiteral("--%1 só vale com --pdf, --xlsx ou --csv.")
                                           .arg(option.names().constFirst())
                                           .toStdString());
        return options;
    }
    // A batch run never opens a window, so it cannot also ask for a screenshot of one.
    if (!options.screenshotPath.isEmpty())
        throw OptionsError("--pdf, --xlsx e --csv não vão com --screenshot.");
    BatchRequestOptions request;
    // An unset output option yields an empty name, which BatchRequestOptions reads as that file
    // not being wanted; only an option given with an empty value, such as --pdf=, is refused.
    const auto file = [&](const QCommandLineOption &option) {
        if (parser.isSet(option) && parser.value(option).isEmpty())
            throw OptionsError(QStringLiteral("--%1 precisa do nome do arquivo.")
                                       .arg(option.names().constFirst())
                                       .toStdString());
        return parser.value(option);
    };
    request.pdfFile = file(pdf);
    request.xlsxFile = file(xlsx);
    request.csvFile = file(csv);
    // Only the two exact lower-case words are accepted; when the option is left out, analytic
    // stays true.
    if (parser.isSet(format)) {
        const QString value = parser.value(format);
        if (value != QLatin1String("analytic") && value != QLatin1String("synthetic"))
            throw OptionsError(QStringLiteral("--format espera analytic ou synthetic, não %1.")
                                       .arg(value)
                                       .toStdString());
        request.analytic = value == QLatin1String("analytic");
    }
    // A code: a whole number, 0 or more.
    const auto code = [&](const QCommandLineOption &option, double fallback) {
        if (!parser.isSet(option))
            return fallback;
        bool ok = false;
        // Unlike --company, these take only plain integers, so toLongLong refuses "1e3" and "2.0".
        // 0 is allowed, and the upper bound keeps the value exact once it is made a double, so
        // 9007199254740992 (2^53) is refused.
        const qlonglong value = parser.value(option).toLongLong(&ok);
        if (!ok || value < 0 || value > kMaxCode)
            throw OptionsError(QStringLiteral("--%1 espera um código, não %2.")
                                       .arg(option.names().constFirst(), parser.value(option))
                                       .toStdString());
        return static_cast<double>(value);
    };
    // The fallbacks are the defaults of BatchRequestOptions: -1 keeps the host's company, while an
    // explicit 0 asks for every company. For the other three codes, 0 means any.
    request.company = code(reportCompany, -1);
    request.supplier = code(supplier, 0);
    request.family = code(family, 0);
    request.material = code(material, 0);
    // Dates are stored as typed; an unset date leaves the optional empty, so the window's default
    // applies.
    if (parser.isSet(from))
        request.from = parser.value(from);
    if (parser.isSet(to))
        request.to = parser.value(to);
    request.buyer = parser.value(buyer);
    // Naming the list replaces the default of all three: each flag is cleared, then set again only
    // for the names given, so --situations partial selects partial alone.
    if (parser.isSet(situations)) {
        request.awaiting = request.partial = request.full = false;
        // Empty items are skipped and the rest trimmed, so "awaiting, full," sets awaiting and
        // full; a list of only commas leaves all three false.
        for (const QString &item :
             parser.value(situations).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = item.trimmed();
            if (name == QLatin1String("awaiting"))
                request.awaiting = true;
            else if (name == QLatin1String("partial"))
                request.partial = true;
            else if (name == QLatin1String("full"))
                request.full = true;
            else
                throw OptionsError(QStringLiteral("--situations: situação desconhecida %1 "
                                                  "(awaiting, partial, full).")
                                           .arg(name)
                                           .toStdString());
        }
    }
    options.batch = request;
    return options;
}

QString defaultModulePath(const QString &binFolder)
{
    // For binFolder "/x/bin" the joined text is "/x/bin/../lib//" plus the library name, which
    // cleanPath reduces to "/x/lib/" plus the name; the folder is not checked for existence.
    return QDir::cleanPath(QDir(binFolder).filePath(QStringLiteral("../lib/")) + QLatin1Char('/')
                           + QString::fromLatin1(norva::module::kModuleLibraryName));
}

// The command line wins field by field, and the settings file is read only when the database or
// the user is missing.
HostLogon resolveLogon(const HostOptions &options)
{
    HostLogon logon{ options.databasePath, options.user, options.password };
    if (!logon.databasePath.isEmpty() && !logon.user.isEmpty())
        return logon;

    // With --database, the settings file is the one settingsPathFor gives for that database.
    // Without it, NORVA_SETTINGS names the file, and if that is unset nothing says where the
    // database is.
    QString settingsPath;
    if (!options.databasePath.isEmpty())
        settingsPath = norva::db::settingsPathFor(options.databasePath);
    else
        settingsPath = qEnvironmentVariable("NORVA_SETTINGS");
    if (settingsPath.isEmpty())
        throw OptionsError("Informe o banco de dados (--database) ou o arquivo de configuração "
                           "(NORVA_SETTINGS).");

    const QStringList lines = norva::db::readSettings(settingsPath);
    if (logon.databasePath.isEmpty())
        logon.databasePath = norva::db::settingValue(lines, QStringLiteral("SERVER NAME"));
    // User and password come from the file as a pair, so a password from the file never goes with
    // a user from the command line, and a --user keeps its own password.
    if (logon.user.isEmpty()) {
        logon.user = norva::db::settingValue(lines, QStringLiteral("USER NAME"));
        logon.password = norva::db::settingValue(lines, QStringLiteral("PASSWORD"));
    }
    // A missing user is not an error here; only the database is required, and an empty SERVER NAME
    // ends the run.
    if (logon.databasePath.isEmpty())
        throw OptionsError(
                QStringLiteral("O arquivo %1 não informa o banco de dados (SERVER NAME).")
                        .arg(settingsPath)
                        .toStdString());
    return logon;
}

} // namespace norva::host

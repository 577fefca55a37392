// The "sql" command of norva-erpdb: statements through Session, Database and Query, bindings
// from the command line, rows printed as an aligned table with column names and types.
#include "SqlShell.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SettingsFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

namespace norva::erpdb {

namespace {

using db::Value;
using db::ValueType;

// These match the exit statuses in the usage text. Status 1 covers any exception after the
// arguments are parsed, including a failed connection.
constexpr int kFailureStatus = 1;
constexpr int kUsageStatus = 2;
// Rows read before the column widths are fixed; later rows are printed as they come, so a
// large result never sits in memory.
constexpr int kWidthSampleRows = 500;

// Printed for --help on standard output, and after an argument error on standard error.
const char kUsage[] =
        "usage: norva-erpdb sql PATH [--user U --password P] [--company N] [:NAME=value ...] "
        "[STATEMENT]\n"
        "\n"
        "Runs statements against the embedded ERP database at PATH through the access layer, as\n"
        "the report module sends them, and prints each result as a table: a line of column "
        "names,\n"
        "a line of column types, the rows, and the row count.\n"
        "\n"
        "  --user U --password P  logon account; without them both come from norva.conf beside\n"
        "                         PATH (USER NAME, PASSWORD). The role NORVA_USER is enabled "
        "with\n"
        "                         RolePassword from that file when it has one.\n"
        "  --company N            company context of the session (default: DEFAULT COMPANY from\n"
        "                         norva.conf, else 1)\n"
        "  :NAME=value            binds the parameter :NAME. The value is a whole number, a "
        "number\n"
        "                         with a decimal point, a date yyyy-mm-dd[ hh:mm:ss], or text;\n"
        "                         'quoted' is always text. An empty value binds null.\n"
        "  STATEMENT              one statement. Without it, statements are read from standard\n"
        "                         input: each ends with a line whose last character is ';' (the\n"
        "                         ';' is dropped), except a block beginning with BEGIN or "
        "DECLARE,\n"
        "                         which ends with a line ending in 'END;' and keeps it. Blank "
        "lines\n"
        "                         between statements and lines starting with '--' there are "
        "skipped.\n"
        "\n"
        "Exit status: 0 when every statement ran, 1 when one failed (its message on standard\n"
        "error; later statements do not run), 2 for wrong arguments.\n";

// The company is optional so that, when it is not given, the value can come from the settings
// file. hasUser and hasPassword record that a flag was given at all, because the flag's value may
// be empty.
struct Options
{
    QString path;
    QString user;
    QString password;
    std::optional<double> company;
    std::vector<std::pair<QString, QString>> bindings;
    QString statement;
    bool hasUser = false;
    bool hasPassword = false;
};

// A type of its own lets runSqlShell tell argument errors (status 2, usage printed) from every
// other failure (status 1).
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The first word that is not an option is PATH. A ":NAME=value" word counts as a binding only
// before the first statement word; after it, such a word becomes part of the statement. Example:
// `db :a=1 select :a from dual` binds a=1 and runs "select :a from dual". Options may stand
// anywhere, even between statement words.
Options parseArguments(const QStringList &args)
{
    Options o;
    QStringList words;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--user") || arg == QLatin1String("--password")
            || arg == QLatin1String("--company")) {
            if (i + 1 >= args.size())
                throw UsageError(arg.toStdString() + " needs a value");
            // The ++i consumes the value, so it is never read as a word. A value that itself
            // begins with "--" is accepted.
            const QString value = args[++i];
            if (arg == QLatin1String("--user")) {
                o.user = value;
                o.hasUser = true;
            } else if (arg == QLatin1String("--password")) {
                o.password = value;
                o.hasPassword = true;
            } else {
                bool ok = false;
                // Fractions are accepted: "--company 2.5" stores 2.5.
                o.company = value.toDouble(&ok);
                if (!ok)
                    throw UsageError("--company needs a number");
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw UsageError("unknown option " + arg.toStdString());
        } else if (o.path.isEmpty()) {
            o.path = arg;
        } else if (arg.startsWith(QLatin1Char(':')) && arg.contains(QLatin1Char('='))
                   && words.isEmpty()) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            // The name is everything between ':' and the first '='; the value is the rest and may
            // itself hold '='. ":=x" has an empty name and is rejected.
            const QString name = arg.mid(1, eq - 1);
            if (name.isEmpty())
                throw UsageError("a binding needs a name: " + arg.toStdString());
            o.bindings.emplace_back(name, arg.mid(eq + 1));
        } else {
            words << arg;
        }
    }
    if (o.path.isEmpty())
        throw UsageError("PATH is missing");
    // An account given only half on the command line is refused, rather than filling the other
    // half from the settings file.
    if (o.hasUser != o.hasPassword)
        throw UsageError("give --user and --password together");
    // With no statement words the result is empty, and runSqlShell then reads standard input.
    o.statement = words.join(QLatin1Char(' '));
    return o;
}

// The typed value of a command-line binding.
Value bindingValue(const QString &text)
{
    // Quotes are stripped only when the text both starts and ends with one. "''" gives empty text,
    // not null, and a lone "'" falls through to the checks below.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return Value::text(text.mid(1, text.size() - 2));
    if (text.isEmpty())
        return Value();
    // At most 18 digits, so the value always fits a long long. A 19-digit number has no point, so
    // it fails both patterns and, unless it parses as a date, is bound as text.
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d{1,18}$"));
    // A real needs a decimal point, so "1e5" is not a number and is bound as text, while "1.e5"
    // and ".5" are reals.
    static const QRegularExpression real(
            QStringLiteral("^[+-]?(\\d+\\.\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (integer.match(text).hasMatch())
        return Value::integer(text.toLongLong());
    if (real.match(text).hasMatch())
        return Value::real(text.toDouble());
    // The form with a time is tried first; the date-only form is the fallback.
    for (const char *format : { "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd" }) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return Value::dateTime(dt);
    }
    return Value::text(text);
}

bool isBlock(const QString &statement)
{
    // The \b keeps a statement such as "BEGINX ..." from being taken for a block. Leading white
    // space is allowed, and case does not matter.
    static const QRegularExpression block(QStringLiteral("^\\s*(BEGIN|DECLARE)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return block.match(statement).hasMatch();
}

// Drops the ';' that ends a plain statement; a block keeps its own "END;".
QString finishStatement(QString statement)
{
    // Trimming first means blanks after the ';' do not stop it from being dropped.
    statement = statement.trimmed();
    if (!isBlock(statement) && statement.endsWith(QLatin1Char(';'))) {
        statement.chop(1);
        statement = statement.trimmed();
    }
    return statement;
}

// Splits standard input into statements by the rules of the usage text.
QStringList readStatements(QTextStream &in)
{
    // Matches END, an optional word after it, then ';' at the end of the line: "END;" and "end
    // my_proc ;" both match.
    static const QRegularExpression blockEnd(QStringLiteral("\\bEND(\\s+\\w+)?\\s*;\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    // The statement read so far, grown line by line (joining every line again at each new one
    // would take quadratic time); whether it is a block is known from its first line.
    QString current;
    bool started = false;
    bool block = false;
    QString line;
    while (in.readLineInto(&line)) {
        // Blank lines and "--" lines are skipped only between statements; inside a statement they
        // are kept as part of its text.
        if (!started
            && (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--"))))
            continue;
        if (started) {
            current += QLatin1Char('\n');
        } else {
            started = true;
            // Whether the statement is a block is decided once, from its first line.
            block = isBlock(line);
        }
        current += line;
        const bool ends =
                block ? blockEnd.match(line).hasMatch() : line.trimmed().endsWith(QLatin1Char(';'));
        if (ends) {
            statements << finishStatement(current);
            current.clear();
            started = false;
        }
    }
    // A last statement with no ending line is still run, so input that ends without ';' is not
    // lost.
    if (started && !current.trimmed().isEmpty())
        statements << finishStatement(current);
    return statements;
}

QString typeName(ValueType type)
{
    switch (type) {
    case ValueType::Null:
        // "?" marks a column with no declared type whose sampled values are all null.
        return QStringLiteral("?");
    case ValueType::Integer:
        return QStringLiteral("INTEGER");
    case ValueType::Float:
        return QStringLiteral("FLOAT");
    case ValueType::Text:
        return QStringLiteral("TEXT");
    case ValueType::DateTime:
        return QStringLiteral("DATETIME");
    case ValueType::Blob:
        return QStringLiteral("BLOB");
    }
    return {};
}

QString cellText(const Value &v)
{
    switch (v.type()) {
    case ValueType::Null:
        return QStringLiteral("(null)");
    case ValueType::Blob:
        // A blob is shown by its size, never by its bytes.
        return QStringLiteral("<%1 bytes>").arg(v.asBlob().size());
    case ValueType::Text:
        // Line breaks would break the table.
        return v.asText().replace(QLatin1Char('\n'), QLatin1String("\\n"));
    default:
        return v.asText();
    }
}

bool isNumeric(ValueType type)
{
    return type == ValueType::Integer || type == ValueType::Float;
}

// print() fills m_types and m_widths from its header pass; line() reads them for the headers and
// for every row, so they hold only after print has begun.
class TablePrinter
{
public:
    explicit TablePrinter(QTextStream &out) : m_out(out) { }

    void print(db::Query &q)
    {
        const int columns = q.fieldCount();
        std::vector<std::vector<Value>> sample;
        // At most kWidthSampleRows rows are buffered to measure the widths. A later row wider than
        // its column is still printed in full, just past the column's width.
        while (!q.eof() && int(sample.size()) < kWidthSampleRows) {
            std::vector<Value> row;
            for (int c = 0; c < columns; ++c)
                row.push_back(q.value(c));
            sample.push_back(std::move(row));
            q.next();
        }
        m_types.assign(std::size_t(columns), ValueType::Null);
        m_widths.assign(std::size_t(columns), 0);
        QStringList names;
        for (int c = 0; c < columns; ++c) {
            const std::size_t i = std::size_t(c);
            // The declared type comes first. When it is Null, the type of the first non-null
            // sampled value is used instead.
            m_types[i] = q.field(c).declaredType();
            for (std::size_t r = 0; m_types[i] == ValueType::Null && r < sample.size(); ++r)
                m_types[i] = sample[r][i].type();
            names << q.field(c).name();
            // The width is the largest of the name, the type name and every sampled cell. For a
            // column "ID" of INTEGER values up to "12345", that is max(2, 7, 5) = 7.
            m_widths[i] = std::max(names.back().size(), typeName(m_types[i]).size());
            for (const auto &row : sample)
                m_widths[i] = std::max(m_widths[i], cellText(row[i]).size());
        }
        QStringList types;
        for (ValueType t : m_types)
            types << typeName(t);
        line(names, false);
        line(types, false);
        QStringList rule;
        for (qsizetype w : m_widths)
            rule << QString(w, QLatin1Char('-'));
        // "-+-" is as wide as the " | " that line() puts between cells, so the rule lines up with
        // the columns.
        m_out << rule.join(QLatin1String("-+-")) << '\n';

        long long rows = 0;
        for (const auto &row : sample) {
            cells(row);
            ++rows;
        }
        // One buffer is reused for every streamed row, so memory does not grow with the size of
        // the result.
        std::vector<Value> row(static_cast<std::size_t>(columns));
        while (!q.eof()) {
            for (int c = 0; c < columns; ++c)
                row[std::size_t(c)] = q.value(c);
            cells(row);
            ++rows;
            q.next();
        }
        m_out << '(' << rows << (rows == 1 ? " row)" : " rows)") << '\n';
    }

private:
    void cells(const std::vector<Value> &row)
    {
        QStringList texts;
        for (const Value &v : row)
            texts << cellText(v);
        line(texts, true);
    }

    void line(const QStringList &texts, bool alignNumbers)
    {
        QStringList padded;
        for (qsizetype c = 0; c < texts.size(); ++c) {
            const qsizetype w = m_widths[std::size_t(c)];
            // Only data rows put numbers on the right; the name and type lines are always
            // left-aligned.
            const bool right = alignNumbers && isNumeric(m_types[std::size_t(c)]);
            padded << (right ? texts[c].rightJustified(w) : texts[c].leftJustified(w));
        }
        // Trailing blanks of the last column help nobody.
        QString text = padded.join(QLatin1String(" | "));
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        m_out << text << '\n';
    }

    QTextStream &m_out;
    std::vector<ValueType> m_types;
    std::vector<qsizetype> m_widths;
};

// The parameter lines of the shell's connection. The settings file is read only when the
// command line does not give the account.
db::ParamList connectionParams(const Options &o, QString *rolePassword)
{
    QStringList settings;
    const QString settingsPath = db::settingsPathFor(o.path);
    // When the account comes from the command line and no settings file exists, settings stay
    // empty. DEFAULT COMPANY then falls back to "1", and no role password is set.
    if (!o.hasUser || QFileInfo::exists(settingsPath))
        settings = db::readSettings(settingsPath);
    db::ParamList params;
    params.append(QStringLiteral("SERVER NAME=") + QFileInfo(o.path).absoluteFilePath());
    params.append(QStringLiteral("USER NAME=")
                  + (o.hasUser ? o.user : db::settingValue(settings, QStringLiteral("USER NAME"))));
    params.append(QStringLiteral("PASSWORD=")
                  + (o.hasPassword ? o.password
                                   : db::settingValue(settings, QStringLiteral("PASSWORD"))));
    // QString::number writes a whole company such as 3.0 as "3".
    const QString company = o.company
            ? QString::number(*o.company)
            : db::settingValue(settings, QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    params.append(QStringLiteral("DEFAULT COMPANY=") + company);
    *rolePassword = db::settingValue(settings, QStringLiteral("RolePassword"));
    return params;
}

int runStatements(const Options &o, const QStringList &statements, QTextStream &out)
{
    QString rolePassword;
    const db::ParamList params = connectionParams(o, &rolePassword);

    // A name of its own, so that the shell never meets another Database of the process.
    db::Database database(QStringLiteral("norva-erpdb-sql"), QStringLiteral("EMBEDDED"));
    database.setParams(params);
    // The module's after-connect steps, so that statements see the session it would see.
    database.setAfterConnect([rolePassword](db::Database &d) {
        db::Query step(d.name());
        if (!rolePassword.isEmpty()) {
            // The role password is pasted into the statement text, not bound.
            step.setText(QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ") + rolePassword);
            step.execSQL();
        }
        step.setText(QStringLiteral("BEGIN NORVA.SET_NLS_PARAMETERS; END;"));
        step.execSQL();
        step.setText(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
        bool ok = false;
        const double company = d.params().value(QStringLiteral("DEFAULT COMPANY")).toDouble(&ok);
        step.param(QStringLiteral("empresa")).setFloat(ok ? company : 1.0);
        step.execSQL();
    });
    // Opening before the loop means a failed connection throws here, before any statement runs,
    // and ends with status 1.
    database.open();

    TablePrinter printer(out);
    for (const QString &statement : statements) {
        // A fresh Query for each statement, so no parameter value carries over from the one
        // before.
        db::Query q(database.name());
        q.setText(statement);
        // Each binding goes to every statement that has that parameter. A name that is missing is
        // an error only when there is a single statement, because in a script a binding may serve
        // only some of the statements.
        for (const auto &[name, value] : o.bindings) {
            if (db::Param *p = q.params().find(name))
                p->setValue(bindingValue(value));
            else if (statements.size() == 1)
                throw db::DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
        }
        // execute() reports whether there is a result set to print; any other statement just
        // prints "OK".
        if (q.execute())
            printer.print(q);
        else
            out << "OK\n";
        // Flushing after each statement puts its output on screen before any error from a later
        // one.
        out.flush();
    }
    return 0;
}

} // namespace

int runSqlShell(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Checked before parsing, so --help or -h anywhere wins. Otherwise parseArguments would reject
    // "--help" as unknown and take "-h" for PATH or a statement word.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << kUsage;
        return 0;
    }
    Options options;
    try {
        options = parseArguments(args);
    } catch (const UsageError &e) {
        err << "norva-erpdb sql: " << e.what() << "\n\n" << kUsage;
        return kUsageStatus;
    }
    try {
        QStringList statements;
        // A statement on the command line means standard input is never read.
        if (!options.statement.trimmed().isEmpty()) {
            statements << finishStatement(options.statement);
        } else {
            QTextStream in(stdin);
            statements = readStatements(in);
        }
        return runStatements(options, statements, out);
    } catch (const std::exception &e) {
        // Server messages and settings errors never quote a password or a statement.
        out.flush();
        // Any exception from reading, connecting or running a statement ends up here, and later
        // statements do not run.
        err << "norva-erpdb sql: " << QString::fromUtf8(e.what()) << '\n';
        return kFailureStatus;
    }
}

} // namespace norva::erpdb

// Reading the toolkit's translation file and answering Qt's translation requests from it.
#include "module/ToolkitLocalizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace norva::module {

namespace {

// Not a QString object: the library has no globals that need initialising at load.
constexpr QLatin1StringView languagesSection("Languages");

// Joins context and source with the control character U+001F, so that pairs which would otherwise
// run together stay apart: context "A" with source "Bc" and context "AB" with source "c" give
// different keys. parse and translate both build their keys here, so a lookup matches only when
// both sides use it.
QString key(const QString &context, const QString &source)
{
    return context + QChar(0x1f) + source;
}

[[noreturn]] void fail(const QString &path, int line, const QString &what)
{
    // A line of 0 marks a fault of the whole file, such as an unreadable file or a missing
    // section, so the message then names only the path.
    const QString where = line > 0
            ? QStringLiteral("Arquivo de tradução %1, linha %2: ").arg(path).arg(line)
            : QStringLiteral("Arquivo de tradução %1: ").arg(path);
    throw TranslationFileError((where + what).toStdString());
}

// Undoes the escapes of a source text or translation.
QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash that ends the text has nothing to escape and is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('=') || next == QLatin1Char('\\'))
            out += next;
        else
            out += QLatin1Char('\\') + QString(next);
    }
    return out;
}

// The position of the first '=' that no backslash escapes; -1 when none.
qsizetype separatorOf(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping the character after a backslash is what lets "\=" count as part of the source
        // text rather than as the separator.
        if (text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == QLatin1Char('='))
            return i;
    }
    return -1;
}

} // namespace

TranslationFile TranslationFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, 0, QStringLiteral("não pode ser lido (%1).").arg(file.errorString()));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(path, 0, QStringLiteral("não pode ser lido (%1).").arg(file.errorString()));
    return parse(content, path);
}

TranslationFile TranslationFile::parse(const QByteArray &content, const QString &path)
{
    TranslationFile result;
    bool sawLanguages = false;
    QSet<QString> sectionsSeen;
    QString section; // the section the lines belong to now; empty before the first
    Language *current = nullptr; // the language of that section, unless it is [Languages]

    const QString text = QString::fromUtf8(content);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int number = 1; number <= int(lines.size()); ++number) {
        QString line = lines.at(number - 1);
        // Chopping a trailing '\r' accepts files with CRLF line ends, since the split above is on
        // '\n' only.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))
            || trimmed.startsWith(QLatin1Char('#')))
            continue;

        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Blanks inside the brackets are dropped, so "[ English ]" names the section English.
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            current = nullptr;
            // The check on repeats covers [Languages] too, which is what keeps the language list
            // from growing after the first pointer into it is taken.
            if (sectionsSeen.contains(section))
                fail(path, number, QStringLiteral("a seção [%1] aparece duas vezes.").arg(section));
            sectionsSeen.insert(section);
            if (section == languagesSection) {
                sawLanguages = true;
                continue;
            }
            // A language section placed before [Languages] finds an empty list here and is
            // refused.
            for (Language &language : result.languages)
                if (language.name == section)
                    current = &language;
            if (!current)
                fail(path, number,
                     QStringLiteral("a seção [%1] não é de um idioma listado em [%2].")
                             .arg(section, languagesSection));
            continue;
        }

        if (section.isEmpty())
            fail(path, number, QStringLiteral("linha fora de qualquer seção."));
        if (section == languagesSection) {
            for (const Language &language : result.languages)
                if (language.name == trimmed)
                    fail(path, number,
                         QStringLiteral("o idioma %1 aparece duas vezes.").arg(trimmed));
            // A language's section can only follow [Languages], which cannot come twice, so
            // the list is complete before any pointer into it is taken.
            result.languages.push_back(Language{ trimmed, {} });
            continue;
        }

        const QStringView view(line);
        const qsizetype slash = view.indexOf(QLatin1Char('/'));
        // The separator is searched only after the first '/', and its position is relative to that
        // rest of the line. For "QLineEdit/&Copy=&Copiar", slash is 9 and equals is 5, so the
        // source is "&Copy" and the translation starts at 9+1+5+1=16, giving "&Copiar".
        const qsizetype equals = slash < 0 ? -1 : separatorOf(view.mid(slash + 1));
        // A slash at position 0 would leave the context empty.
        if (slash <= 0 || equals < 0)
            fail(path, number, QStringLiteral("esperado contexto/texto=tradução."));
        const QString context = view.left(slash).trimmed().toString();
        // Only the context is trimmed. Blanks around '=' stay in the source text and the
        // translation.
        const QString source = unescape(view.mid(slash + 1, equals));
        const QString translation = unescape(view.mid(slash + 1 + equals + 1));
        const QString k = key(context, source);
        if (!current->texts.contains(k))
            current->texts.insert(k, translation);
    }

    if (!sawLanguages || result.languages.empty())
        fail(path, 0, QStringLiteral("nenhum idioma listado na seção [%1].").arg(languagesSection));
    for (const Language &language : result.languages)
        if (!sectionsSeen.contains(language.name))
            fail(path, 0, QStringLiteral("falta a seção [%1].").arg(language.name));
    return result;
}

ToolkitLocalizer::ToolkitLocalizer(QObject *parent) : QTranslator(parent) { }

ToolkitLocalizer::~ToolkitLocalizer()
{
    deactivate();
}

void ToolkitLocalizer::loadFromFile(const QString &path)
{
    // The old content and selection are dropped before reading. If read throws, the localizer is
    // therefore left empty, with nothing selected and not installed.
    deactivate();
    m_file = TranslationFile{};
    m_selected = -1;
    m_file = TranslationFile::read(path);
}

QStringList ToolkitLocalizer::languageNames() const
{
    QStringList names;
    for (const TranslationFile::Language &language : m_file.languages)
        names.append(language.name);
    return names;
}

void ToolkitLocalizer::selectLanguage(int position)
{
    if (m_file.languages.empty())
        return;
    // With three languages, a position of 7 selects 2 and a position of -4 selects 0.
    m_selected = std::clamp(position, 0, int(m_file.languages.size()) - 1);
    if (m_active) {
        // Widgets retranslate on the LanguageChange event that installing sends.
        QCoreApplication::removeTranslator(this);
        // Installing again also puts this translator in front of the ones installed since, because
        // Qt consults the most recently installed translator first.
        QCoreApplication::installTranslator(this);
    }
}

void ToolkitLocalizer::activate()
{
    if (m_active || m_file.languages.empty() || !QCoreApplication::instance())
        return;
    // Activating without a prior selection uses the first listed language.
    if (m_selected < 0)
        m_selected = 0;
    // m_active follows what installTranslator reports, so a refused installation leaves the
    // localizer inactive.
    m_active = QCoreApplication::installTranslator(this);
}

void ToolkitLocalizer::deactivate()
{
    if (!m_active)
        return;
    // By the time of destruction the application object may already be gone.
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(this);
    m_active = false;
}

QString ToolkitLocalizer::translate(const char *context, const char *sourceText,
                                    const char * /*disambiguation*/, int /*n*/) const
{
    if (m_selected < 0 || !context || !sourceText)
        return {};
    // m_selected is only ever -1, 0 or a clamped position, and it is reset to -1 whenever the file
    // is replaced, so it stays inside the list here.
    const TranslationFile::Language &language = m_file.languages.at(std::size_t(m_selected));
    // Disambiguation and plural count are not part of the key, so all variants of one source text
    // share one translation.
    const auto found = language.texts.constFind(
            key(QString::fromUtf8(context), QString::fromUtf8(sourceText)));
    if (found == language.texts.constEnd())
        return {};
    return *found;
}

bool ToolkitLocalizer::isEmpty() const
{
    return m_file.languages.empty();
}

} // namespace norva::module

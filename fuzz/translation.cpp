// The toolkit's translation file (traducaodevexpress.ini): the input is the file's content,
// written to a file and loaded as the module loads it at load time. Besides crashes and
// sanitizer reports, a finding is an answer that breaks the localizer's contract:
//  - a refusal of another type than TranslationFileError;
//  - a loaded file without languages, or with a language listed twice;
//  - a selected language out of range;
//  - a text of the selected language that Qt, asking for it, does not get.
#include "module/ToolkitLocalizer.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using norva::module::ToolkitLocalizer;
using norva::module::TranslationFile;
using norva::module::TranslationFileError;

namespace {

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "translation file: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        finding("no temporary folder");
    const QString path = folder.filePath(QStringLiteral("traducaodevexpress.ini"));
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(content) != content.size())
            finding("cannot write the input file");
    }

    ToolkitLocalizer localizer;
    try {
        localizer.loadFromFile(path);
    } catch (const TranslationFileError &) {
        if (localizer.isLoaded())
            finding("a refused file stays loaded");
        return 0;
    }

    const QStringList names = localizer.languageNames();
    if (names.isEmpty() || localizer.isEmpty())
        finding("a file without languages was loaded");
    if (QSet<QString>(names.begin(), names.end()).size() != names.size())
        finding("a language is listed twice");

    // A position from the input, past both ends of the list too.
    const int position = int(size % size_t(names.size() + 2)) - 1;
    localizer.selectLanguage(position);
    const int selected = localizer.selectedLanguage();
    if (selected < 0 || selected >= names.size())
        finding("the selected language is out of range");

    // Every text of the selected language reaches Qt by its context and source text. Texts
    // with a NUL cannot pass through Qt's C strings, so they are left out.
    const TranslationFile parsed = TranslationFile::parse(content, path);
    const TranslationFile::Language &language = parsed.languages.at(size_t(selected));
    for (auto it = language.texts.cbegin(); it != language.texts.cend(); ++it) {
        const qsizetype split = it.key().indexOf(QChar(0x1f));
        if (split < 0)
            finding("a text without a context");
        const QByteArray context = it.key().left(split).toUtf8();
        const QByteArray source = it.key().mid(split + 1).toUtf8();
        if (context.contains('\0') || source.contains('\0'))
            continue;
        if (localizer.translate(context.constData(), source.constData()) != it.value())
            finding("a text of the selected language does not reach Qt");
    }
    return 0;
}

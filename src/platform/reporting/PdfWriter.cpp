// PDF syntax for display lists: content streams, fonts, images, page tree, trailer.
//
// Object numbers 1, 2 and 3 are the catalog, the page tree and the resource dictionary that
// every page shares; they are written last, when every font and image is known. Each page is
// its content stream and its page object, written as soon as the page is added. Fonts get
// their object number when first used and are written by finish(), subset to the glyphs used.
//
// Coordinates: the display list is in millimetres from the top-left corner, PDF user space in
// points from the bottom-left corner. Positions are written in thousandths of a point and text
// is placed by relative moves, summed in whole thousandths so that no rounding accumulates.
#include "PdfWriter.h"

#include "PdfFontFile_p.h"
#include "ReportError.h"
#include "TextMeasurer_p.h"
#include "platform/files/AtomicFile.h"

#include <QCryptographicHash>
#include <QHash>
#include <QTimeZone>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace norva::reporting {

namespace {

constexpr double PointsPerMm = PointsPerInch / MmPerInch;
constexpr double EmToThousandths = 1000.0 / TextMeasurer::EmUnits;
// Page streams are many and alike: the fastest level compresses them nearly as well as the
// default one at a third of the time. Fonts and images, written once, get the best.
constexpr int ContentLevel = 1;
constexpr int ResourceLevel = 9;
constexpr long long Powers[] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000 };

void appendInt(std::string &out, long long v)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

// `scaled` / 10^decimals, without trailing zeros, at `p` (room for 30 characters); returns the
// end.
char *putScaled(char *p, long long scaled, int decimals)
{
    if (scaled < 0) {
        *p++ = '-';
        scaled = -scaled;
    }
    const long long power = Powers[decimals];
    p = std::to_chars(p, p + 24, scaled / power).ptr;
    long long fraction = scaled % power;
    if (fraction == 0)
        return p;
    char digits[8];
    int n = decimals;
    for (int i = decimals - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    while (n > 0 && digits[n - 1] == '0')
        --n;
    *p++ = '.';
    for (int i = 0; i < n; ++i)
        *p++ = digits[i];
    return p;
}

void appendScaled(std::string &out, long long scaled, int decimals)
{
    char buffer[32];
    out.append(buffer, putScaled(buffer, scaled, decimals));
}

void appendReal(std::string &out, double v, int decimals)
{
    appendScaled(out, std::llround(v * static_cast<double>(Powers[decimals])), decimals);
}

// Thousandths of a point.
long long milliPoints(double mm)
{
    return std::llround(mm * PointsPerMm * 1000.0);
}

void appendPoints(std::string &out, long long milli)
{
    appendScaled(out, milli, 3);
}

// A byte of a literal string: those that end or escape the string, and a carriage return
// (which a reader would turn into a line feed), are escaped. At most two characters.
inline char *putByte(char *p, unsigned char b)
{
    if (b == '(' || b == ')' || b == '\\') {
        *p++ = '\\';
    } else if (b == '\r') {
        *p++ = '\\';
        b = 'r';
    }
    *p++ = static_cast<char>(b);
    return p;
}

// A two-byte code of a literal string; at most four characters.
inline char *putCode(char *p, unsigned code)
{
    p = putByte(p, static_cast<unsigned char>(code >> 8));
    return putByte(p, static_cast<unsigned char>(code & 0xff));
}

void appendCode(std::string &out, unsigned code)
{
    char buffer[4];
    out.append(buffer, putCode(buffer, code));
}

void appendHex(std::string &out, const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
}

// A text string: UTF-16BE with its byte order mark, as a hexadecimal string.
std::string textString(const QString &text)
{
    QByteArray bytes("\xfe\xff", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xff));
    }
    std::string out = "<";
    appendHex(out, bytes);
    out += '>';
    return out;
}

std::string pdfDate(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    std::string out = "(D:" + local.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    const int offset = local.offsetFromUtc();
    if (offset == 0) {
        out += "Z";
    } else {
        const int minutes = std::abs(offset) / 60;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%c%02d'%02d'", offset < 0 ? '-' : '+', minutes / 60,
                      minutes % 60);
        out += buffer;
    }
    out += ')';
    return out;
}

// A font of the document: a Type 0 font over one TrueType font, whatever its sizes.
struct PdfFont
{
    QRawFont raw;
    int number = 0; // resource name /F<number>
    int objectId = 0; // the Type 0 font
    std::vector<double> widths; // per glyph id, thousandths of the em; NaN: not used
    std::vector<std::u16string> texts; // per glyph id, the characters it shows first
    std::vector<unsigned> used; // glyph ids in order of first use

    bool knows(quint32 glyph) const { return glyph < widths.size() && !std::isnan(widths[glyph]); }
    // Records the glyph's width (thousandths) and its characters at its first use; returns the
    // width the document gives it.
    double use(quint32 glyph, double width, std::u16string_view text)
    {
        if (glyph >= widths.size()) {
            widths.resize(glyph + 1, std::numeric_limits<double>::quiet_NaN());
            texts.resize(glyph + 1);
        }
        double &w = widths[glyph];
        if (std::isnan(w)) {
            w = width;
            used.push_back(glyph);
        }
        if (texts[glyph].empty() && !text.empty())
            texts[glyph] = text;
        return w;
    }
};

QString identityOf(const QRawFont &raw)
{
    return raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|')
            + QString::number(raw.weight()) + QLatin1Char('|')
            + QString::number(static_cast<int>(raw.style()));
}

// Graphics and text state of the content stream being written, as far as it is tracked.
struct ContentState
{
    bool inText = false;
    PdfFont *font = nullptr;
    double fontSize = 0.0;
    long long lineX = 0; // start of the current text line, thousandths of a point
    long long lineY = 0;
    long long lineWidth = -1; // thousandths of a point; -1: unknown
};

} // namespace

namespace {

// The file's side of the writer: numbered objects and deflated streams, in the order they are
// handed over, compressed and written by a thread of their own while the caller lays out the
// next page (encoding and deflating the pages were a third of a long report's time, and the
// machine's other core is idle then). Pages handed over are encoded on that thread too, in
// their turn, and their objects written at once. At most MaxPending jobs wait, so memory stays
// flat. A failure of the file, of the compression or of a page's encoding stops the thread;
// the next call that hands over a job, or drain(), throws it in the caller's thread.
class ObjectSink
{
public:
    explicit ObjectSink(const QString &path) : m_file(path, QStringLiteral("o arquivo PDF"))
    {
        if (deflateInit(&m_zstream, ContentLevel) != Z_OK)
            throw ReportError(QStringLiteral("Não há memória para gravar o arquivo PDF."));
        m_zInitialised = true;
        m_file.write(std::string_view("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"));
        m_written = m_file.size();
        m_thread = std::thread([this] { work(); });
    }

    ~ObjectSink()
    {
        stop();
        if (m_zInitialised)
            deflateEnd(&m_zstream);
    }

    ObjectSink(const ObjectSink &) = delete;
    ObjectSink &operator=(const ObjectSink &) = delete;

    void writeObject(int id, std::string body) { post({ id, std::move(body), false, 0, {}, {} }); }

    // A stream object of `data`, deflated at `level`; `extra` goes into its dictionary.
    void writeStream(int id, std::string data, int level, std::string extra = {})
    {
        post({ id, std::move(data), true, level, std::move(extra), {} });
    }

    // Turns pages handed over with encodePage() into objects, on the thread; what it writes goes
    // to the file at once. Set before the first page.
    using PageEncoder = std::function<void(const Page &, const PageResources &)>;
    void setPageEncoder(PageEncoder encoder) { m_encodePage = std::move(encoder); }

    // The page's objects, made by the page encoder from the page and `resources` (which must
    // not change while the page waits) after everything handed over before it.
    void encodePage(Page page, std::shared_ptr<const PageResources> resources)
    {
        post({ 0, {}, false, 0, {}, PageJob{ std::move(page), std::move(resources) } });
    }

    // Waits until every object handed over is written; throws what failed. The file is the
    // caller's again until the next object is handed over.
    void drain()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return (m_jobs.empty() && !m_busy) || m_failure; });
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    // After drain(): the file, and the offset of each object by number (0: none).
    files::AtomicFile &file() { return m_file; }
    const std::vector<std::uint64_t> &offsets() const { return m_offsets; }
    // Bytes written so far.
    std::uint64_t size() const { return m_written.load(); }

    // Stops the thread and removes the file.
    void discard() noexcept
    {
        stop();
        m_file.discard();
    }

    // Stops the thread; what was not written yet is dropped.
    void stop() noexcept
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static constexpr std::size_t MaxPending = 16;

    struct PageJob
    {
        Page page;
        std::shared_ptr<const PageResources> resources;
    };

    struct Job
    {
        int id;
        std::string data;
        bool stream;
        int level;
        std::string extra;
        std::optional<PageJob> page; // set: a page to encode, the rest unused
    };

    void post(Job job)
    {
        // The page encoder's objects, on the thread itself: written at once, in order.
        if (std::this_thread::get_id() == m_thread.get_id()) {
            write(job);
            return;
        }
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_jobs.size() < MaxPending || m_failure; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_jobs.push_back(std::move(job));
        m_ready.notify_one();
    }

    void work()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
                // Stopped: what was not written goes (the file is being discarded, or all of
                // it was written before).
                if (m_stopping || m_failure)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_busy = true;
            }
            m_room.notify_one();
            std::exception_ptr failure;
            try {
                if (job.page)
                    m_encodePage(job.page->page, *job.page->resources);
                else
                    write(job);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                m_busy = false;
                if (failure) {
                    m_failure = failure;
                    m_jobs.clear();
                }
            }
            m_idle.notify_all();
            m_room.notify_all();
            if (failure)
                return;
        }
    }

    void write(const Job &job)
    {
        const auto id = static_cast<std::size_t>(job.id);
        if (id >= m_offsets.size())
            m_offsets.resize(id + 1, 0);
        m_offsets[id] = m_file.size();
        std::string head;
        appendInt(head, job.id);
        head += " 0 obj\n";
        if (!job.stream) {
            m_file.write(head);
            m_file.write(job.data);
            m_file.write(std::string_view("\nendobj\n"));
        } else {
            const std::string_view bytes = deflateBytes(job.data, job.level);
            head += "<</Length ";
            appendInt(head, static_cast<long long>(bytes.size()));
            head += "/Filter/FlateDecode";
            head += job.extra;
            head += ">>stream\n";
            m_file.write(head);
            m_file.write(bytes);
            m_file.write(std::string_view("\nendstream\nendobj\n"));
        }
        m_written = m_file.size();
    }

    std::string_view deflateBytes(const std::string &data, int level)
    {
        // A level changes only on a stream just reset, which has nothing pending to flush.
        if (deflateReset(&m_zstream) != Z_OK)
            throw ReportError(QStringLiteral("Falha ao comprimir o arquivo PDF."));
        if (level != m_level) {
            if (deflateParams(&m_zstream, level, Z_DEFAULT_STRATEGY) != Z_OK)
                throw ReportError(QStringLiteral("Falha ao comprimir o arquivo PDF."));
            m_level = level;
        }
        m_packed.resize(deflateBound(&m_zstream, static_cast<uLong>(data.size())));
        m_zstream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        m_zstream.avail_in = static_cast<uInt>(data.size());
        m_zstream.next_out = reinterpret_cast<Bytef *>(m_packed.data());
        m_zstream.avail_out = static_cast<uInt>(m_packed.size());
        if (deflate(&m_zstream, Z_FINISH) != Z_STREAM_END)
            throw ReportError(QStringLiteral("Falha ao comprimir o arquivo PDF."));
        return std::string_view(m_packed.data(), m_packed.size() - m_zstream.avail_out);
    }

    // The thread's own, and the caller's after drain().
    files::AtomicFile m_file;
    z_stream m_zstream{};
    bool m_zInitialised = false;
    int m_level = ContentLevel;
    std::string m_packed;
    std::vector<std::uint64_t> m_offsets;
    std::atomic<std::uint64_t> m_written{ 0 };
    PageEncoder m_encodePage;

    std::mutex m_mutex;
    std::condition_variable m_ready; // a job or the stop
    std::condition_variable m_room; // room in the queue, or a failure
    std::condition_variable m_idle; // nothing left to do, or a failure
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // last: starts when everything above is ready
};

} // namespace

class PdfWriter::Private
{
public:
    explicit Private(const QString &path) : sink(path)
    {
        sink.setPageEncoder([this](const Page &page, const PageResources &resources) {
            encodePage(page, resources);
        });
    }

    // The page encoder uses every member below: its thread stops first.
    ~Private() { sink.stop(); }

    // Hands the page to the writer's thread, which encodes it after the pages before it. The
    // page's resources grow while the layout goes on: the thread reads a copy of them, made
    // again when a font or an image has been added.
    void addPage(const Page &page)
    {
        if (finished)
            throw ReportError(QStringLiteral("O arquivo PDF já foi concluído."));
        const PageResources &resources = page.resources();
        if (!resourcesCopy || resourcesSource != &resources
            || resourcesCopy->fonts().size() != resources.fonts().size()
            || resourcesCopy->images().size() != resources.images().size()) {
            resourcesCopy = std::make_shared<const PageResources>(resources);
            resourcesSource = &resources;
        }
        sink.encodePage(page, resourcesCopy);
        ++pagesAdded;
    }

    int allocate() { return ++objectCount; }

    void writeObject(int id, std::string body) { sink.writeObject(id, std::move(body)); }

    void writeStream(int id, std::string data, int level, std::string extra = {})
    {
        sink.writeStream(id, std::move(data), level, std::move(extra));
    }

    PdfFont &fontOf(const QRawFont &raw)
    {
        const QString identity = identityOf(raw);
        auto it = fontsByIdentity.find(identity);
        if (it != fontsByIdentity.end())
            return *it->second;
        auto font = std::make_unique<PdfFont>();
        font->raw = raw;
        font->number = static_cast<int>(fonts.size());
        font->objectId = allocate();
        fonts.push_back(std::move(font));
        fontsByIdentity.emplace(identity, fonts.back().get());
        return *fonts.back();
    }

    // The PDF font of the page resources' font `index`.
    // What the writer keeps per font of the page resources: the PDF font, and the text
    // operators of the simple texts already written in it, which a report repeats on every
    // page (captions, column titles, zero amounts). Bounded: emptied when full.
    struct FontSlot
    {
        PdfFont *font = nullptr;
        QHash<QString, std::string> runs;
    };
    static constexpr qsizetype RunCacheLimit = 4096;

    FontSlot &slotOf(const PageResources &resources, int index)
    {
        if (&resources != fontSlotResources) {
            fontSlots.clear();
            fontSlotResources = &resources;
        }
        const auto i = static_cast<std::size_t>(index);
        if (i >= fontSlots.size())
            fontSlots.resize(i + 1);
        FontSlot &slot = fontSlots[i];
        if (!slot.font)
            slot.font = &fontOf(measurer.rawFont(resources.font(index)));
        return slot;
    }

    // The image's XObject, written at its first use: (resource number, object number).
    std::pair<int, int> imageOf(const QImage &image)
    {
        auto it = images.find(image.cacheKey());
        if (it != images.end())
            return it->second;
        const int number = static_cast<int>(imageIds.size());
        const int id = writeImage(image);
        imageIds.push_back(id);
        return images.emplace(image.cacheKey(), std::make_pair(number, id)).first->second;
    }

    int writeImage(const QImage &source)
    {
        const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
        const int w = rgb.width();
        const int h = rgb.height();
        std::string pixels;
        pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        for (int y = 0; y < h; ++y)
            pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)),
                          static_cast<std::size_t>(w) * 3);
        int maskId = 0;
        if (source.hasAlphaChannel()) {
            const QImage alpha = source.convertToFormat(QImage::Format_Alpha8);
            std::string mask;
            mask.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            for (int y = 0; y < h; ++y)
                mask.append(reinterpret_cast<const char *>(alpha.constScanLine(y)),
                            static_cast<std::size_t>(w));
            maskId = allocate();
            std::string dict = "/Type/XObject/Subtype/Image/Width ";
            appendInt(dict, w);
            dict += "/Height ";
            appendInt(dict, h);
            dict += "/ColorSpace/DeviceGray/BitsPerComponent 8";
            writeStream(maskId, std::move(mask), ResourceLevel, std::move(dict));
        }
        const int id = allocate();
        std::string dict = "/Type/XObject/Subtype/Image/Width ";
        appendInt(dict, w);
        dict += "/Height ";
        appendInt(dict, h);
        dict += "/ColorSpace/DeviceRGB/BitsPerComponent 8/Interpolate true";
        if (maskId) {
            dict += "/SMask ";
            appendInt(dict, maskId);
            dict += " 0 R";
        }
        writeStream(id, std::move(pixels), ResourceLevel, std::move(dict));
        return id;
    }

    // --- content stream ---

    void beginText()
    {
        if (state.inText)
            return;
        content += "BT\n";
        state.inText = true;
        state.lineX = 0;
        state.lineY = 0;
    }

    void endText()
    {
        if (!state.inText)
            return;
        content += "ET\n";
        state.inText = false;
    }

    void setFont(PdfFont &font, double size)
    {
        if (state.font == &font && state.fontSize == size)
            return;
        content += "/F";
        appendInt(content, font.number);
        content += ' ';
        appendReal(content, size, 3);
        content += " Tf\n";
        state.font = &font;
        state.fontSize = size;
    }

    // Starts a text line at (x, y), thousandths of a point in PDF space.
    void moveText(long long x, long long y)
    {
        appendPoints(content, x - state.lineX);
        content += ' ';
        appendPoints(content, y - state.lineY);
        content += " Td ";
        state.lineX = x;
        state.lineY = y;
    }

    void setLineWidth(double mm)
    {
        const long long w = milliPoints(mm);
        if (w == state.lineWidth)
            return;
        appendPoints(content, w);
        content += " w\n";
        state.lineWidth = w;
    }

    void appendPoint(double xMm, double yMm)
    {
        appendPoints(content, milliPoints(xMm));
        content += ' ';
        appendPoints(content, pageHeight - milliPoints(yMm));
        content += ' ';
    }

    void text(const TextRun &run, const PageResources &resources)
    {
        if (run.text.isEmpty())
            return;
        if (run.clipped) {
            endText();
            const ContentState saved = state;
            content += "q ";
            appendPoints(content, milliPoints(run.clipLeft));
            content += " 0 ";
            appendPoints(content, milliPoints(run.clipRight) - milliPoints(run.clipLeft));
            content += ' ';
            appendPoints(content, pageHeight);
            content += " re W n\n";
            textRun(run, resources);
            endText();
            content += "Q\n";
            state = saved; // Q brought back the font and line width of before q
            return;
        }
        textRun(run, resources);
    }

    void textRun(const TextRun &run, const PageResources &resources)
    {
        const FontSpec &spec = resources.font(run.font);
        beginText();
        FontSlot &slot = slotOf(resources, run.font);
        PdfFont &font = *slot.font;
        const auto cached = slot.runs.constFind(run.text);
        if (cached != slot.runs.cend()) {
            setFont(font, spec.pointSize);
            moveText(milliPoints(run.x), pageHeight - milliPoints(run.baseline));
            content += *cached;
            return;
        }
        if (!measurer.simpleGlyphs(spec, run.text, glyphs)) {
            shapedRun(run, spec);
            return;
        }
        setFont(font, spec.pointSize);
        moveText(milliPoints(run.x), pageHeight - milliPoints(run.baseline));
        const std::size_t operatorStart = content.size();
        encodeSimpleRun(font);
        if (slot.runs.size() >= RunCacheLimit)
            slot.runs.clear();
        slot.runs.insert(run.text, content.substr(operatorStart));
    }

    // The text operator of the glyphs of a simple text, at the text position.
    void encodeSimpleRun(PdfFont &font)
    {
        // Where the layout puts glyph i+1 and where the font's width alone would put it differ
        // by the kerning (and by nothing else, since the widths are the measured advances).
        bool adjusted = false;
        for (const TextMeasurer::Glyph &g : glyphs) {
            const double advance = g.advance * EmToThousandths;
            const double width = font.use(g.index, advance, std::u16string_view(&g.character, 1));
            if (g.kern != 0.0 || width != advance)
                adjusted = true;
        }
        const std::size_t n = glyphs.size();
        // Room for every code escaped and an adjustment after each glyph.
        const std::size_t at = content.size();
        content.resize(at + 8 + n * (adjusted ? 36 : 4));
        char *const begin = content.data();
        char *p = begin + at;
        if (!adjusted) {
            *p++ = '(';
            for (const TextMeasurer::Glyph &g : glyphs)
                p = putCode(p, g.index);
            std::memcpy(p, ")Tj\n", 4);
            content.resize(static_cast<std::size_t>(p + 4 - begin));
            return;
        }
        *p++ = '[';
        *p++ = '(';
        for (std::size_t i = 0; i < n; ++i) {
            const TextMeasurer::Glyph &g = glyphs[i];
            p = putCode(p, g.index);
            if (i + 1 == n)
                break;
            const double adjustment = font.widths[g.index] - (g.advance + g.kern) * EmToThousandths;
            const long long scaled = std::llround(adjustment * 1e6);
            if (scaled != 0) {
                *p++ = ')';
                p = putScaled(p, scaled, 6);
                *p++ = '(';
            }
        }
        std::memcpy(p, ")]TJ\n", 5);
        content.resize(static_cast<std::size_t>(p + 5 - begin));
    }

    // A text that Qt shapes: its glyphs at Qt's positions. When the glyphs are the characters
    // one for one, in order, each glyph maps to its character; otherwise (ligatures, composed
    // marks, right-to-left scripts) the run carries its text as ActualText.
    void shapedRun(const TextRun &run, const FontSpec &spec)
    {
        const QList<QGlyphRun> shaped = measurer.shapedGlyphs(spec, run.text);
        qsizetype glyphCount = 0;
        bool missing = false; // a character no font has: the missing glyph cannot name it
        for (const QGlyphRun &glyphRun : shaped) {
            const QList<quint32> indexes = glyphRun.glyphIndexes();
            glyphCount += indexes.size();
            missing = missing || indexes.contains(0u);
        }
        bool oneForOne = glyphCount == run.text.size() && !missing;
        for (const QChar c : run.text) {
            const QChar::Direction d = c.direction();
            if (c.isSurrogate() || d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE
                || d == QChar::DirRLO || d == QChar::DirRLI)
                oneForOne = false;
        }
        if (!oneForOne) {
            content += "/Span<</ActualText";
            content += textString(run.text);
            content += ">>BDC\n";
        }
        qsizetype character = 0;
        const double mmPerUnit = pointsToMm(spec.pointSize) / TextMeasurer::EmUnits;
        for (const QGlyphRun &glyphRun : shaped) {
            const QRawFont raw = glyphRun.rawFont();
            const QList<quint32> indexes = glyphRun.glyphIndexes();
            const QList<QPointF> positions = glyphRun.positions();
            if (indexes.isEmpty() || indexes.size() != positions.size())
                continue;
            PdfFont &font = fontOf(raw);
            const double em = raw.pixelSize() > 0 ? raw.pixelSize() : TextMeasurer::EmUnits;
            setFont(font, spec.pointSize * em / TextMeasurer::EmUnits);
            const QList<QPointF> advances =
                    raw.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
            for (qsizetype i = 0; i < indexes.size(); ++i, ++character) {
                const char16_t c = oneForOne ? run.text[character].unicode() : 0;
                font.use(indexes[i], advances.value(i).x() / em * 1000.0,
                         oneForOne ? std::u16string_view(&c, 1) : std::u16string_view());
            }
            bool open = false;
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                const QPointF &p = positions[i];
                if (i == 0 || p.y() != positions[i - 1].y()) {
                    if (open)
                        content += ")]TJ\n";
                    moveText(milliPoints(run.x + p.x() * mmPerUnit),
                             pageHeight - milliPoints(run.baseline + p.y() * mmPerUnit));
                    content += "[(";
                    open = true;
                } else {
                    const double natural = font.widths[indexes[i - 1]];
                    const double wanted = (p.x() - positions[i - 1].x()) / em * 1000.0;
                    const long long scaled = std::llround((natural - wanted) * 1e6);
                    if (scaled != 0) {
                        content += ')';
                        appendScaled(content, scaled, 6);
                        content += '(';
                    }
                }
                appendCode(content, indexes[i]);
            }
            if (open)
                content += ")]TJ\n";
        }
        if (!oneForOne)
            content += "EMC\n";
    }

    void line(const LineItem &l)
    {
        endText();
        setLineWidth(l.width);
        appendPoint(l.x1, l.y1);
        content += "m ";
        appendPoint(l.x2, l.y2);
        content += "l S\n";
    }

    void rect(const RectItem &r)
    {
        endText();
        if (!r.filled)
            setLineWidth(r.penWidth);
        appendPoint(r.box.left, r.box.bottom());
        appendPoints(content, milliPoints(r.box.right()) - milliPoints(r.box.left));
        content += ' ';
        appendPoints(content, milliPoints(r.box.bottom()) - milliPoints(r.box.top));
        content += r.filled ? " re f\n" : " re S\n";
    }

    void image(const ImageItem &item, const PageResources &resources)
    {
        endText();
        const auto [number, id] = imageOf(resources.image(item.image));
        (void)id;
        content += "q ";
        appendPoints(content, milliPoints(item.box.right()) - milliPoints(item.box.left));
        content += " 0 0 ";
        appendPoints(content, milliPoints(item.box.bottom()) - milliPoints(item.box.top));
        content += ' ';
        appendPoint(item.box.left, item.box.bottom());
        content += "cm /Im";
        appendInt(content, number);
        content += " Do Q\n";
    }

    // On the writer's thread: the page's content stream and page object.
    void encodePage(const Page &page, const PageResources &resources)
    {
        content.clear();
        state = ContentState();
        pageHeight = milliPoints(resources.paperHeight());
        page.forEach([&](const DisplayItem &item) {
            if (const auto *t = std::get_if<TextRun>(&item))
                text(*t, resources);
            else if (const auto *l = std::get_if<LineItem>(&item))
                line(*l);
            else if (const auto *r = std::get_if<RectItem>(&item))
                rect(*r);
            else if (const auto *i = std::get_if<ImageItem>(&item))
                image(*i, resources);
        });
        endText();

        const int contentId = allocate();
        const std::size_t contentSize = content.size();
        writeStream(contentId, std::move(content), ContentLevel);
        content = std::string();
        content.reserve(contentSize);
        const int pageId = allocate();
        std::string body = "<</Type/Page/Parent 2 0 R/Resources 3 0 R/MediaBox[0 0 ";
        appendPoints(body, milliPoints(resources.paperWidth()));
        body += ' ';
        appendPoints(body, pageHeight);
        body += "]/Contents ";
        appendInt(body, contentId);
        body += " 0 R>>";
        writeObject(pageId, body);
        pageIds.push_back(pageId);
        for (const OutlineEntry &entry : page.outline())
            bookmarks.push_back({ entry.title, pageId, pageHeight - milliPoints(entry.top) });
    }

    // The document outline (the viewer's bookmarks): one entry per outline entry of the pages,
    // in page order, each opening its page at the entry's top. Returns the root's id, 0 when
    // there is none.
    int writeOutline()
    {
        if (bookmarks.empty())
            return 0;
        const int root = allocate();
        std::vector<int> ids;
        ids.reserve(bookmarks.size());
        for (std::size_t i = 0; i < bookmarks.size(); ++i)
            ids.push_back(allocate());
        for (std::size_t i = 0; i < bookmarks.size(); ++i) {
            const Bookmark &b = bookmarks[i];
            std::string item = "<</Title" + textString(b.title) + "/Parent ";
            appendInt(item, root);
            item += " 0 R";
            if (i > 0) {
                item += "/Prev ";
                appendInt(item, ids[i - 1]);
                item += " 0 R";
            }
            if (i + 1 < ids.size()) {
                item += "/Next ";
                appendInt(item, ids[i + 1]);
                item += " 0 R";
            }
            item += "/Dest[";
            appendInt(item, b.pageId);
            item += " 0 R/XYZ 0 ";
            appendPoints(item, b.top);
            item += " null]>>";
            writeObject(ids[i], item);
        }
        std::string dict = "<</Type/Outlines/First ";
        appendInt(dict, ids.front());
        dict += " 0 R/Last ";
        appendInt(dict, ids.back());
        dict += " 0 R/Count ";
        appendInt(dict, static_cast<long long>(ids.size()));
        dict += ">>";
        writeObject(root, dict);
        return root;
    }

    // --- the end of the document ---

    void writeFont(PdfFont &font)
    {
        const pdf::FontFile file = pdf::readFontFile(font.raw);
        std::vector<unsigned> glyphs = font.used;
        std::sort(glyphs.begin(), glyphs.end());

        // The subset's tag: six capitals that differ between the fonts of the document.
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(file.postScriptName);
        hash.addData(QByteArray::number(font.number));
        for (const unsigned g : glyphs)
            hash.addData(QByteArray::number(g));
        const QByteArray digest = hash.result();
        std::string name;
        for (int i = 0; i < 6; ++i)
            name += static_cast<char>('A' + static_cast<unsigned char>(digest[i]) % 26);
        name += '+';
        name += file.postScriptName.isEmpty() ? std::string("Font") + std::to_string(font.number)
                                              : file.postScriptName.toStdString();

        int fontFileId = 0;
        if (!file.sfnt.isEmpty()) {
            const QByteArray subset = pdf::subsetFontFile(file.sfnt, glyphs);
            fontFileId = allocate();
            std::string extra = "/Length1 ";
            appendInt(extra, subset.size());
            writeStream(fontFileId, subset.toStdString(), ResourceLevel, std::move(extra));
        }

        const int descriptorId = allocate();
        std::string d = "<</Type/FontDescriptor/FontName/" + name + "/Flags ";
        appendInt(d,
                  (file.fixedPitch ? 1 : 0) | (file.serif ? 2 : 0) | 32
                          | (file.italicAngle != 0.0 ? 64 : 0));
        d += "/FontBBox[";
        for (int i = 0; i < 4; ++i) {
            appendReal(d, file.bbox[i], 0);
            d += i < 3 ? " " : "]";
        }
        d += "/ItalicAngle ";
        appendReal(d, file.italicAngle, 2);
        d += "/Ascent ";
        appendReal(d, file.ascent, 0);
        d += "/Descent ";
        appendReal(d, file.descent, 0);
        d += "/CapHeight ";
        appendReal(d, file.capHeight, 0);
        // The font file does not state its stem width; viewers use it only for substitutes.
        d += file.weight >= 600 ? "/StemV 120" : "/StemV 80";
        if (fontFileId) {
            d += "/FontFile2 ";
            appendInt(d, fontFileId);
            d += " 0 R";
        }
        d += ">>";
        writeObject(descriptorId, d);

        // Widths of consecutive glyph ids in one array each.
        const int cidId = allocate();
        std::string c = "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name
                + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement "
                  "0>>/FontDescriptor ";
        appendInt(c, descriptorId);
        c += " 0 R/CIDToGIDMap/Identity/W[";
        for (std::size_t i = 0; i < glyphs.size();) {
            appendInt(c, glyphs[i]);
            c += '[';
            std::size_t j = i;
            do {
                if (j > i)
                    c += ' ';
                appendReal(c, font.widths[glyphs[j]], 8);
                ++j;
            } while (j < glyphs.size() && glyphs[j] == glyphs[j - 1] + 1);
            c += ']';
            i = j;
        }
        c += "]>>";
        writeObject(cidId, c);

        const int toUnicodeId = allocate();
        const std::string cmap = toUnicode(font, glyphs);
        writeStream(toUnicodeId, cmap, ResourceLevel);

        std::string t = "<</Type/Font/Subtype/Type0/BaseFont/" + name
                + "/Encoding/Identity-H/DescendantFonts[";
        appendInt(t, cidId);
        t += " 0 R]/ToUnicode ";
        appendInt(t, toUnicodeId);
        t += " 0 R>>";
        writeObject(font.objectId, t);
    }

    static std::string toUnicode(const PdfFont &font, const std::vector<unsigned> &glyphs)
    {
        std::vector<unsigned> mapped;
        for (const unsigned g : glyphs)
            if (!font.texts[g].empty())
                mapped.push_back(g);
        std::string out = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                          "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
        for (std::size_t i = 0; i < mapped.size(); i += 100) {
            const std::size_t end = std::min(mapped.size(), i + 100);
            appendInt(out, static_cast<long long>(end - i));
            out += " beginbfchar\n";
            for (std::size_t k = i; k < end; ++k) {
                QByteArray code;
                code.append(static_cast<char>(mapped[k] >> 8));
                code.append(static_cast<char>(mapped[k] & 0xff));
                QByteArray text;
                for (const char16_t u : font.texts[mapped[k]]) {
                    text.append(static_cast<char>(u >> 8));
                    text.append(static_cast<char>(u & 0xff));
                }
                out += '<';
                appendHex(out, code);
                out += "><";
                appendHex(out, text);
                out += ">\n";
            }
            out += "endbfchar\n";
        }
        out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
        return out;
    }

    void finish(const PdfInfo &info)
    {
        if (finished)
            throw ReportError(QStringLiteral("O arquivo PDF já foi concluído."));
        finished = true;
        // Every page encoded: from here on the fonts and the page list are this thread's.
        sink.drain();
        for (const auto &font : fonts)
            writeFont(*font);

        std::string resources = "<</ProcSet[/PDF/Text/ImageB/ImageC]";
        if (!fonts.empty()) {
            resources += "/Font<<";
            for (const auto &font : fonts) {
                resources += "/F";
                appendInt(resources, font->number);
                resources += ' ';
                appendInt(resources, font->objectId);
                resources += " 0 R";
            }
            resources += ">>";
        }
        if (!imageIds.empty()) {
            resources += "/XObject<<";
            for (std::size_t i = 0; i < imageIds.size(); ++i) {
                resources += "/Im";
                appendInt(resources, static_cast<long long>(i));
                resources += ' ';
                appendInt(resources, imageIds[i]);
                resources += " 0 R";
            }
            resources += ">>";
        }
        resources += ">>";
        writeObject(3, resources);

        std::string pages = "<</Type/Pages/Count ";
        appendInt(pages, static_cast<long long>(pageIds.size()));
        pages += "/Kids[";
        for (std::size_t i = 0; i < pageIds.size(); ++i) {
            if (i > 0)
                pages += (i % 16 == 0) ? '\n' : ' ';
            appendInt(pages, pageIds[i]);
            pages += " 0 R";
        }
        pages += "]>>";
        writeObject(2, pages);

        const QDateTime created =
                info.created.isValid() ? info.created : QDateTime::currentDateTime();
        const int infoId = allocate();
        std::string dict = "<<";
        if (!info.title.isEmpty())
            dict += "/Title" + textString(info.title);
        if (!info.author.isEmpty())
            dict += "/Author" + textString(info.author);
        if (!info.creator.isEmpty())
            dict += "/Creator" + textString(info.creator);
        dict += "/Producer(Norva)/CreationDate" + pdfDate(created) + ">>";
        writeObject(infoId, dict);

        const int outline = writeOutline();
        if (outline == 0) {
            writeObject(1, "<</Type/Catalog/Pages 2 0 R>>");
        } else {
            std::string catalog = "<</Type/Catalog/Pages 2 0 R/Outlines ";
            appendInt(catalog, outline);
            catalog += " 0 R/PageMode/UseOutlines>>";
            writeObject(1, catalog);
        }

        sink.drain();
        files::AtomicFile &file = sink.file();
        std::vector<std::uint64_t> offsets = sink.offsets();
        offsets.resize(static_cast<std::size_t>(objectCount) + 1, 0);
        const std::uint64_t xref = file.size();
        std::string table = "xref\n0 ";
        appendInt(table, static_cast<long long>(offsets.size()));
        table += "\n0000000000 65535 f \n";
        char entry[32];
        for (std::size_t i = 1; i < offsets.size(); ++i) {
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                          static_cast<unsigned long long>(offsets[i]));
            table += entry;
        }
        QCryptographicHash id(QCryptographicHash::Md5);
        id.addData(file.path().toUtf8());
        id.addData(created.toString(Qt::ISODateWithMs).toUtf8());
        id.addData(QByteArray::number(static_cast<qulonglong>(xref)));
        std::string hexId;
        appendHex(hexId, id.result());
        table += "trailer\n<</Size ";
        appendInt(table, static_cast<long long>(offsets.size()));
        table += "/Root 1 0 R/Info ";
        appendInt(table, infoId);
        table += " 0 R/ID[<" + hexId + "><" + hexId + ">]>>\nstartxref\n";
        appendInt(table, static_cast<long long>(xref));
        table += "\n%%EOF\n";
        file.write(table);
        file.commit();
    }

    // The caller's side.
    int pagesAdded = 0;
    const PageResources *resourcesSource = nullptr;
    std::shared_ptr<const PageResources> resourcesCopy;

    // The writer thread's side until finish() has drained it. Its own measurer: the shared
    // one belongs to the GUI thread, which lays out the next pages meanwhile.
    TextMeasurer measurer;
    int objectCount = 3; // 1 to 3: catalog, page tree, resources
    std::vector<int> pageIds;
    struct Bookmark
    {
        QString title;
        int pageId;
        long long top; // milli-points from the page's bottom edge
    };
    std::vector<Bookmark> bookmarks;
    std::vector<std::unique_ptr<PdfFont>> fonts;
    std::unordered_map<QString, PdfFont *> fontsByIdentity;
    const PageResources *fontSlotResources = nullptr;
    std::vector<FontSlot> fontSlots;
    std::unordered_map<qint64, std::pair<int, int>> images;
    std::vector<int> imageIds;
    bool finished = false;

    std::string content;
    ContentState state;
    long long pageHeight = 0;
    std::vector<TextMeasurer::Glyph> glyphs;

    ObjectSink sink; // last: its thread starts when everything above is ready
};

// A failure of the file itself reaches the caller as every failure of the engine does.
template<class Step>
auto asReportError(Step &&step)
{
    try {
        return step();
    } catch (const files::FileError &e) {
        throw ReportError(QString::fromUtf8(e.what()));
    }
}

PdfWriter::PdfWriter(const QString &path)
    : d(asReportError([&] { return std::make_unique<Private>(path); }))
{ }

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const Page &page)
{
    try {
        asReportError([&] { d->addPage(page); });
    } catch (...) {
        d->sink.discard();
        throw;
    }
}

int PdfWriter::pageCount() const
{
    return d->pagesAdded;
}

std::uint64_t PdfWriter::size() const
{
    return d->sink.size();
}

void PdfWriter::finish(const PdfInfo &info)
{
    try {
        asReportError([&] { d->finish(info); });
    } catch (...) {
        d->sink.discard();
        throw;
    }
}

} // namespace norva::reporting

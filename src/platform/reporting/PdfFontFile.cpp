// TrueType files from Qt's raw fonts, and their subsets through hb-subset.
#include "PdfFontFile_p.h"

#include "ReportError.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <memory>

namespace norva::reporting::pdf {

namespace {

// The tables a PDF viewer uses of an embedded TrueType font: no character map (the PDF maps
// codes to glyphs itself), no names (the PDF names the font), no hinting (viewers scale the
// outlines themselves; the instructions would be a third of the file).
constexpr std::array<const char *, 8> EmbeddedTables = { "OS/2", "glyf", "head", "hhea",
                                                         "hmtx", "loca", "maxp", "post" };

// Reads a big-endian unsigned 16-bit value; a read that would pass the end of `t` gives 0 instead,
// so truncated tables yield zeros rather than out-of-range reads.
quint16 u16(const QByteArray &t, qsizetype at)
{
    if (at + 2 > t.size())
        return 0;
    return static_cast<quint16>((static_cast<quint8>(t[at]) << 8) | static_cast<quint8>(t[at + 1]));
}

qint16 s16(const QByteArray &t, qsizetype at)
{
    return static_cast<qint16>(u16(t, at));
}

quint32 u32(const QByteArray &t, qsizetype at)
{
    // Two 16-bit halves, high first; a half past the end reads as 0.
    return (static_cast<quint32>(u16(t, at)) << 16) | u16(t, at + 2);
}

void put16(QByteArray &out, quint16 v)
{
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xff));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, static_cast<quint16>(v >> 16));
    put16(out, static_cast<quint16>(v & 0xffff));
}

// OpenType table checksum: the sum of big-endian 32-bit words, wrapping modulo 2^32, with the last
// word zero-padded; for bytes 01 02 03 04 05 it is 0x01020304 + 0x05000000 = 0x06020304.
quint32 checksum(const QByteArray &table)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (qsizetype k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < table.size() ? static_cast<quint8>(table[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// The OpenType table directory and the tables, each padded to four bytes.
QByteArray assemble(const std::vector<std::pair<QByteArray, QByteArray>> &tables)
{
    // searchRange, entrySelector and rangeShift come from the largest power of two not above the
    // table count: 8 tables give 128, 3 and 0; 7 tables give 64, 2 and 48.
    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 log2 = 0;
    while (power * 2 <= count) {
        power = static_cast<quint16>(power * 2);
        ++log2;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, static_cast<quint16>(power * 16));
    put16(out, log2);
    put16(out, static_cast<quint16>(count * 16 - power * 16));
    // The tables start after the 12-byte header and 16 bytes per directory entry (8 tables: 140),
    // and each offset advances by the size rounded up to 4, matching the padding written below.
    quint32 offset = 12 + 16u * count;
    for (const auto &[tag, data] : tables) {
        out.append(tag);
        put32(out, checksum(data));
        put32(out, offset);
        put32(out, static_cast<quint32>(data.size()));
        offset += static_cast<quint32>((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto &[tag, data] : tables) {
        out.append(data);
        out.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    return out;
}

// nameID 6 of the 'name' table, from a Windows (UTF-16) or Macintosh (Roman) record.
QByteArray postScriptNameOf(const QByteArray &name)
{
    // The 'name' header holds the record count at byte 2 and the start of string storage at byte
    // 4; record offsets are relative to that start.
    const quint16 count = u16(name, 2);
    const quint16 strings = u16(name, 4);
    for (quint16 i = 0; i < count; ++i) {
        // Records are 12 bytes from byte 6: nameID at +6, length at +8, string offset at +10.
        const qsizetype record = 6 + 12 * i;
        const quint16 platform = u16(name, record);
        const quint16 id = u16(name, record + 6);
        const quint16 length = u16(name, record + 8);
        const quint16 offset = u16(name, record + 10);
        if (id != 6 || strings + offset + length > name.size())
            continue;
        const QByteArray raw = name.mid(strings + offset, length);
        QByteArray text;
        // Platforms 0 and 3 hold UTF-16BE. Characters above U+00FF become '?', which the filter
        // below drops; other platforms are taken byte for byte.
        if (platform == 3 || platform == 0) {
            for (qsizetype k = 0; k + 1 < raw.size(); k += 2)
                text.append(raw[k] == 0 ? raw[k + 1] : '?');
        } else {
            text = raw;
        }
        QByteArray clean;
        for (const char c : text)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                || c == '-')
                clean.append(c);
        // A record that cleans to nothing falls through to the next nameID 6 record.
        if (!clean.isEmpty())
            return clean;
    }
    return {};
}

struct BlobDeleter
{
    void operator()(hb_blob_t *b) const { hb_blob_destroy(b); }
};
struct FaceDeleter
{
    void operator()(hb_face_t *f) const { hb_face_destroy(f); }
};
struct InputDeleter
{
    void operator()(hb_subset_input_t *i) const { hb_subset_input_destroy(i); }
};

} // namespace

FontFile readFontFile(const QRawFont &font)
{
    FontFile out;
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    for (const char *tag : EmbeddedTables) {
        QByteArray data = font.fontTable(tag);
        if (!data.isEmpty())
            tables.emplace_back(QByteArray(tag, 4), std::move(data));
    }
    const auto table = [&](const char *tag) {
        for (const auto &[t, data] : tables)
            if (t == tag)
                return data;
        return QByteArray();
    };
    const QByteArray head = table("head");
    const QByteArray hhea = table("hhea");
    // Without 'glyf' and 'loca', or with 'head' and 'hhea' too short for the fields read below,
    // the default FontFile with an empty sfnt is returned.
    if (table("glyf").isEmpty() || table("loca").isEmpty() || head.size() < 54 || hhea.size() < 36)
        return out;

    // unitsPerEm is at 'head' byte 18 and is raised to at least 16 before dividing; at 2048 units,
    // 1024 becomes 500 thousandths.
    const double unitsPerEm = std::max<quint16>(u16(head, 18), 16);
    const auto thousandths = [&](double units) {
        return units * 1000.0 / unitsPerEm;
    };
    // xMin, yMin, xMax and yMax of 'head'.
    out.bbox[0] = thousandths(s16(head, 36));
    out.bbox[1] = thousandths(s16(head, 38));
    out.bbox[2] = thousandths(s16(head, 40));
    out.bbox[3] = thousandths(s16(head, 42));
    out.ascent = thousandths(s16(hhea, 4));
    out.descent = thousandths(s16(hhea, 6));
    // sCapHeight exists only from OS/2 version 2; older fonts take the ascent instead.
    out.capHeight = out.ascent;
    const QByteArray os2 = table("OS/2");
    if (os2.size() >= 90 && u16(os2, 0) >= 2)
        out.capHeight = thousandths(s16(os2, 88));
    if (os2.size() >= 6)
        out.weight = u16(os2, 4);
    // The high byte of sFamilyClass is the class id; ids 1 to 7 count as serif.
    if (os2.size() >= 32)
        out.serif = (u16(os2, 30) >> 8) >= 1 && (u16(os2, 30) >> 8) <= 7;
    const QByteArray post = table("post");
    if (post.size() >= 16) {
        // italicAngle is a signed 16.16 fixed value, so 0xFFF40000 gives -12.0 degrees.
        out.italicAngle = static_cast<qint32>(u32(post, 4)) / 65536.0;
        out.fixedPitch = u32(post, 12) != 0;
    }
    // 'name' is read from the font directly, because it is not among the embedded tables.
    out.postScriptName = postScriptNameOf(font.fontTable("name"));
    if (out.postScriptName.isEmpty()) {
        // The fallback keeps only ASCII letters and digits, so the joining '-' is dropped as well:
        // "DejaVu Sans" and "Bold" give "DejaVuSansBold".
        for (const QChar c : font.familyName() + QLatin1Char('-') + font.styleName())
            if (c.isLetterOrNumber() && c.unicode() < 0x80)
                out.postScriptName.append(static_cast<char>(c.unicode()));
    }
    // The tables are in EmbeddedTables order, which is already sorted by tag bytes, as the
    // directory requires.
    out.sfnt = assemble(tables);
    return out;
}

QByteArray subsetFontFile(const QByteArray &sfnt, const std::vector<unsigned> &glyphs)
{
    // The blob points into `sfnt` without copying it, so `sfnt` must outlive the blob and the
    // face. The unique_ptrs are destroyed in reverse order, so the face is released before its
    // blob.
    std::unique_ptr<hb_blob_t, BlobDeleter> blob(
            hb_blob_create(sfnt.constData(), static_cast<unsigned>(sfnt.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    std::unique_ptr<hb_face_t, FaceDeleter> face(hb_face_create(blob.get(), 0));
    std::unique_ptr<hb_subset_input_t, InputDeleter> input(hb_subset_input_create_or_fail());
    if (!input)
        throw ReportError(QStringLiteral("Não há memória para incluir as fontes no arquivo PDF."));
    hb_set_t *set = hb_subset_input_glyph_set(input.get());
    // Glyph 0, the missing glyph, is always kept.
    hb_set_add(set, 0);
    for (const unsigned g : glyphs)
        hb_set_add(set, g);
    // The PDF's codes are the glyph ids: they must not be renumbered.
    hb_subset_input_set_flags(input.get(),
                              HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    std::unique_ptr<hb_face_t, FaceDeleter> subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset)
        throw ReportError(QStringLiteral("Não foi possível incluir uma fonte no arquivo PDF."));
    std::unique_ptr<hb_blob_t, BlobDeleter> result(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char *data = hb_blob_get_data(result.get(), &length);
    if (!data || length == 0)
        throw ReportError(QStringLiteral("Não foi possível incluir uma fonte no arquivo PDF."));
    // The bytes are copied out before `result` and `subset` release the subset's memory on return.
    return QByteArray(data, static_cast<qsizetype>(length));
}

} // namespace norva::reporting::pdf

// The compact encoding of page display lists: every kind of item comes back as it went in, and
// a line of text costs a few bytes beyond its characters.
#include "platform/reporting/DisplayList.h"
#include "platform/reporting/ReportError.h"

#include <gtest/gtest.h>

using namespace norva::reporting;

namespace {

std::shared_ptr<PageResources> a4()
{
    return std::make_shared<PageResources>(210.0, 297.0);
}

TEST(DisplayList, ItemsComeBackAsTheyWentIn)
{
    // Coordinates in whole micrometres survive exactly, negative ones and jumps upwards too.
    const std::vector<DisplayItem> items = {
        TextRun{ 6.35, 10.123, 0, QStringLiteral("Relatório"), false, 0, 0 },
        TextRun{ -2.5, 10.123, 3, QStringLiteral("Razão Social — “ç” 日本"), true, -1.0, 30.25 },
        LineItem{ 7.15, 25.45, 204.75, 25.45, 0.265 },
        RectItem{ Box{ 27.25, 39.475, 3.0, 3.0 }, 0.265, false },
        RectItem{ Box{ 0.0, 1.0, 2.0, 3.0 }, 0.0, true },
        ImageItem{ Box{ 7.95, 7.65, 41.0, 16.1 }, 2 },
        TextRun{ 100.0, 5.0, 1, QString(), false, 0, 0 },
        LineItem{ 10.0, 290.0, 20.0, 280.0, 0.5 },
    };
    PageBuilder builder;
    EXPECT_TRUE(builder.isEmpty());
    for (const DisplayItem &item : items)
        builder.add(item);
    EXPECT_FALSE(builder.isEmpty());
    const Page page = builder.finish(7, a4());
    EXPECT_EQ(page.number(), 7);
    EXPECT_FALSE(page.isBlank());
    EXPECT_EQ(page.items(), items);
    EXPECT_TRUE(builder.isEmpty()); // ready for the next page

    const Page next = builder.finish(8, a4());
    EXPECT_TRUE(next.isBlank());
}

TEST(DisplayList, ResourcesAreSharedByIndex)
{
    PageResources resources(210.0, 297.0);
    const FontSpec regular = FontSpec::regular(8);
    EXPECT_EQ(resources.fontIndex(regular), 0);
    EXPECT_EQ(resources.fontIndex(FontSpec::bolded(8)), 1);
    EXPECT_EQ(resources.fontIndex(regular), 0);
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QImage sameLogo = logo; // a shared copy is the same image
    EXPECT_EQ(resources.imageIndex(logo), 0);
    EXPECT_EQ(resources.imageIndex(sameLogo), 0);
    QImage other(4, 4, QImage::Format_RGB32);
    other.fill(Qt::red);
    EXPECT_EQ(resources.imageIndex(other), 1);
    EXPECT_EQ(resources.images().size(), 2u);
}

TEST(DisplayList, ALineOfTextCostsLittleMoreThanItsCharacters)
{
    // A detail line of five right-aligned fields, 60 lines: what a page of a listing holds.
    PageBuilder builder;
    std::size_t characters = 0;
    for (int line = 0; line < 60; ++line) {
        for (int field = 0; field < 5; ++field) {
            const QString text = QStringLiteral("%1.234,%2")
                                         .arg(line * 7 + field)
                                         .arg(line % 100, 2, 10, QLatin1Char('0'));
            characters += static_cast<std::size_t>(text.size());
            builder.add(TextRun{ 6.35 + 40.0 * field, 50.0 + 3.7 * line, field % 2, text, false, 0,
                                 0 });
        }
    }
    const Page page = builder.finish(1, a4());
    const std::size_t overhead = page.byteSize() - sizeof(Page) - characters;
    EXPECT_LE(overhead, 300u * 10u) << "bytes beyond the characters: " << overhead;
}

TEST(DisplayList, CorruptBytesAreRefusedNotReadPastTheirEnd)
{
    const std::vector<std::vector<std::uint8_t>> corrupt = {
        { 0x01, 0x00, 0x02 }, // a text cut short in its coordinates
        { 0x01, 0x00, 0x02, 0x02, 0x7f, 0x41 }, // a text longer than what follows
        { 0x09 }, // no such item
        { 0x02, 0xff, 0xff, 0xff }, // a number that never ends
    };
    for (const auto &bytes : corrupt) {
        const Page page(1, a4(), bytes);
        EXPECT_THROW(page.items(), ReportError) << "first byte " << int(bytes.front());
    }
}

} // namespace

// The demo logos: BMP files, with and without the ERP's 8-byte header.
#include "erpdb/demo/DemoLogo.h"

#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace norva::erpdb;

TEST(DemoLogo, EveryDesignIsAPlainBmp)
{
    for (LogoDesign design : { LogoDesign::Gear, LogoDesign::Bolt, LogoDesign::Truck }) {
        SCOPED_TRACE(int(design));
        const QByteArray bmp = drawLogoBmp(design);
        ASSERT_TRUE(bmp.startsWith("BM"));
        // The BMP file header states the file size at offset 2.
        EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 2), quint32(bmp.size()));
        const QImage image = QImage::fromData(bmp, "BMP");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(240, 90));
        // Something was drawn: not every pixel is the white background.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixel(x, y) != qRgb(255, 255, 255);
        }
        EXPECT_TRUE(drawn);
    }
    EXPECT_NE(drawLogoBmp(LogoDesign::Gear), drawLogoBmp(LogoDesign::Truck));
    EXPECT_EQ(drawLogoBmp(LogoDesign::Bolt), drawLogoBmp(LogoDesign::Bolt));
}

TEST(DemoLogo, HeaderVariantDecodesAfterEightBytes)
{
    const QByteArray bmp = drawLogoBmp(LogoDesign::Gear);
    const QByteArray stored = withLogoHeader(bmp);
    ASSERT_EQ(stored.size(), bmp.size() + 8);
    EXPECT_EQ(qFromLittleEndian<quint16>(stored.constData()), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(stored.constData() + 2), 0x0100);
    EXPECT_EQ(qFromLittleEndian<quint32>(stored.constData() + 4), quint32(bmp.size()));
    EXPECT_EQ(stored.mid(8), bmp);
    EXPECT_FALSE(QImage::fromData(stored.mid(8), "BMP").isNull());
    // Read from its first byte, the header variant is no BMP: readers must skip the header.
    EXPECT_TRUE(QImage::fromData(stored, "BMP").isNull());
}

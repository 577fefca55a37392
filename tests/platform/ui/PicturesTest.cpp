// The pictures of the buttons and dialogs: each one is found in the resources and drawn at every
// size and screen ratio the windows ask for, keeps its proportions in a box of other ones, and
// no two pictures look alike.
#include "support/UiTestFixture.h"

#include "platform/ui/Pictures.h"

#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

using norva::test::UiTest;
using norva::ui::allPictures;
using norva::ui::Picture;
using norva::ui::Pictures;

namespace {

// The sizes the windows ask for: the preview's tool bar (24), the tool bars of the forms and
// the preview's page buttons (16), the pictures of the list windows' buttons (12), the date
// field's calendar (14) and the error dialog's sign (53 × 57).
const QSize kSizes[] = { QSize(24, 24), QSize(16, 16), QSize(12, 12), QSize(14, 14),
                         QSize(53, 57) };

// Share of the pixels of image that are not fully transparent.
double paintedShare(const QImage &image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++painted;
    return double(painted) / (image.width() * image.height());
}

bool columnIsBlank(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) > 0)
            return false;
    return true;
}

class PicturesTest : public UiTest
{
};

TEST_F(PicturesTest, EveryPictureIsDrawnAtEverySizeAndRatioTheWindowsUse)
{
    for (Picture picture : allPictures) {
        SCOPED_TRACE(Pictures::path(picture).toStdString());
        EXPECT_TRUE(QFile::exists(Pictures::path(picture)));
        for (QSize size : kSizes) {
            for (qreal ratio : { 1.0, 1.5, 2.0 }) {
                SCOPED_TRACE(testing::Message()
                             << size.width() << "x" << size.height() << " @" << ratio);
                const QPixmap pixmap = Pictures::pixmap(picture, size, ratio);
                ASSERT_FALSE(pixmap.isNull());
                EXPECT_EQ(pixmap.size(),
                          QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)));
                EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), size);
                // A drawing on a transparent ground: something drawn, and the ground showing.
                const double share = paintedShare(pixmap.toImage());
                EXPECT_GT(share, 0.05);
                EXPECT_LT(share, 1.0);
            }
        }
    }
}

TEST_F(PicturesTest, IconsHoldThePictureForBothScreenRatios)
{
    for (Picture picture : allPictures) {
        SCOPED_TRACE(Pictures::path(picture).toStdString());
        const QIcon icon = Pictures::icon(picture, QSize(16, 16));
        ASSERT_FALSE(icon.isNull());
        const QPixmap single = icon.pixmap(QSize(16, 16), 1.0);
        const QPixmap dual = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(single.size(), QSize(16, 16));
        EXPECT_EQ(dual.size(), QSize(32, 32));
        // Drawn at 2×, not the 1× drawing enlarged.
        EXPECT_TRUE(dual.toImage() == Pictures::pixmap(picture, QSize(16, 16), 2.0).toImage());
        EXPECT_TRUE(single.toImage() == Pictures::pixmap(picture, QSize(16, 16), 1.0).toImage());
    }
}

TEST_F(PicturesTest, NoTwoPicturesLookAlike)
{
    for (QSize size : { QSize(12, 12), QSize(16, 16), QSize(24, 24) }) {
        QSet<QString> paths;
        QList<QImage> images;
        for (Picture picture : allPictures) {
            paths.insert(Pictures::path(picture));
            images.append(Pictures::pixmap(picture, size).toImage());
        }
        EXPECT_EQ(paths.size(), qsizetype(std::size(allPictures)));
        for (qsizetype a = 0; a < images.size(); ++a)
            for (qsizetype b = a + 1; b < images.size(); ++b)
                EXPECT_FALSE(images[a] == images[b])
                        << "pictures " << a << " and " << b << " at " << size.width();
    }
}

TEST_F(PicturesTest, APictureKeepsItsProportionsCentredInAWiderBox)
{
    // The sign is drawn on a 53 × 57 grid: in a box about twice as wide it keeps its width,
    // with blank bands on both sides, instead of being stretched.
    const QImage wide = Pictures::pixmap(Picture::Warning, QSize(107, 57)).toImage();
    const QImage own = Pictures::pixmap(Picture::Warning, QSize(53, 57)).toImage();
    ASSERT_FALSE(wide.isNull() || own.isNull());
    for (int x : { 0, 20, 86, 106 })
        EXPECT_TRUE(columnIsBlank(wide, x)) << x;
    EXPECT_TRUE(wide.copy(27, 0, 53, 57) == own);
    // A square picture in a tall box likewise keeps its shape, with blank rows above and below.
    const QImage tall = Pictures::pixmap(Picture::Print, QSize(16, 32)).toImage();
    EXPECT_TRUE(tall.copy(0, 8, 16, 16)
                == Pictures::pixmap(Picture::Print, QSize(16, 16)).toImage());
}

TEST_F(PicturesTest, TheListWindowsButtonPicturesHaveADrawingFittedToTwelvePixels)
{
    for (Picture picture : { Picture::Exit, Picture::Print }) {
        SCOPED_TRACE(Pictures::path(picture).toStdString());
        ASSERT_TRUE(QFile::exists(Pictures::fittedPath(picture, 12)));
        const QImage fitted = Pictures::pixmap(picture, QSize(12, 12)).toImage();
        // Chosen by the pixels: a 6-pixel picture on a screen of ratio 2 is the same drawing.
        const QImage twice = Pictures::pixmap(picture, QSize(6, 6), 2.0).toImage();
        EXPECT_EQ(twice.size(), fitted.size());
        EXPECT_TRUE(twice == fitted);
        // A box of other proportions has the scaled drawing, centred: not the fitted one.
        const QImage scaled = Pictures::pixmap(picture, QSize(12, 14)).toImage().copy(0, 1, 12, 12);
        EXPECT_GT(paintedShare(scaled), 0.05);
        EXPECT_FALSE(scaled == fitted);
    }
    EXPECT_FALSE(QFile::exists(Pictures::fittedPath(Picture::Exit, 16)));
}

TEST_F(PicturesTest, AnEmptySizeOrARatioThatIsNotPositiveGivesNoPicture)
{
    EXPECT_TRUE(Pictures::pixmap(Picture::Print, QSize(0, 16)).isNull());
    EXPECT_TRUE(Pictures::pixmap(Picture::Print, QSize(16, -1)).isNull());
    EXPECT_TRUE(Pictures::pixmap(Picture::Print, QSize(16, 16), 0.0).isNull());
    EXPECT_TRUE(Pictures::pixmap(Picture::Print, QSize(16, 16), -1.0).isNull());
    EXPECT_TRUE(Pictures::icon(Picture::Print, QSize()).isNull());
}

} // namespace

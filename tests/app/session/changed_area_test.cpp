// What the canvas repaints of a new picture: the box around every pixel that changed.
#include <QPoint>
#include <QVector>

#include <gtest/gtest.h>

#include "app/session/changed_area.h"

namespace {

QImage picture(QImage::Format format = QImage::Format_RGB32, QSize size = QSize(40, 30))
{
    QImage image(size, format);
    image.fill(qRgb(10, 20, 30));
    return image;
}

struct Case
{
    const char *name;
    QVector<QPoint> changed;
    QRect expected;
};

} // namespace

TEST(ChangedArea, BoxesEveryChangedPixel)
{
    const Case cases[] = {
        {"nothing", {}, QRect()},
        {"one pixel", {{7, 5}}, QRect(7, 5, 1, 1)},
        {"corners", {{0, 0}, {39, 29}}, QRect(0, 0, 40, 30)},
        {"apart", {{30, 2}, {3, 20}}, QRect(QPoint(3, 2), QPoint(30, 20))},
        {"last column", {{39, 10}}, QRect(39, 10, 1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = picture();
        QImage after = before.copy();
        for (const QPoint &p : c.changed)
            after.setPixel(p, qRgb(200, 0, 0));
        EXPECT_EQ(changed_area::between(before, after), c.expected);
    }
}

TEST(ChangedArea, PicturesThatCannotBeComparedAreChangedAllOver)
{
    const QImage base = picture();
    EXPECT_TRUE(changed_area::between(QImage(), base).isNull());
    EXPECT_TRUE(changed_area::between(base, picture(QImage::Format_RGB32, QSize(41, 30))).isNull());
    EXPECT_TRUE(changed_area::between(base, picture(QImage::Format_ARGB32)).isNull());
    const QImage rgb = picture(QImage::Format_RGB888);
    EXPECT_TRUE(changed_area::between(rgb, rgb.copy()).isNull());
}

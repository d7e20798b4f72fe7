#include "tests/e2e/pattern_check.h"

#include <cstdlib>

#include <QColor>

#include "tests/e2e/e2e_pattern.h"

namespace pattern_check {

namespace {

// Mean colour of a small square around (x, y) of the picture.
QColor mean_around(const os_bridge::DecodedImage &image, int x, int y)
{
    constexpr int half = 4;
    long sum[3] = {0, 0, 0};
    int n = 0;
    for (int yy = y - half; yy <= y + half; ++yy) {
        for (int xx = x - half; xx <= x + half; ++xx) {
            if (xx < 0 || yy < 0 || xx >= image.width || yy >= image.height)
                continue;
            const char *px = image.rgb.constData() + (yy * image.width + xx) * 3;
            for (int c = 0; c < 3; ++c)
                sum[c] += static_cast<unsigned char>(px[c]);
            ++n;
        }
    }
    if (n == 0)
        return {};
    return QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
}

bool close_to(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= TOLERANCE && std::abs(a.green() - b.green()) <= TOLERANCE
        && std::abs(a.blue() - b.blue()) <= TOLERANCE;
}

} // namespace

QString mismatch(const os_bridge::DecodedImage &image, int remote_width, int remote_height)
{
    if (image.width <= 0 || remote_width <= 0 || remote_height <= 0)
        return QStringLiteral("no picture");
    const double sx = double(image.width) / remote_width;
    const double sy = double(image.height) / remote_height;
    for (int row = 0; row < e2e_pattern::ROWS; ++row) {
        for (int column = 0; column < e2e_pattern::COLUMNS; ++column) {
            const QPoint c =
                e2e_pattern::cell_rect(QSize(remote_width, remote_height), column, row).center();
            const QColor seen = mean_around(image, int(c.x() * sx), int(c.y() * sy));
            const QColor want(e2e_pattern::cell_color(column, row));
            if (!close_to(seen, want))
                return QStringLiteral("cell %1,%2: seen %3, expected %4")
                    .arg(column)
                    .arg(row)
                    .arg(seen.name(), want.name());
        }
    }
    return {};
}

QString mismatch(const QImage &image, int remote_width, int remote_height)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    os_bridge::DecodedImage decoded;
    decoded.width = rgb.width();
    decoded.height = rgb.height();
    decoded.rgb.reserve(rgb.width() * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        decoded.rgb.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    return mismatch(decoded, remote_width, remote_height);
}

} // namespace pattern_check

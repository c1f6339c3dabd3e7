// orvane-write-icons DIR: writes the program's icon into DIR for the
// desktop's icon theme: orvane-SIZE.png at 32, 48, 64, 128 and 256 pixels,
// and orvane.svg. All are the window's own 32 x 32 picture: enlarged without
// smoothing by whole factors, tripled and then halved smoothly for 48, and
// drawn as one square per pixel run for the scalable one.
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>

#include "platform/qt/qt_pictures.h"
#include "shell/resources.h"

namespace {

bool report_unwritten(const QString& path)
{
    std::fprintf(stderr, "orvane-write-icons: cannot write %s\n", path.toLocal8Bit().constData());
    return false;
}

bool write(const QImage& image, const QString& dir, int size)
{
    QString path = QStringLiteral("%1/orvane-%2.png").arg(dir).arg(size);
    return image.save(path, "PNG") || report_unwritten(path);
}

bool write_enlarged(const QImage& icon, const QString& dir, int size)
{
    return write(icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation), dir, size);
}

// The picture as SVG: each run of equal pixels in a row one rectangle, a
// pixel one unit.
QByteArray svg_of(const PixelPicture& picture)
{
    QByteArray svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                    "height=\"%2\" viewBox=\"0 0 %1 %2\" "
                                    "shape-rendering=\"crispEdges\">\n")
                         .arg(picture.width)
                         .arg(picture.height)
                         .toUtf8();
    for (int y = 0; y < picture.height; ++y) {
        const char* row = picture.rows[y];
        for (int x = 0; x < picture.width;) {
            char index = row[x];
            int end = x + 1;
            while (end < picture.width && row[end] == index)
                ++end;
            if (index != ' ') {
                int colour = index >= 'A' ? index - 'A' + 10 : index - '0';
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" "
                                      "fill=\"#%4\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(end - x)
                           .arg(picture.colours[colour], 6, 16, QLatin1Char('0'))
                           .toUtf8();
            }
            x = end;
        }
    }
    return svg + "</svg>\n";
}

bool write_svg(const PixelPicture& picture, const QString& dir)
{
    QString path = dir + QStringLiteral("/orvane.svg");
    QFile file(path);
    QByteArray svg = svg_of(picture);
    return (file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size()) ||
           report_unwritten(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: orvane-write-icons DIR\n", stderr);
        return 2;
    }
    QString dir = QString::fromLocal8Bit(argv[1]);
    QImage icon = picture_image(PROGRAM_ICON);
    QImage tripled = icon.scaled(96, 96, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    bool written =
        write(icon, dir, 32) &&
        write(tripled.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), dir, 48) &&
        write_enlarged(icon, dir, 64) && write_enlarged(icon, dir, 128) &&
        write_enlarged(icon, dir, 256) && write_svg(PROGRAM_ICON, dir);
    return written ? 0 : 1;
}

// orvane-write-icons DIR: writes the program's icon into DIR as
// orvane-32.png, orvane-48.png and orvane-64.png, for the desktop's icon
// theme: the window's own 32 x 32 picture, doubled without smoothing for 64,
// and for 48 tripled and then halved smoothly.
#include <QImage>
#include <QString>

#include <cstdio>

#include "platform/qt/qt_pictures.h"
#include "shell/resources.h"

namespace {

bool write(const QImage& image, const QString& dir, int size)
{
    QString path = QStringLiteral("%1/orvane-%2.png").arg(dir).arg(size);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "orvane-write-icons: cannot write %s\n", path.toLocal8Bit().constData());
    return false;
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
        write(icon.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation), dir, 64);
    return written ? 0 : 1;
}

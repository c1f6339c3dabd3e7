// The least a Qt Widgets program does to show a picture already decoded: a
// top-level window with a menu bar of three menus over a client widget that
// paints the BMP named, at the client's top left, as the viewer lays its
// window out. Its time from launch to the complete picture, measured by
// viewer_startup_probe, is the floor of the viewer's on the same machine.
//
//   viewer_startup_floor PICTURE.bmp
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class PictureArea : public QWidget {
public:
    explicit PictureArea(const QImage& picture)
        : picture_(picture)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(picture.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE.bmp\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "viewer_startup_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    picture = picture.convertToFormat(QImage::Format_RGB32);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menu_bar = new QMenuBar;
    for (const char* title : {"&File", "&Display", "&Help"})
        menu_bar->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("&Item"));
    layout->setMenuBar(menu_bar);
    layout->addWidget(new PictureArea(picture), 0, Qt::AlignLeft | Qt::AlignTop);
    window.show();
    return QApplication::exec();
}

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/qt_window.h"

namespace {

// A dialog built from its template; every command goes to its procedure,
// which alone ends it.
class TemplateDialog : public QDialog {
public:
    TemplateDialog(QWidget* owner, const DialogTemplate& dialog, DialogProc procedure)
        : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
        , procedure_(procedure)
    {
        QFontMetrics metrics(font());
        // Dialog units: a quarter of the average character width, an eighth
        // of the character height.
        double unit_x = metrics.averageCharWidth() / 4.0;
        double unit_y = metrics.height() / 8.0;
        auto place = [&](QWidget* widget, int x, int y, int width, int height) {
            widget->setGeometry(qRound(x * unit_x), qRound(y * unit_y), qRound(width * unit_x),
                                qRound(height * unit_y));
        };
        auto* frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        frame->setLineWidth(2);
        place(frame, 0, 0, dialog.width, dialog.height);
        setFixedSize(frame->size());

        for (size_t i = 0; i < dialog.control_count; ++i) {
            const DialogControl& control = dialog.controls[i];
            switch (control.kind) {
            case ControlKind::ICON: {
                auto* icon = new QLabel(this);
                QPixmap picture = QPixmap::fromImage(picture_image(*dialog.icon));
                icon->setPixmap(picture);
                icon->setObjectName(QString::fromUtf8(control.text));
                icon->move(qRound(control.x * unit_x), qRound(control.y * unit_y));
                icon->resize(picture.size());
                break;
            }
            case ControlKind::CENTRED_TEXT: {
                auto* text = new QLabel(QString::fromUtf8(control.text), this);
                text->setTextFormat(Qt::PlainText);
                text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                place(text, control.x, control.y, control.width, control.height);
                text->resize(text->width(), std::max(text->height(), metrics.height()));
                break;
            }
            case ControlKind::PUSH_BUTTON: {
                auto* button = new QPushButton(QString::fromUtf8(control.text), this);
                place(button, control.x, control.y, control.width, control.height);
                button->setDefault(control.id == static_cast<int>(IDOK));
                uintptr_t id = static_cast<uintptr_t>(control.id);
                connect(button, &QPushButton::clicked, this, [this, id] {
                    run_shielded(
                        [this, id] { procedure_(static_cast<QDialog*>(this), WM_COMMAND, id, 0); });
                });
                break;
            }
            }
        }
    }

    // Escape, and the window system's close, arrive as a cancel command.
    void reject() override
    {
        run_shielded([this] { procedure_(static_cast<QDialog*>(this), WM_COMMAND, IDCANCEL, 0); });
    }

private:
    DialogProc procedure_;
};

// The filter as Qt shows it: the name, with its pattern in parentheses.
QString name_filter(const char* filter_name, const char* pattern)
{
    QString name = QString::fromUtf8(filter_name);
    QString patterns = QStringLiteral("(%1)").arg(QString::fromUtf8(pattern));
    return name.endsWith(patterns) ? name : name + QLatin1Char(' ') + patterns;
}

}  // namespace

void message_box(WindowHandle owner, const char* text, const char* caption)
{
    // A window not shown yet (a failure at start-up) would place the box
    // around where it will appear, perhaps off the screen: the screen's
    // centre serves better.
    MainWindow* main = main_window_of(owner);
    QMessageBox box(QMessageBox::NoIcon, system_text(caption), system_text(text), QMessageBox::Ok,
                    main->isVisible() ? main : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void text_box(WindowHandle owner, const char* text, const char* caption)
{
    QMessageBox box(QMessageBox::NoIcon, system_text(caption), system_text(text), QMessageBox::Ok,
                    main_window_of(owner));
    box.setTextFormat(Qt::PlainText);
    // The box's label takes the fixed-width font; its button keeps the usual.
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box.exec();
}

bool get_open_file_name(WindowHandle owner, const FileFilter* filters, size_t filter_count,
                        const std::string& folder, std::string& path)
{
    // Qt's own dialog: desktop dialogs keep lists of recent files.
    QFileDialog dialog(main_window_of(owner));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Patterns match names in any case.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    QStringList choices;
    for (size_t i = 0; i < filter_count; ++i)
        choices << name_filter(filters[i].name, filters[i].patterns);
    dialog.setNameFilters(choices);
    if (!folder.empty())
        dialog.setDirectory(system_text(folder.c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    return true;
}

intptr_t dialog_box(WindowHandle owner, const DialogTemplate& dialog, DialogProc procedure)
{
    MainWindow* main = main_window_of(owner);
    TemplateDialog box(main, dialog, procedure);
    QFontMetrics metrics(box.font());
    QPoint corner(qRound(dialog.x * metrics.averageCharWidth() / 4.0),
                  qRound(dialog.y * metrics.height() / 8.0));
    box.move(main->client->mapToGlobal(corner));
    procedure(static_cast<QDialog*>(&box), WM_INITDIALOG, 0, 0);
    return box.exec();
}

void end_dialog(DialogHandle dialog, intptr_t result)
{
    static_cast<QDialog*>(dialog)->done(static_cast<int>(result));
}

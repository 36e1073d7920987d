// A small X client for the end-to-end tests. It shows what a test asks for, so that the tests
// can check their own view of the desktop against a program whose behaviour is known, and it
// serves as the application that receives pasted text.
//
//   e2e_probe_client [--window T] [--record FILE] [--tray] [--dialog CAPTION]
//
//   --window T       a window titled T with one text box that has the focus
//   --record FILE    writes the text box's text to FILE (UTF-8) after every change
//   --tray           an icon in the notification area
//   --dialog CAPTION a message box with the caption CAPTION

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QIcon probeIcon()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x30, 0x80, 0xd0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 18, 18);
    return QIcon(pixmap);
}

void record(const QString &file, const QString &text)
{
    // Whole file at once, so that a test polling it never sees half of it.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(text.toUtf8());
        out.commit();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    const QCommandLineOption windowOption(u"window"_s, u"Shows a window with a text box."_s,
                                          u"title"_s);
    const QCommandLineOption recordTo(u"record"_s, u"Records the text box's text."_s, u"file"_s);
    const QCommandLineOption tray(u"tray"_s, u"Shows a tray icon."_s);
    const QCommandLineOption dialog(u"dialog"_s, u"Shows a message box."_s, u"caption"_s);
    parser.addOptions({windowOption, recordTo, tray, dialog});
    parser.process(app);

    std::unique_ptr<QWidget> window;
    if (parser.isSet(windowOption)) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(parser.value(windowOption));
        auto *layout = new QVBoxLayout(window.get());
        auto *edit = new QLineEdit(window.get());
        layout->addWidget(edit);
        if (parser.isSet(recordTo)) {
            const QString file = parser.value(recordTo);
            record(file, QString());
            QObject::connect(edit, &QLineEdit::textChanged,
                             [file](const QString &text) { record(file, text); });
        }
        window->resize(320, 80);
        window->show();
        edit->setFocus();
    }

    std::unique_ptr<QSystemTrayIcon> trayIcon;
    if (parser.isSet(tray)) {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            std::fputs("e2e_probe_client: no notification area\n", stderr);
        trayIcon = std::make_unique<QSystemTrayIcon>(probeIcon());
        trayIcon->setToolTip(u"probe"_s);
        trayIcon->show();
    }

    std::unique_ptr<QMessageBox> box;
    if (parser.isSet(dialog)) {
        box = std::make_unique<QMessageBox>(QMessageBox::Information, parser.value(dialog),
                                            u"probe"_s, QMessageBox::Ok);
        box->setModal(false);
        box->show();
    }

    return QApplication::exec();
}

// A small X client for the end-to-end tests. It shows what a test asks for, so that the tests
// can check their own view of the desktop against a program whose behaviour is known, and it
// serves as the application that receives pasted text.
//
//   e2e_probe_client [--window T] [--multiline] [--above] [--record FILE] [--events FILE]
//                    [--tray] [--dialog CAPTION]
//
//   --window T       a window titled T with one text box that has the focus
//   --multiline      the text box holds many lines (an editor's): --record writes them with LF
//                    line breaks, --events logs its keys only
//   --above          the window is kept above the others (_NET_WM_STATE_ABOVE)
//   --record FILE    writes the text box's text to FILE (UTF-8) after every change
//   --events FILE    writes to FILE (UTF-8), after every event, all the text box has seen so
//                    far, one event a line, each after the monotonic clock's milliseconds:
//                      "<ms> down <key>", "<ms> up <key>"   a key event: a modifier key by its
//                                                          name (Control, Shift, Alt, Meta),
//                                                          any other with the modifiers held
//                                                          (Ctrl+V, Shift+Ins, F9, Return), as
//                                                          QKeySequence's portable text names
//                                                          them
//                      "<ms> text <text>"                  the text after a change
//                    The clock is the monotonic one of QElapsedTimer, the same in every process
//                    of the machine.
//   --tray           an icon in the notification area
//   --dialog CAPTION a message box with the caption CAPTION

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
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

// The monotonic clock, in milliseconds.
qint64 now()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// Writes down what the text box sees.
class EventLog final : public QObject {
public:
    EventLog(QString file, QObject *parent) : QObject(parent), m_file(std::move(file))
    {
        record(m_file, QString());
    }

    void add(const QString &event)
    {
        m_lines += QString::number(now()) + u' ' + event + u'\n';
        record(m_file, m_lines);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            QString line = event->type() == QEvent::KeyPress ? u"down "_s : u"up "_s;
            // A modifier key by its name alone, any other key with the modifiers it came with.
            const bool modifier = key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control ||
                                  key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta ||
                                  key->key() == Qt::Key_AltGr || key->key() == Qt::Key_Super_L ||
                                  key->key() == Qt::Key_Super_R;
            line += QKeySequence(modifier ? QKeyCombination(Qt::Key(key->key()))
                                          : key->keyCombination())
                        .toString(QKeySequence::PortableText);
            if (key->isAutoRepeat())
                line += u" (repeat)"_s;
            add(line);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_file;
    QString m_lines;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    const QCommandLineOption windowOption(u"window"_s, u"Shows a window with a text box."_s,
                                          u"title"_s);
    const QCommandLineOption above(u"above"_s, u"Keeps the window above the others."_s);
    const QCommandLineOption recordTo(u"record"_s, u"Records the text box's text."_s, u"file"_s);
    const QCommandLineOption eventsTo(u"events"_s, u"Records the text box's key events and text."_s,
                                      u"file"_s);
    const QCommandLineOption multiline(u"multiline"_s, u"The text box holds many lines."_s);
    const QCommandLineOption tray(u"tray"_s, u"Shows a tray icon."_s);
    const QCommandLineOption dialog(u"dialog"_s, u"Shows a message box."_s, u"caption"_s);
    parser.addOptions({windowOption, multiline, above, recordTo, eventsTo, tray, dialog});
    parser.process(app);

    std::unique_ptr<QWidget> window;
    if (parser.isSet(windowOption)) {
        window = std::make_unique<QWidget>();
        window->setWindowTitle(parser.value(windowOption));
        if (parser.isSet(above))
            window->setWindowFlag(Qt::WindowStaysOnTopHint);
        auto *layout = new QVBoxLayout(window.get());
        if (parser.isSet(multiline)) {
            auto *editor = new QPlainTextEdit(window.get());
            layout->addWidget(editor);
            if (parser.isSet(recordTo)) {
                const QString file = parser.value(recordTo);
                record(file, QString());
                QObject::connect(editor, &QPlainTextEdit::textChanged,
                                 [file, editor] { record(file, editor->toPlainText()); });
            }
            if (parser.isSet(eventsTo))
                editor->installEventFilter(new EventLog(parser.value(eventsTo), editor));
            window->resize(320, 160);
            window->show();
            editor->setFocus();
            return QApplication::exec();
        }
        auto *edit = new QLineEdit(window.get());
        layout->addWidget(edit);
        if (parser.isSet(recordTo)) {
            const QString file = parser.value(recordTo);
            record(file, QString());
            QObject::connect(edit, &QLineEdit::textChanged,
                             [file](const QString &text) { record(file, text); });
        }
        if (parser.isSet(eventsTo)) {
            auto *log = new EventLog(parser.value(eventsTo), edit);
            edit->installEventFilter(log);
            QObject::connect(edit, &QLineEdit::textChanged, log,
                             [log](const QString &text) { log->add(u"text "_s + text); });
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

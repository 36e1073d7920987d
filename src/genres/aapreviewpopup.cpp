#include "aapreviewpopup.h"

#include "aastore.h"
#include "core/settings.h"
#include "core/textcodec.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// Characters, not UTF-16 code units: a character outside the BMP is one column.
int columnsOf(QStringView line)
{
    int columns = 0;
    for (const QChar c : line) {
        if (!c.isLowSurrogate())
            ++columns;
    }
    return columns;
}

// The gap between the preview and what it stands beside.
constexpr int Gap = 2;

} // namespace

AAPreviewPopup::AAPreviewPopup(QWidget *parent)
    // A tooltip's window: no frame from the window manager, no entry in the taskbar, never the
    // focus; the menu beside it keeps the keyboard grab and the pointer passes through.
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::WindowTransparentForInput)
{
    setObjectName(u"frmAAHoverPreview"_s);
    setAccessibleName(u"AAのプレビュー"_s);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // Drawn as the text box of the AA windows draws a picture.
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    m_picture = new QLabel(this);
    m_picture->setObjectName(u"lblAAPicture"_s);
    m_picture->setAccessibleName(u"アスキーアート"_s);
    m_picture->setTextFormat(Qt::PlainText);
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->setForegroundRole(QPalette::Text);
    column->addWidget(m_picture);
    m_note = new QLabel(this);
    m_note->setObjectName(u"lblAAPictureSize"_s);
    m_note->setAccessibleName(u"表示の範囲"_s);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    QFont small = m_note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_note->setFont(small);
    m_note->hide();
    column->addWidget(m_note);
}

QString AAPreviewPopup::clippedNote(int rows, int columns)
{
    return u"（%1 行 × %2 桁 — 左上のみ表示）"_s.arg(rows).arg(columns);
}

void AAPreviewPopup::setPictureFont(const QFont &font)
{
    m_picture->setFont(font);
}

void AAPreviewPopup::showPicture(const QString &text, const QRect &anchor, const QString &title)
{
    setWindowTitle(title.isEmpty() ? accessibleName() : title);
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::screenAt(anchor.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);

    QStringList lines = withLfLineBreaks(text).split(u'\n');
    // The break after the last line starts no row of its own.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    const QFontMetrics metrics(m_picture->font());
    int width = 0;
    int columns = 0;
    for (const QString &line : std::as_const(lines)) {
        width = std::max(width, metrics.horizontalAdvance(line));
        columns = std::max(columns, columnsOf(line));
    }
    const int rows = static_cast<int>(lines.size());
    const int lineHeight = std::max(metrics.lineSpacing(), 1);

    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int roomWidth = room.width() - margins.left() - margins.right();
    int roomHeight = room.height() - margins.top() - margins.bottom();
    const bool clipped = width > roomWidth || rows * lineHeight > roomHeight;
    if (clipped) {
        m_note->setText(clippedNote(rows, columns));
        m_note->show();
        roomHeight -= m_note->sizeHint().height() + layout()->spacing();
    } else {
        m_note->clear();
        m_note->hide();
    }
    // Only the rows that can be seen are laid out: a picture of ten thousand lines costs no more
    // than one of a screenful.
    const int shownRows = std::clamp(roomHeight / lineHeight + 1, 1, rows);
    m_picture->setText(lines.mid(0, shownRows).join(u'\n'));
    const QSize whole = m_picture->sizeHint();
    m_picture->setFixedSize(std::clamp(whole.width(), 1, std::max(roomWidth, 1)),
                            std::clamp(whole.height(), 1, std::max(roomHeight, 1)));
    layout()->activate();
    adjustSize();

    // Beside the anchor where the whole window fits, the right first as a submenu opens; over it
    // only when neither side has the room.
    const QSize size = this->size();
    const int rightRoom = room.right() - anchor.right() - Gap;
    const int leftRoom = anchor.left() - room.left() - Gap;
    int left;
    if (size.width() <= rightRoom)
        left = anchor.right() + 1 + Gap;
    else if (size.width() <= leftRoom)
        left = anchor.left() - Gap - size.width();
    else
        left = rightRoom >= leftRoom ? room.right() + 1 - size.width() : room.left();
    left = std::clamp(left, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int top = std::clamp(anchor.top(), room.top(),
                               std::max(room.top(), room.bottom() + 1 - size.height()));
    move(left, top);
    show();
    raise();
}

AAHoverPreviewOptions aaHoverPreviewOptions(const TSettings &settings, const TDataPaths &paths)
{
    AAHoverPreviewOptions options;
    options.enabled = settings.aaHoverPreview;
    // As the AA windows set their text box's font.
    options.font.setFamilies({settings.aaFontName});
    options.font.setPointSize(settings.aaFontSize > 0 ? settings.aaFontSize : 12);
    options.paths = paths;
    return options;
}

std::optional<QString> readAAPicture(const TDataPaths &paths, const QString &aaGenre,
                                     const QString &title)
{
    const std::optional<QString> path = aaEntryPath(paths, aaGenre, title);
    if (!path)
        return std::nullopt;
    AAEntryText entry = readAAEntry(*path);
    if (entry.status != ListLoadResult::Status::Ok)
        return std::nullopt;
    return withEscapedBytesReplaced(std::move(entry.text));
}

AAListHoverPreview::AAListHoverPreview(QAbstractItemView &view, PictureOf pictureOf,
                                       Options options)
    : QObject(&view), m_view(view), m_viewport(view.viewport()), m_pictureOf(std::move(pictureOf)),
      m_options(std::move(options))
{
    view.viewport()->installEventFilter(this);
    view.installEventFilter(this);
    // Moves without a button pressed reach the list only so: the pointer leaving the row.
    view.viewport()->setMouseTracking(true);
    for (QScrollBar *bar : {view.verticalScrollBar(), view.horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &AAListHoverPreview::hide);
}

void AAListHoverPreview::hide()
{
    m_row = -1;
    if (m_window)
        m_window->hide();
}

void AAListHoverPreview::showRow(int row)
{
    const AAHoverPreviewOptions options = m_options();
    const std::optional<QString> text =
        options.enabled && row >= 0 ? m_pictureOf(row) : std::nullopt;
    if (!text) {
        hide();
        return;
    }
    if (!m_window)
        m_window = new AAPreviewPopup(&m_view);
    m_window->setPictureFont(options.font);
    const QRect rowRect = m_view.visualRect(m_view.model()->index(row, 0));
    QWidget *viewport = m_view.viewport();
    const QRect anchor(viewport->mapToGlobal(QPoint(0, rowRect.top())),
                       QSize(viewport->width(), rowRect.height()));
    m_row = row;
    m_window->showPicture(*text, anchor, m_view.model()->index(row, 0).data().toString());
}

bool AAListHoverPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Not m_view.viewport(): the view sends its last events (Hide) from its destructor, when it is
    // no scroll area any more.
    const bool onViewport = watched == m_viewport.data();
    switch (event->type()) {
    case QEvent::ToolTip:
        if (onViewport && m_options().enabled) {
            const QModelIndex index = m_view.indexAt(static_cast<QHelpEvent *>(event)->pos());
            showRow(index.isValid() ? index.row() : -1);
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (onViewport && m_row >= 0 &&
            m_view.indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).row() != m_row)
            hide();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::FocusOut:
    case QEvent::Hide:
        hide();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace hanapot

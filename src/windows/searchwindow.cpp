/*
 * Implements the floating search window. open() loads an index into the results model, clears the
 * query and places the window on the screen at the given point. Each change to the query refilters
 * the results and makes the first hit current. The list never takes focus; the line edit's event
 * filter steers it and turns Enter into choose and Esc into cancel. m_open marks a search in
 * progress: choose emits chosen and leaves the window shown until closeAfterChoice hides it, while
 * cancel hides it and emits cancelled, so each open ends in only one of the two signals.
 */
#include "windows/searchwindow.h"

#include "lists/searchresults.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

QString noSearchResultsText()
{
    return u"見つかりませんでした"_s;
}

namespace {

Qt::WindowFlags searchWindowFlags()
{
    const Qt::WindowFlags flags = Qt::Tool | Qt::WindowStaysOnTopHint;
    // On Wayland the compositor decorates a window as an ordinary one and places it; without a
    // frame it is placed as the popup menu's window is.
    if (QGuiApplication::platformName().startsWith(u"wayland"_s))
        return flags | Qt::FramelessWindowHint;
    return flags | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
}

} // namespace

TfrmSearch::TfrmSearch(const TSettings &settings, QWidget *parent)
    : QWidget(parent, searchWindowFlags())
{
    setObjectName(u"frmSearch"_s);
    // A title that stays the same, for the users' rules in their compositor, e.g. on sway
    //   for_window [app_id="hanapot" title="^Hanapot 検索$"] floating enable, move position mouse
    setWindowTitle(u"Hanapot 検索"_s);
    setAccessibleName(windowTitle());
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(u"edtSearch"_s);
    edtSearch->setAccessibleName(u"検索"_s);
    edtSearch->setPlaceholderText(u"検索 (Esc で閉じる)"_s);
    m_results = new SearchResults(this);
    lbSearch = new PlaceholderListView(this);
    lbSearch->setObjectName(u"lbSearch"_s);
    lbSearch->setAccessibleName(u"検索結果"_s);
    lbSearch->setModel(m_results);
    lbSearch->setItemDelegate(new ListRowDelegate(settings, true, lbSearch));
    lbSearch->setUniformItemSizes(true);
    lbSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbSearch->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(edtSearch);
    layout->addWidget(lbSearch);
    resize(320, 240);

    connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        // An empty box has looked for nothing yet.
        lbSearch->setEmptyText(text.isEmpty() ? QString() : noSearchResultsText());
        m_results->setQuery(text);
        if (m_results->rowCount() > 0)
            lbSearch->setCurrentIndex(m_results->index(0));
    });
    connect(lbSearch, &QListView::doubleClicked, this,
            [this](const QModelIndex &index) { choose(index.row()); });
    edtSearch->installEventFilter(this);
}

TfrmSearch::~TfrmSearch() = default;

void TfrmSearch::open(SearchIndex index, const QPoint &at)
{
    m_results->setIndex(std::move(index));
    edtSearch->clear();
    QRect area(at, size());
    if (const QScreen *screen = QGuiApplication::screenAt(at)) {
        const QRect available = screen->availableGeometry();
        // Clamps the window inside the available area. For example, with the area from 0 to 1919
        // and a width of 320, a point at x 1800 gives min(1800, 1600) = 1600.
        area.moveLeft(std::max(available.left(),
                               std::min(area.left(), available.right() - area.width() + 1)));
        area.moveTop(std::max(available.top(),
                              std::min(area.top(), available.bottom() - area.height() + 1)));
    }
    move(area.topLeft());
    m_open = true;
    // Deactivation cancels only after the window has been active once, so the moment before the
    // desktop activates it does not close it.
    m_wasActive = false;
    show();
    raise();
    activateWindow();
    edtSearch->setFocus();
}

void TfrmSearch::choose(int row)
{
    if (!m_open || row < 0 || row >= m_results->rowCount())
        return;
    const SearchEntry entry = m_results->entry(row);
    // m_open is cleared before the signal, so a deactivation or another Enter during the
    // receiver's work neither cancels nor chooses again.
    m_open = false;
    Q_EMIT chosen(entry);
}

void TfrmSearch::closeAfterChoice()
{
    if (!m_open)
        hide();
}

void TfrmSearch::cancel()
{
    if (!m_open)
        return;
    m_open = false;
    hide();
    Q_EMIT cancelled();
}

bool TfrmSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSearch && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            cancel();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no current row, Enter tries row 0; choose ignores it when there are no results.
            choose(lbSearch->currentIndex().isValid() ? lbSearch->currentIndex().row() : 0);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Forwarding these keys moves the list's current row while the focus stays in the
            // edit.
            QCoreApplication::sendEvent(lbSearch, key);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSearch::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !m_open)
        return;
    if (isActiveWindow())
        m_wasActive = true;
    else if (m_wasActive)
        cancel();
}

void TfrmSearch::closeEvent(QCloseEvent *event)
{
    // Closing through the frame counts as a cancel; cancel does nothing once the search has
    // already ended.
    QWidget::closeEvent(event);
    cancel();
}

} // namespace hanapot

#include "popup/popuppalette.h"

#include "popup/popupaapreview.h"
#include "popup/popuplistmenu.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QStyledItemDelegate>
#include <algorithm>
#include <unordered_map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// True for a top-level row whose entry has a submenu.
constexpr int HasSubmenuRole = Qt::UserRole + 3;

} // namespace

// The shown entries of the top level, one row each.
class PopupPalette::TopLevelModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Nothing when `menu` is nullptr.
    void setMenu(PopupMenuModel *menu)
    {
        beginResetModel();
        m_rows.clear();
        if (menu) {
            for (PopupMenuEntry &entry : menu->entries) {
                if (entry.visible)
                    m_rows.push_back(&entry);
            }
        }
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const PopupMenuEntry &row = entry(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.caption;
        case PopupSubmenuModel::MenuTextRole:
            return popupMenuText(row);
        case PopupSubmenuModel::SeparatorRole:
            return row.separator;
        case HasSubmenuRole:
            return row.hasSubmenu;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !isChoosable(index.row()))
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

    PopupMenuEntry &entry(int row) const { return *m_rows.at(static_cast<std::size_t>(row)); }

    bool isChoosable(int row) const
    {
        if (row < 0 || row >= rowCount())
            return false;
        const PopupMenuEntry &shown = entry(row);
        return shown.enabled && !shown.separator;
    }

private:
    std::vector<PopupMenuEntry *> m_rows;
};

namespace {

// The rows of the top level as the style draws a menu's items: accelerators of the fixed entries
// marked as a menu marks them, an arrow beside an entry with a submenu.
class TopLevelDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionMenuItem item = menuItem(option, index);
        if (index.data(PopupSubmenuModel::SeparatorRole).toBool()) {
            item.menuItemType = QStyleOptionMenuItem::Separator;
            item.text.clear();
            item.state |= QStyle::State_Enabled;
        } else if (index.flags().testFlag(Qt::ItemIsEnabled)) {
            item.state |= QStyle::State_Enabled;
            if (option.state.testFlag(QStyle::State_Selected))
                item.state |= QStyle::State_Selected;
        } else {
            item.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        style(option)->drawControl(QStyle::CE_MenuItem, &item, painter, option.widget);
    }

    // The top level comes back at every opening with the same captions, and is measured twice
    // each time (for the window's size, and by the list's layout): the text layout of a
    // measurement costs about as much as painting the row, so each size is kept for the caption,
    // the font and the style it was measured with.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString key = sizeKey(option, index);
        if (const auto known = m_sizes.find(key); known != m_sizes.end())
            return known->second;
        // Captions come and go with the genres; the sizes kept stay a handful of screens' worth.
        if (m_sizes.size() >= MaxKeptSizes)
            m_sizes.clear();
        const QSize size = measure(option, index);
        m_sizes.emplace(key, size);
        return size;
    }

private:
    static constexpr std::size_t MaxKeptSizes = 2048;

    static QString sizeKey(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        const QStyle *const shown = style(option);
        const int dpi = option.widget ? option.widget->logicalDpiY() : 0;
        const QChar kind = index.data(PopupSubmenuModel::SeparatorRole).toBool() ? u'-'
                           : index.data(HasSubmenuRole).toBool()                 ? u'>'
                                                                                 : u' ';
        const QChar separator(u'\x1f');
        return (shown ? shown->name() : QString()) + separator + option.font.key() + separator +
               QString::number(dpi) + separator +
               QString::number(static_cast<int>(option.direction)) + separator + kind +
               index.data(PopupSubmenuModel::MenuTextRole).toString();
    }

    // A separator is as thin as a menu's; the top level is short, so its rows need not share one
    // height as a long submenu's do.
    static QSize measure(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        QStyleOptionMenuItem item = menuItem(option, index);
        if (index.data(PopupSubmenuModel::SeparatorRole).toBool()) {
            item.menuItemType = QStyleOptionMenuItem::Separator;
            item.text.clear();
            return style(option)->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(0, 2),
                                                   option.widget);
        }
        item.state |= QStyle::State_Enabled;
        const QSize content(
            option.fontMetrics
                .boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, item.text)
                .width(),
            option.fontMetrics.height());
        QSize size =
            style(option)->sizeFromContents(QStyle::CT_MenuItem, &item, content, option.widget);
        // Room for the arrow, which not every style counts in.
        if (item.menuItemType == QStyleOptionMenuItem::SubMenu)
            size.rwidth() += option.fontMetrics.height();
        return size;
    }

    static QStyle *style(const QStyleOptionViewItem &option)
    {
        return option.widget ? option.widget->style() : QApplication::style();
    }

    static QStyleOptionMenuItem menuItem(const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
    {
        QStyleOptionMenuItem item;
        item.rect = option.rect;
        item.palette = option.palette;
        item.font = option.font;
        item.fontMetrics = option.fontMetrics;
        item.direction = option.direction;
        item.menuRect = option.widget ? option.widget->rect() : option.rect;
        item.menuItemType = index.data(HasSubmenuRole).toBool() ? QStyleOptionMenuItem::SubMenu
                                                                : QStyleOptionMenuItem::Normal;
        item.checkType = QStyleOptionMenuItem::NotCheckable;
        item.maxIconWidth = 0;
        item.reservedShortcutWidth = 0;
        item.menuHasCheckableItems = false;
        item.state = QStyle::State_None;
        item.text = index.data(PopupSubmenuModel::MenuTextRole).toString();
        return item;
    }

    mutable std::unordered_map<QString, QSize> m_sizes;
};

// The letter that chooses an entry whose caption marks its accelerator ("終了(&X)": "x"), in
// lower case; empty for every other entry.
QString acceleratorOf(const PopupMenuEntry &entry)
{
    if (!entry.captionHasAccelerator)
        return {};
    const QString &caption = entry.caption;
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return QString(caption.at(i + 1)).toLower();
        ++i;
    }
    return {};
}

// A list column as a menu shows rows: over the window's own menu background, without a frame.
void makeMenuColumn(QListView &view)
{
    view.setFrameShape(QFrame::NoFrame);
    view.setAutoFillBackground(false);
    view.viewport()->setAutoFillBackground(false);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view.setUniformItemSizes(true);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setMouseTracking(true);
    view.setFocusPolicy(Qt::StrongFocus);
}

} // namespace

QString PopupPalette::title()
{
    return u"Hanapot ポップアップメニュー"_s;
}

PopupPalette::PopupPalette(QWidget *parent)
    // A tool window has no entry in the taskbar where the desktop honours it; it stays above the
    // window the user works in, as a menu does.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_preview(std::make_unique<PopupAAPreview>(this))
{
    setObjectName(u"frmPopupPalette"_s);
    // The compositor places the window: on sway a line of the configuration puts it at the
    // pointer,
    // clang-format off
    //   for_window [app_id="hanapot" title="^Hanapot ポップアップメニュー$"] floating enable, move position mouse
    // clang-format on
    // and on KWin a window rule for this title with "Placement: under mouse".
    setWindowTitle(title());
    setAccessibleName(title());
    setPalette(QApplication::palette("QMenu"));
    setFont(QApplication::font("QMenu"));

    m_layout = new QHBoxLayout(this);
    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const int hMargin = style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this);
    const int vMargin = style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this);
    m_layout->setContentsMargins(frame + hMargin, frame + vMargin, frame + hMargin,
                                 frame + vMargin);
    m_layout->setSpacing(0);
    // The window is as large as its columns, and follows them as a submenu opens and closes.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);

    m_topModel = new TopLevelModel(this);
    m_top = new QListView(this);
    m_top->setObjectName(u"lbPopupMenu"_s);
    m_top->setAccessibleName(u"ポップアップメニュー"_s);
    makeMenuColumn(*m_top);
    m_top->setUniformItemSizes(false);
    m_top->setModel(m_topModel);
    m_top->setItemDelegate(new TopLevelDelegate(m_top));
    m_top->installEventFilter(this);
    m_layout->addWidget(m_top, 0, Qt::AlignTop);
    connect(m_top, &QAbstractItemView::entered, this, [this](const QModelIndex &index) {
        if (m_state == State::Choosing && m_topModel->isChoosable(index.row()))
            m_top->setCurrentIndex(index);
    });
    connect(m_top, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { activateTopLevel(index.row()); });
    // No entry of the top level is an AA title.
    connect(m_top->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { m_preview->hide(); });
}

PopupPalette::~PopupPalette() = default;

void PopupPalette::setAAPreview(const AAHoverPreviewOptions &options)
{
    m_preview->setOptions(options);
}

AAPreviewPopup *PopupPalette::aaPreview() const
{
    return m_preview->window();
}

QListView *PopupPalette::column(int index) const
{
    if (index == 0)
        return m_top;
    return index == 1 ? m_submenu : nullptr;
}

int PopupPalette::columnCount() const
{
    return m_submenu ? 2 : 1;
}

QRect PopupPalette::room() const
{
    const QScreen *screen = m_at.isNull() ? nullptr : QGuiApplication::screenAt(m_at);
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

void PopupPalette::open(PopupMenuModel &menu, const QPoint &at, Done done)
{
    if (m_state == State::Choosing) {
        cancel();
    } else if (m_state == State::Chosen) {
        m_state = State::Closed;
        hide();
        forgetMenu();
    }
    m_done = std::move(done);
    m_at = at;
    m_topModel->setMenu(&menu);

    // The top level as wide as its widest row, as tall as its rows; it scrolls beyond the
    // screen's height.
    const QRect area = room();
    const QMargins margins = m_layout->contentsMargins();
    const int maxHeight = area.height() - margins.top() - margins.bottom();
    const int rows = m_topModel->rowCount();
    int width = 0;
    int height = 0;
    for (int row = 0; row < rows; ++row) {
        const QSize size = m_top->sizeHintForIndex(m_topModel->index(row));
        width = std::max(width, size.width());
        height += size.height();
    }
    if (height > maxHeight)
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_top);
    m_top->setFixedSize(std::clamp(width, 1, std::max(area.width() / 2, 1)),
                        std::clamp(height, 1, std::max(maxHeight, 1)));
    m_top->setCurrentIndex({});
    m_top->scrollToTop();

    m_state = State::Choosing;
    m_wasActive = false;
    m_layout->activate();
    QRect placed(m_at, size());
    if (m_at.isNull())
        placed.moveCenter(area.center());
    move(std::clamp(placed.left(), area.left(),
                    std::max(area.left(), area.right() - placed.width() + 1)),
         std::clamp(placed.top(), area.top(),
                    std::max(area.top(), area.bottom() - placed.height() + 1)));
    show();
    raise();
    activateWindow();
    m_top->setFocus(Qt::PopupFocusReason);
}

std::optional<PopupCommand> PopupPalette::exec(PopupMenuModel &menu, const QPoint &at)
{
    std::optional<PopupCommand> result;
    bool finished = false;
    QEventLoop loop;
    open(menu, at, [&](std::optional<PopupCommand> command) {
        result = std::move(command);
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    if (!finished) {
        // The program is quitting, which ends every event loop: the window goes without a
        // choice, and without calling back into this finished call.
        m_done = nullptr;
        close();
    }
    return result;
}

void PopupPalette::fitToColumns()
{
    m_layout->activate();
    if (!isVisible())
        return;
    // A submenu opening widens the window: keep it on the screen.
    const QRect area = room();
    const QRect shown = frameGeometry();
    const int left = std::clamp(shown.left(), area.left(),
                                std::max(area.left(), area.right() - shown.width() + 1));
    const int top = std::clamp(shown.top(), area.top(),
                               std::max(area.top(), area.bottom() - shown.height() + 1));
    if (left != shown.left() || top != shown.top())
        move(left, top);
}

bool PopupPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_top || watched == m_submenu) &&
        watched != nullptr) {
        if (handleKey(watched == m_top ? 0 : 1, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool PopupPalette::handleKey(int column, QKeyEvent *event)
{
    if (m_state != State::Choosing)
        return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    using Step = PopupListView::Step;
    // Keys that move in a list: the submenu's list moves by itself.
    auto move = [&](Step step) {
        if (column == 0)
            stepTopLevel(static_cast<int>(step));
        return column == 0;
    };
    switch (event->key()) {
    case Qt::Key_Escape:
        if (column == 0)
            cancel();
        else
            closeSubmenu();
        return true;
    case Qt::Key_Left:
        if (column == 1)
            closeSubmenu();
        return true;
    case Qt::Key_Right:
        if (column == 0 && m_top->currentIndex().isValid() &&
            m_topModel->entry(m_top->currentIndex().row()).hasSubmenu)
            openSubmenu(m_top->currentIndex().row());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (column == 0 && m_top->currentIndex().isValid())
            activateTopLevel(m_top->currentIndex().row());
        return column == 0;
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        return move(Step::Up);
    case Qt::Key_Down:
    case Qt::Key_Tab:
        return move(Step::Down);
    case Qt::Key_PageUp:
        return move(Step::PageUp);
    case Qt::Key_PageDown:
        return move(Step::PageDown);
    case Qt::Key_Home:
        return move(Step::Home);
    case Qt::Key_End:
        return move(Step::End);
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint() || text.at(0).isSpace())
        return false;
    if (column == 0 && chooseAccelerator(text))
        return true;
    jumpToLetter(column, text);
    return true;
}

void PopupPalette::stepTopLevel(int step)
{
    const int current = m_top->currentIndex().isValid() ? m_top->currentIndex().row() : -1;
    // The rows in sight: separators are thinner than entries.
    const QModelIndex first = m_top->indexAt(QPoint(0, 0));
    const QModelIndex last = m_top->indexAt(QPoint(0, m_top->viewport()->height() - 1));
    const int pageRows = std::max(1, (last.isValid() ? last.row() : m_topModel->rowCount() - 1) -
                                         (first.isValid() ? first.row() : 0) + 1);
    const bool wrap = style()->styleHint(QStyle::SH_Menu_SelectionWrap, nullptr, this);
    const int row = PopupListView::stepRow(
        m_topModel->rowCount(), [this](int each) { return m_topModel->isChoosable(each); }, current,
        static_cast<PopupListView::Step>(step), pageRows, wrap);
    if (row >= 0) {
        m_top->setCurrentIndex(m_topModel->index(row));
        m_top->scrollTo(m_top->currentIndex());
    }
}

void PopupPalette::jumpToLetter(int column, const QString &letter)
{
    QListView *view = column == 0 ? m_top : m_submenu;
    if (!view)
        return;
    const QAbstractItemModel &model = *view->model();
    const int count = model.rowCount();
    const int current = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    // The next row after the highlighted one, round to it again.
    for (int step = 1; step <= count; ++step) {
        const QModelIndex index = model.index((current + step) % count, 0);
        if (index.flags().testFlag(Qt::ItemIsEnabled) &&
            index.data().toString().startsWith(letter, Qt::CaseInsensitive)) {
            view->setCurrentIndex(index);
            view->scrollTo(index);
            return;
        }
    }
}

bool PopupPalette::chooseAccelerator(const QString &letter)
{
    const QString wanted = letter.toLower();
    for (int row = 0; row < m_topModel->rowCount(); ++row) {
        if (m_topModel->isChoosable(row) && acceleratorOf(m_topModel->entry(row)) == wanted) {
            m_top->setCurrentIndex(m_topModel->index(row));
            activateTopLevel(row);
            return true;
        }
    }
    return false;
}

void PopupPalette::activateTopLevel(int row)
{
    if (m_state != State::Choosing || !m_topModel->isChoosable(row))
        return;
    PopupMenuEntry &entry = m_topModel->entry(row);
    if (entry.hasSubmenu)
        openSubmenu(row);
    else
        choose(popupCommand(entry, nullptr));
}

void PopupPalette::openSubmenu(int row)
{
    if (m_submenu && m_submenuRow == row) {
        m_submenu->setFocus(Qt::PopupFocusReason);
        return;
    }
    closeSubmenu();
    PopupMenuEntry &entry = m_topModel->entry(row);
    // A genre's file is read now, as its submenu opens.
    fillSubmenu(entry);
    m_top->setCurrentIndex(m_topModel->index(row));
    auto *model = new PopupSubmenuModel(entry, this);
    m_submenu = new PopupListView(model, this);
    model->setParent(m_submenu);
    m_submenu->setObjectName(u"lbPopupSubmenu"_s);
    m_submenu->setAccessibleName(entry.caption);
    m_submenu->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_submenu->installEventFilter(this);
    m_submenuRow = row;

    const QRect area = room();
    const QMargins margins = m_layout->contentsMargins();
    const int maxHeight = area.height() - margins.top() - margins.bottom();
    const int height = model->rowCount() * m_submenu->rowHeight();
    m_submenu->setFixedSize(
        std::clamp(m_submenu->preferredWidth(), 1, std::max(area.width() / 2, 1)),
        std::clamp(height, 1, std::max(maxHeight, 1)));
    m_layout->addWidget(m_submenu, 0, Qt::AlignTop);
    connect(m_submenu, &PopupListView::chosen, this,
            [this, model](int chosenRow) { choose(model->command(chosenRow)); });
    if (entry.submenuAction == PopupAction::AA && m_preview->enabled()) {
        connect(m_submenu->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, list = m_submenu, model](const QModelIndex &current) {
                    if (!current.isValid() || m_state != State::Choosing) {
                        m_preview->hide();
                        return;
                    }
                    const QRect rect = list->visualRect(current);
                    const QPoint at = list->viewport()->mapTo(this, rect.topLeft());
                    const QRect window = frameGeometry();
                    m_preview->highlight(model->command(current.row()),
                                         QRect(QPoint(window.left(), mapToGlobal(at).y()),
                                               QSize(window.width(), rect.height())),
                                         [this, list, index = current.row()] {
                                             return list == m_submenu &&
                                                    list->currentIndex().row() == index;
                                         });
                });
    }
    m_submenu->show();
    fitToColumns();
    m_submenu->highlightFirst();
    m_submenu->setFocus(Qt::PopupFocusReason);
}

void PopupPalette::closeSubmenu()
{
    if (!m_submenu)
        return;
    m_preview->hide();
    PopupListView *list = std::exchange(m_submenu, nullptr);
    m_submenuRow = -1;
    list->removeEventFilter(this);
    disconnect(list, nullptr, this, nullptr);
    m_layout->removeWidget(list);
    list->hide();
    // The list may be in the middle of handing out the key that closes it.
    list->setModel(nullptr);
    list->deleteLater();
    fitToColumns();
    if (m_state == State::Choosing)
        m_top->setFocus(Qt::PopupFocusReason);
}

void PopupPalette::choose(const PopupCommand &command)
{
    if (m_state != State::Choosing)
        return;
    finish(command);
}

void PopupPalette::cancel()
{
    if (m_state != State::Choosing)
        return;
    m_state = State::Closed;
    hide();
    forgetMenu();
    finish(std::nullopt);
}

void PopupPalette::finish(std::optional<PopupCommand> command)
{
    m_preview->hide();
    m_state = command ? State::Chosen : State::Closed;
    if (Done done = std::exchange(m_done, nullptr))
        done(std::move(command));
}

void PopupPalette::forgetMenu()
{
    closeSubmenu();
    m_topModel->setMenu(nullptr);
}

void PopupPalette::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || m_state != State::Choosing)
        return;
    // Turning to another window (a click elsewhere) closes it, as it closes a menu; only once it
    // has had the keyboard, since the window that had it before may still be losing it.
    if (isActiveWindow())
        m_wasActive = true;
    else if (m_wasActive)
        cancel();
}

void PopupPalette::closeEvent(QCloseEvent *event)
{
    if (m_state == State::Choosing) {
        cancel();
    } else if (m_state == State::Chosen) {
        m_state = State::Closed;
        forgetMenu();
    }
    QWidget::closeEvent(event);
}

void PopupPalette::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QStyleOptionMenuItem panel;
    panel.initFrom(this);
    panel.state = QStyle::State_None;
    panel.checkType = QStyleOptionMenuItem::NotCheckable;
    panel.maxIconWidth = 0;
    panel.reservedShortcutWidth = 0;
    panel.menuItemType = QStyleOptionMenuItem::EmptyArea;
    painter.fillRect(rect(), palette().window());
    style()->drawPrimitive(QStyle::PE_PanelMenu, &panel, &painter, this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = rect();
    frame.state = QStyle::State_None;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    frame.midLineWidth = 0;
    style()->drawPrimitive(QStyle::PE_FrameMenu, &frame, &painter, this);
}

} // namespace hanapot

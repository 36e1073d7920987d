// The main window's search: a query box above the tabs and the results in their place.
#include "core/appdata.h"
#include "lists/searchresults.h"
#include "mainwindow.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"
#include "windows/programservices.h"
#include "windows/searchwindow.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

// A key press that types text into a list: it starts a search rather than moving the selection.
bool typesText(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint() && !text.front().isSpace();
}

} // namespace

void TfrmMain::makeSearch(QBoxLayout &layout)
{
    // The box and the results are made when first needed: a window that never searches (and a
    // start in the tray) has no use for them, and the box's clear button alone loads pictures.
    m_searchLayout = &layout;
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] { openSearch(); });
    for (ItemListView *list : {lbFavorite, lbKaomoji, lbAA, lbHistory})
        list->installEventFilter(this);
}

void TfrmMain::makeSearchWidgets()
{
    if (edtSearch != nullptr)
        return;
    QBoxLayout &layout = *m_searchLayout;
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(u"edtSearch"_s);
    edtSearch->setAccessibleName(u"検索"_s);
    edtSearch->setPlaceholderText(u"検索 (Esc で閉じる)"_s);
    edtSearch->setClearButtonEnabled(true);
    edtSearch->hide();
    m_searchResults = new SearchResults(this);
    lbSearch = new PlaceholderListView(this);
    lbSearch->setObjectName(u"lbSearch"_s);
    lbSearch->setAccessibleName(u"検索結果"_s);
    lbSearch->setModel(m_searchResults);
    lbSearch->setItemDelegate(new ListRowDelegate(m_data.settings(), true, lbSearch));
    lbSearch->setUniformItemSizes(true);
    lbSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbSearch->setSelectionMode(QAbstractItemView::SingleSelection);
    lbSearch->hide();
    layout.insertWidget(0, edtSearch);
    layout.insertWidget(1, lbSearch);

    connect(edtSearch, &QLineEdit::textChanged, this, &TfrmMain::searchTextChanged);
    connect(lbSearch, &QListView::doubleClicked, this,
            [this](const QModelIndex &index) { useSearchResult(index.row()); });
    edtSearch->installEventFilter(this);
    lbSearch->installEventFilter(this);
}

void TfrmMain::openSearch(const QString &typed)
{
    makeSearchWidgets();
    if (edtSearch->isHidden()) {
        // The lists as they are now, the genres not shown read from disk.
        m_searchResults->setIndex(m_program.searchIndex());
        edtSearch->show();
    }
    edtSearch->setFocus();
    if (!typed.isEmpty())
        edtSearch->insert(typed);
    else
        edtSearch->selectAll();
}

void TfrmMain::closeSearch()
{
    if (edtSearch == nullptr)
        return;
    edtSearch->clear();
    edtSearch->hide();
    m_searchResults->setIndex({});
    if (ItemListView *list = tabView(currentTab()))
        list->setFocus();
}

void TfrmMain::searchTextChanged(const QString &text)
{
    // An empty box has looked for nothing yet.
    if (auto *results = qobject_cast<PlaceholderListView *>(lbSearch))
        results->setEmptyText(text.isEmpty() ? QString() : noSearchResultsText());
    m_searchResults->setQuery(text);
    const bool searching = !text.isEmpty();
    lbSearch->setVisible(searching);
    pcMain->setVisible(!searching);
    if (m_searchResults->rowCount() > 0)
        lbSearch->setCurrentIndex(m_searchResults->index(0));
}

void TfrmMain::useSearchResult(int row)
{
    if (row < 0 || row >= m_searchResults->rowCount())
        return;
    m_program.useSearchEntry(m_searchResults->entry(row));
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && searchKey(watched, *static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TfrmMain::searchKey(QObject *watched, QKeyEvent &key)
{
    if (watched == edtSearch || watched == lbSearch) {
        switch (key.key()) {
        case Qt::Key_Escape:
            closeSearch();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            useSearchResult(lbSearch->currentIndex().isValid() ? lbSearch->currentIndex().row()
                                                               : 0);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The box keeps the keyboard; the arrows walk the results.
            if (watched == edtSearch) {
                QCoreApplication::sendEvent(lbSearch, &key);
                return true;
            }
            return false;
        default:
            // Typing in the results goes on in the box.
            if (watched == lbSearch && typesText(key)) {
                openSearch(key.text());
                return true;
            }
            return false;
        }
    }
    // A list that has the focus: typing starts a search.
    if (typesText(key)) {
        openSearch(key.text());
        return true;
    }
    return false;
}

} // namespace hanapot

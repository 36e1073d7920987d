/*
 * Builds the genre-registration dialog as two tabs, one per GenrePickerPage (kaomoji and AA). Each
 * page starts from the popup config's current list and the full genre list of its kind. makePage
 * lays out a chosen list, a catalogue list and six buttons per tab, and wires button and list
 * presses to the page's methods, most of them followed by showButtons, which copies the page's
 * button state onto the controls. The pages hold the editing state, and the widgets only show it.
 * OK copies both chosen lists into PopupGenreConfig, schedules a save and accepts; Cancel only
 * rejects.
 */
#include "genrepicker.h"

#include "core/appdata.h"
#include "core/windowrules.h"
#include "platform/windowlayer.h"
#include "widgets/dialogflags.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"
#include "widgets/monitors.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(caption);
    return button;
}

} // namespace

// m_kaomoji and m_aa are built in the initializer list because makePage binds their lists to views
// and captures references to them; as members they live exactly as long as the dialog.
TfrmPMGenreAdd::TfrmPMGenreAdd(AppData &appData, UserMessages &messages, QWidget *parent)
    : QDialog(parent, FixedDialogFlags), m_data(appData), m_messages(messages),
      m_kaomoji(GenrePickerPage::Kind::Kaomoji, appData.popupGenres().genres, appData.genres()),
      m_aa(GenrePickerPage::Kind::AA, appData.popupGenres().aaGenres, appData.aaGenres())
{
    setObjectName(u"frmPMGenreAdd"_s);
    setWindowTitle(u"ジャンル登録"_s);

    pcGenre = new QTabWidget(this);
    pcGenre->setObjectName(u"pcGenre"_s);
    pcGenre->addTab(makePage(m_kaomoji, m_kaomojiControls, u"Kaomoji"_s, u"顔文字ジャンル一覧："_s),
                    u"顔文字"_s);
    pcGenre->addTab(makePage(m_aa, m_aaControls, u"AA"_s, u"AAジャンル一覧："_s), u"AA"_s);
    pcGenre->setCurrentIndex(0);

    // The public pointers only mirror what makePage stored in the PageControls members, so they
    // can be set only after both pages have been made.
    lbRegistKaomoji = m_kaomojiControls.chosen;
    lbGenreKaomoji = m_kaomojiControls.catalogue;
    btnAddKaomoji = m_kaomojiControls.add;
    btnAllAddKaomoji = m_kaomojiControls.allAdd;
    btnDeleteKaomoji = m_kaomojiControls.del;
    btnAllDeleteKaomoji = m_kaomojiControls.allDelete;
    btnUpKaomoji = m_kaomojiControls.up;
    btnDownKaomoji = m_kaomojiControls.down;
    lbRegistAA = m_aaControls.chosen;
    lbGenreAA = m_aaControls.catalogue;
    btnAddAA = m_aaControls.add;
    btnAllAddAA = m_aaControls.allAdd;
    btnDeleteAA = m_aaControls.del;
    btnAllDeleteAA = m_aaControls.allDelete;
    btnUpAA = m_aaControls.up;
    btnDownAA = m_aaControls.down;

    // As the default button, OK is clicked by Enter anywhere in the dialog.
    Button3 = makeButton(u"Button3"_s, u"OK"_s, this);
    Button3->setDefault(true);
    Button4 = makeButton(u"Button4"_s, u"キャンセル"_s, this);
    connect(Button3, &QPushButton::clicked, this, &TfrmPMGenreAdd::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcGenre, 1);
    layout->addLayout(buttons);
}

QWidget *TfrmPMGenreAdd::makePage(GenrePickerPage &page, PageControls &controls,
                                  const QString &suffix, const QString &catalogueLabel)
{
    // The tab starts without a parent; addTab in the constructor takes it into the tab widget.
    auto *tab = new QWidget;
    auto *group = new QGroupBox(u"ジャンル登録"_s, tab);
    auto makeList = [this, group](const QString &name, const QString &label, TItemList &list) {
        auto *view = new ItemListView(group);
        view->setObjectName(name);
        view->setAccessibleName(label);
        // Each delegate is parented to its view and is destroyed with it.
        view->setItemDelegate(new ListRowDelegate(m_data.settings(), true, view));
        // The minimum height is enough for ten rows in the view's own font.
        view->setMinimumHeight(10 * ListRowDelegate::rowHeight(view->font()));
        view->bindList(list);
        return view;
    };
    const QString chosenLabel = u"登録するジャンル："_s;
    // Both views are bound to the page's own lists, so whatever the page changes in them is what
    // they show.
    controls.chosen = makeList(u"lbRegist"_s + suffix, chosenLabel, page.chosen());
    controls.catalogue = makeList(u"lbGenre"_s + suffix, catalogueLabel, page.catalogue());
    controls.add = makeButton(u"btnAdd"_s + suffix, u"追加"_s, group);
    controls.allAdd = makeButton(u"btnAllAdd"_s + suffix, u"全て追加"_s, group);
    controls.del = makeButton(u"btnDelete"_s + suffix, u"削除"_s, group);
    controls.allDelete = makeButton(u"btnAllDelete"_s + suffix, u"全て削除"_s, group);
    controls.up = makeButton(u"btnUp"_s + suffix, u"上へ"_s, group);
    controls.down = makeButton(u"btnDown"_s + suffix, u"下へ"_s, group);

    auto *chosenCaption = new QLabel(chosenLabel, group);
    chosenCaption->setBuddy(controls.chosen);
    auto *catalogueCaption = new QLabel(catalogueLabel, group);
    catalogueCaption->setBuddy(controls.catalogue);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton *button : {controls.add, controls.allAdd, controls.del, controls.allDelete,
                                controls.up, controls.down})
        middle->addWidget(button);
    middle->addStretch(1);
    auto *grid = new QGridLayout(group);
    grid->addWidget(chosenCaption, 0, 0);
    grid->addWidget(catalogueCaption, 0, 2);
    grid->addWidget(controls.chosen, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(controls.catalogue, 1, 2);
    auto *tabLayout = new QVBoxLayout(tab);
    tabLayout->addWidget(group);

    // page and controls are members of the dialog, so this pointer and the references captured
    // below stay valid; every connection uses this as context and ends with the dialog.
    const PageControls *shown = &controls;
    auto refresh = [shown, &page] { showButtons(page, *shown); };
    connect(controls.add, &QPushButton::clicked, this, [this, &page, refresh] {
        page.btnAdd(m_messages);
        refresh();
    });
    connect(controls.allAdd, &QPushButton::clicked, this, [&page, refresh] {
        page.btnAllAdd();
        refresh();
    });
    connect(controls.del, &QPushButton::clicked, this, [&page, refresh] {
        page.btnDelete();
        refresh();
    });
    connect(controls.allDelete, &QPushButton::clicked, this, [&page, refresh] {
        page.btnAllDelete();
        refresh();
    });
    connect(controls.up, &QPushButton::clicked, this, [&page] { page.btnUp(); });
    connect(controls.down, &QPushButton::clicked, this, [&page] { page.btnDown(); });
    connect(controls.chosen, &ItemListView::deletePressed, this, [&page] { page.deleteKey(); });
    connect(controls.chosen, &ItemListView::rowPressed, this, [&page, refresh](int row) {
        page.pressChosen(row);
        refresh();
    });
    connect(controls.catalogue, &ItemListView::rowPressed, this, [&page, refresh](int row) {
        page.pressCatalogue(row);
        refresh();
    });
    // Sets the first button state before the tab is ever shown.
    showButtons(page, controls);
    return tab;
}

void TfrmPMGenreAdd::showButtons(const GenrePickerPage &page, const PageControls &controls)
{
    const GenrePickerButtons &state = page.buttons();
    controls.add->setEnabled(state.add);
    // All-add is enabled whatever page.buttons() reports.
    controls.allAdd->setEnabled(true);
    controls.del->setEnabled(state.del);
    controls.allDelete->setEnabled(state.allDelete);
    controls.up->setEnabled(state.up);
    controls.down->setEnabled(state.down);
}

void TfrmPMGenreAdd::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Each time the dialog becomes the active, visible window it asks the layer again to keep it
    // above; without a layer nothing happens.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && m_layer)
        m_layer->setKeptAbove(winId(), true);
}

void TfrmPMGenreAdd::placeOver(const QWidget *dialog)
{
    // adjustSize runs first so that frameGeometry gives the laid-out size the centring uses.
    adjustSize();
    const QSize size = frameGeometry().size();
    if (dialog) {
        move(centredOver(dialog->frameGeometry(), size, monitorOf(*dialog)));
        return;
    }
    // With no dialog it is centred on the primary screen: a 1920×1080 screen at 0,0 has centre
    // (959,539), so a 400×300 frame moves to (759,389). With no primary screen the dialog is not
    // moved.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

void TfrmPMGenreAdd::Button3Click()
{
    PopupGenreConfig &config = m_data.popupGenres();
    config.genres = m_kaomoji.chosen().items();
    config.aaGenres = m_aa.chosen().items();
    // Each count is one less than its list's size: 3 kaomoji genres give 2, and an empty list
    // gives -1.
    config.fmPopupMenuCount = static_cast<int>(config.genres.size()) - 1;
    config.aaPopupMenuCount = static_cast<int>(config.aaGenres.size()) - 1;
    // The config is changed in place before the save is scheduled and the dialog accepted.
    m_data.scheduleSave();
    accept();
}

} // namespace hanapot

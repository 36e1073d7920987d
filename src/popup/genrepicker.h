#pragma once

#include "popuppagerules.h"

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace hanapot {

namespace platform {
class WindowLayer;
} // namespace platform

class AppData;
class ItemListView;
class UserMessages;

// "ジャンル登録": which kaomoji genres and AA genres the popup menu shows as whole submenus. Its
// OK changes the menu's genre lists at once.
class TfrmPMGenreAdd final : public QDialog {
    Q_OBJECT
public:
    TfrmPMGenreAdd(AppData &appData, UserMessages &messages, QWidget *parent = nullptr);

    // Centred over `dialog` and kept on the monitor nearest to it; centred on the screen when
    // there is no such dialog.
    void placeOver(const QWidget *dialog);
    // Each time it becomes active it is kept above other windows through `layer` (not owned):
    // the options dialog it opens over stays above them, and the picker must not go behind it.
    void setWindowLayer(platform::WindowLayer *layer) noexcept { m_layer = layer; }

    QTabWidget *pcGenre = nullptr;
    ItemListView *lbRegistKaomoji = nullptr;
    ItemListView *lbGenreKaomoji = nullptr;
    QPushButton *btnAddKaomoji = nullptr;
    QPushButton *btnAllAddKaomoji = nullptr;
    QPushButton *btnDeleteKaomoji = nullptr;
    QPushButton *btnAllDeleteKaomoji = nullptr;
    QPushButton *btnUpKaomoji = nullptr;
    QPushButton *btnDownKaomoji = nullptr;
    ItemListView *lbRegistAA = nullptr;
    ItemListView *lbGenreAA = nullptr;
    QPushButton *btnAddAA = nullptr;
    QPushButton *btnAllAddAA = nullptr;
    QPushButton *btnDeleteAA = nullptr;
    QPushButton *btnAllDeleteAA = nullptr;
    QPushButton *btnUpAA = nullptr;
    QPushButton *btnDownAA = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;

    GenrePickerPage &kaomojiPage() noexcept { return m_kaomoji; }
    GenrePickerPage &aaPage() noexcept { return m_aa; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // The controls of one page, named with `suffix` ("Kaomoji" or "AA").
    struct PageControls {
        ItemListView *chosen = nullptr;
        ItemListView *catalogue = nullptr;
        QPushButton *add = nullptr;
        QPushButton *allAdd = nullptr;
        QPushButton *del = nullptr;
        QPushButton *allDelete = nullptr;
        QPushButton *up = nullptr;
        QPushButton *down = nullptr;
    };
    QWidget *makePage(GenrePickerPage &page, PageControls &controls, const QString &suffix,
                      const QString &catalogueLabel);
    static void showButtons(const GenrePickerPage &page, const PageControls &controls);
    void Button3Click();

    AppData &m_data;
    UserMessages &m_messages;
    platform::WindowLayer *m_layer = nullptr;
    GenrePickerPage m_kaomoji;
    GenrePickerPage m_aa;
    PageControls m_kaomojiControls;
    PageControls m_aaControls;
};

} // namespace hanapot

#pragma once

#include <QWidget>

class QComboBox;
class QListView;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace hanapot {

class AppData;
class TItemList;
class UserMessages;

// The main window: the favourites, the kaomoji of one genre, the AA titles of one AA genre and
// the history, one tab each, and the tray icon through which the resident program is reached.
class TfrmMain final : public QWidget {
    Q_OBJECT
public:
    TfrmMain(AppData &appData, UserMessages &messages, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Shows the window as the tray menu's "メインウィンドウを表示(&O)" does.
    void mnuHanapotOpenClick();
    // Ends the program after saving everything.
    void sbQuit1Click();
    // Saves everything (the close query); the program goes on.
    void FormCloseQuery();

    QTabWidget *pcMain = nullptr;
    QListView *lbFavorite = nullptr;
    QListView *lbKaomoji = nullptr;
    QListView *lbAA = nullptr;
    QListView *lbHistory = nullptr;
    QComboBox *cbMain = nullptr;
    QComboBox *cbAA = nullptr;
    QSystemTrayIcon *TrayIcon = nullptr;
    QMenu *pmTaskTray = nullptr;

    bool FFirstShow = true;
    bool FHoldOpen = false;

Q_SIGNALS:
    void quitFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeTab(TItemList &model, QListView *&list, QComboBox **genres,
                     const QStringList &buttons, int quitButton);
    void applyWindowStyle();
    void storeWindowState();
    void fillGenreBoxes();
    void TrayIconClick();
    void TrayIconMouseUp();
    void FormResize();

    AppData &m_data;
    UserMessages &m_messages;
    bool m_quitting = false;
    bool m_resizing = false;
};

} // namespace hanapot

#pragma once

#include "core/colorconv.h"
#include "core/shortcut.h"
#include "windows/pastekeyrulesdialog.h"

#include <QColor>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;

namespace hanapot {

namespace platform {
class AutostartFolder;
class DesktopShortcut;
class WindowLayer;
} // namespace platform

class AppData;
class ColorField;
class DataImport;
class PopupMenuPage;
class UserMessages;

// What the options dialog's OK changes beyond the data: the windows the main window owns, its
// auto-close timer and the hot key. The main window supplies them; an empty one does nothing.
struct OptionEffects final {
    // The main window and the mini window kept above other windows, or not.
    std::function<void(bool on)> setStayOnTop;
    // The mini window's size and picture: 42 × 42 with the large picture, or 29 × 29.
    std::function<void(bool big)> setMiniWindowBig;
    // Translucency per window, with the alpha (0 to 255) it is drawn with when on.
    std::function<void(bool mainWindow, bool miniWindow, int alpha)> setTranslucency;
    // The main window's auto-close delay, in milliseconds.
    std::function<void(int milliseconds)> setAutoCloseDelay;
    // Registers the hot key in place of the one held now; false when it cannot be had.
    std::function<bool(TShortCut key)> registerHotKey;
};

// The options dialog: every option of the program on four pages, worked on as copies. Only OK
// checks them and hands them back; closing it any other way changes nothing.
class TfrmOption final : public QDialog {
    Q_OBJECT
public:
    enum Page { Basic = 0, Functions = 1, PopupMenu = 2, Other = 3 };

    // The platform's colour chooser by default; tests script the user's choice. nullopt when the
    // user cancels.
    using ColorChooser =
        std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;

    TfrmOption(AppData &appData, UserMessages &messages, OptionEffects effects, int pageIndex,
               QWidget *parent = nullptr);
    ~TfrmOption() override;

    // The dialog's size is fixed: its whole size when `room` (a client size) holds it, else no
    // larger than `room`, the pages scrolling above the buttons.
    void fitWithin(const QSize &room);

    // The page shown now: the page the next opening shows.
    int pageIndex() const;
    void showPage(int index);

    void setColorChooser(ColorChooser chooser);
    // The file chooser of the import: the platform's file dialog by default; tests script the
    // user's choice. An empty path when the user cancels.
    using FileChooser = std::function<QString(QWidget *parent)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The paste-key rules table over this dialog by default; tests script the user's editing.
    // nullopt when the user cancels.
    using PasteKeyRulesEditor = std::function<std::optional<PasteKeyRulesValue>(
        const PasteKeyRulesValue &current, QWidget *parent)>;
    void setPasteKeyRulesEditor(PasteKeyRulesEditor editor);
    // "アプリごとの貼り付けキー...": edits the dialog's copy of the rules, which OK hands back.
    void btnPasteKeyRulesClick();
    const PasteKeyRulesValue &pasteKeyRules() const noexcept { return m_pasteKeyRules; }
    // Keeping the dialog above other windows goes through `layer` (not owned).
    // The genre picker of the popup page is kept above through it too.
    void setWindowLayer(platform::WindowLayer *layer) noexcept;
    // Starting at login goes through `folder` (not owned), for the program at `executable`; the
    // start-up buttons show at once whether it is registered. Without a folder both stay off.
    void setAutostart(platform::AutostartFolder *folder, const QString &executable);
    // The popup page's "デスクトップに登録" goes through `shortcut` (not owned).
    void setDesktopShortcut(platform::DesktopShortcut *shortcut);

    // "スタートアップに登録" and "スタートアップ登録を解除": the entry written or the first
    // one found removed, then the buttons from what the folder holds now. A failure shows only
    // in the buttons.
    void btnStartUpRegistClick();
    void btnStartUpReleaseClick();

    // OK: the checks, then every value handed back and applied; the dialog closes. A check that
    // fails or is answered No leaves the dialog open with nothing applied.
    void btnOKClick();
    // "データを読み込む": the import of an older installation's data, which replaces the data
    // folders and loads everything anew at once. Nothing else in the dialog can be used while it
    // runs.
    void btnDataLoadClick();
    bool importRunning() const noexcept { return m_importing; }
    // Closing is refused while the import runs.
    void reject() override;

    // The history maximum's arrows: a press steps once and, held, repeats; once held for
    // IncTimer's interval the step becomes 10. The mouse-up stops both.
    void udHistoryMaxItemMouseDown(int direction);
    void udHistoryMaxItemMouseUp();
    void IncTimerTimer();
    // One repeat of a held arrow.
    void arrowRepeatTimer();
    int historyMaxItem() const { return m_historyMax; }

    QTabWidget *pcOption = nullptr;
    // Page "基本".
    // Below "stay on top" and the mini window's options where the desktop keeps windows from
    // staying above the others (Wayland); none on X11.
    QLabel *lblStayOnTopNote = nullptr, *lblMiniWindowNote = nullptr;
    QCheckBox *cbOption1 = nullptr, *cbOption2 = nullptr, *cbOption10 = nullptr,
              *cbOption12 = nullptr, *cbOption13 = nullptr, *cbOption3 = nullptr,
              *cbOption6 = nullptr;
    QComboBox *cbPasteKey = nullptr;
    QLabel *Label2 = nullptr; // "貼り付けキーの選択"
    QSlider *TrackBarInterval = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *btnPasteKeyRules = nullptr;
    QComboBox *cbRegistPos = nullptr;
    QLineEdit *edtHistoryMaxItem = nullptr;
    QWidget *udHistoryMaxItem = nullptr;
    QToolButton *udHistoryMaxItemUp = nullptr, *udHistoryMaxItemDown = nullptr;
    // Page "機能".
    QCheckBox *cbOption9 = nullptr;
    QSlider *TrackBarPerfectAutoHide = nullptr;
    QLabel *Label3 = nullptr;
    QCheckBox *cbOption14 = nullptr, *cbOption14Main = nullptr, *cbOption14Mini = nullptr;
    QSlider *TrackBarAlphaBlendValue = nullptr;
    QLabel *Label13 = nullptr, *Label7 = nullptr, *Label14 = nullptr;
    QCheckBox *cbOption4 = nullptr;
    ColorField *pnlKisuu = nullptr, *pnlGusuu = nullptr, *pnlSelect = nullptr;
    QCheckBox *cbOption5 = nullptr, *cbOption16 = nullptr, *cbOption18 = nullptr,
              *cbOption17 = nullptr;
    QCheckBox *cbAAHoverPreview = nullptr; // AA.HoverPreview
    // Page "ポップアップメニュー".
    PopupMenuPage *popupPage = nullptr;
    // Page "その他".
    QPushButton *btnStartUpRegist = nullptr, *btnStartUpRelease = nullptr, *btnDataLoad = nullptr;
    // The dialog's buttons.
    QPushButton *btnVersion = nullptr, *btnOK = nullptr, *btnCancel = nullptr;

    QTimer IncTimer;

Q_SIGNALS:
    // "ﾊﾞｰｼﾞｮﾝ情報": the About box over this dialog.
    void versionRequested();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeBasicPage();
    QWidget *makeFunctionsPage();
    QWidget *makeOtherPage();
    void FormCreate(int pageIndex);
    void applyEnabling();
    void setHistoryMaxItem(int value);
    void chooseColor(ColorField &field);
    void keepAbove(bool above);
    // Exactly one of the start-up buttons enabled, by whether the folder holds an entry that
    // starts this program.
    void updateStartUpButtons();
    bool runImport(DataImport &import);

    AppData &m_data;
    UserMessages &m_messages;
    OptionEffects m_effects;
    ColorChooser m_chooseColor;
    FileChooser m_chooseFile;
    bool m_importing = false;
    PasteKeyRulesEditor m_editPasteKeyRules;
    PasteKeyRulesValue m_pasteKeyRules;
    platform::WindowLayer *m_layer = nullptr;
    platform::AutostartFolder *m_autostart = nullptr;
    QString m_executable;
    QSize m_wholeSize;
    QSize m_smallestSize;
    int m_historyMax = 0;
    int m_arrowDirection = 0;
    bool m_heldLong = false;
    QTimer m_arrowRepeat;
};

} // namespace hanapot

#pragma once

#include "aarules.h"

#include <QDialog>
#include <QFont>
#include <QMargins>
#include <functional>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace hanapot {

struct TSettings;
class UserMessages;

// What the two AA windows share: a text box in the AA font, the font button under it, the size
// they open with, and what they store when they close, however they close.
class AAWindow : public QDialog {
    Q_OBJECT
public:
    // Asks the user for a font, starting with the given one; nothing when cancelled.
    using FontPicker = std::function<std::optional<QFont>(const QFont &initial, QWidget *parent)>;
    // Keeps the window above all others, or lets it go back among them.
    using KeepAbove = std::function<void(QWidget &window, bool above)>;

    QPlainTextEdit *Memo = nullptr;
    QToolButton *sbFont = nullptr;
    QGroupBox *GroupBox = nullptr;

    // QFontDialog unless replaced (tests pick fonts without a dialog).
    void setFontPicker(FontPicker picker) { m_pickFont = std::move(picker); }
    void setKeepAbove(KeepAbove keepAbove) { m_keepAbove = std::move(keepAbove); }
    // The stored outer size, and the frame the window manager will add around the client area.
    void setOuterSize(QSize outer, QMargins frame);
    QSize sizeHint() const override;

    void sbFontClick();
    void done(int result) override;

protected:
    // `width` and `height` are the settings that keep this window's outer size.
    AAWindow(TSettings &settings, int TSettings::*width, int TSettings::*height,
             QWidget *parent = nullptr);
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    QWidget *makeFontRow();
    void setMemoFont(const QString &family, int pointSize);

    TSettings &m_settings;

private:
    int TSettings::*m_width;
    int TSettings::*m_height;
    FontPicker m_pickFont;
    KeepAbove m_keepAbove;
    QMargins m_frame;
    QSize m_clientSize;
};

// "アスキーアートの新規登録" / "アスキーアートの編集".
class TfrmAAAdd final : public AAWindow {
    Q_OBJECT
public:
    // `rules` says which entry and which mode; `clipboardText` is what the clipboard held as the
    // window was asked for.
    TfrmAAAdd(AAAddRules rules, TSettings &settings, UserMessages &messages,
              const QString &clipboardText, QWidget *parent = nullptr);

    QLineEdit *edtTitle = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void inputChanged();
    // True when nothing typed would be lost, or the user lets it go.
    bool mayDropInput();

    AAAddRules m_rules;
    UserMessages &m_messages;
    // The picture as the window opened with it.
    QString m_loadedText;
};

// "アスキーアートプレビュー": an entry's text, read-only, in the AA font.
class TfrmAAPreview final : public AAWindow {
    Q_OBJECT
public:
    TfrmAAPreview(const QString &text, TSettings &settings, QWidget *parent = nullptr);

    QPushButton *btnClose = nullptr;
};

} // namespace hanapot

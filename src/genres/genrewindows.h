#pragma once

#include "genreeditor.h"

#include <QDialog>
#include <QListWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hanapot {

namespace platform {
class WindowLayer;
}

class AppData;
class UserMessages;

// The genre list of the editors: tells when a mouse press has moved the selection, and hands the
// Delete key to its window first.
class GenreListBox final : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

Q_SIGNALS:
    // Any mouse button went down over the list, after the list moved its selection.
    void mousePressed();
    // The Delete key: `accepted` is set by whoever acts on it, and the key goes no further.
    void deletePressed(bool &accepted);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The editor of the kaomoji genres or of the AA genres: creates, renames, deletes and reorders
// them, each change at once on disk and in the main window (through AppData).
class GenreEditorWindow : public QDialog {
    Q_OBJECT
public:
    ~GenreEditorWindow() override;

    QGroupBox *gb1 = nullptr;
    QLabel *lblGenre = nullptr;
    GenreListBox *lbGenreName = nullptr;
    QLabel *lblPreview = nullptr;
    QListWidget *lbPreview = nullptr;
    QGroupBox *gb2 = nullptr;
    QLineEdit *edtGenreAdd = nullptr;
    QPushButton *btnGenreAdd = nullptr;
    QGroupBox *gb3 = nullptr;
    QLineEdit *edtGenreNameEdit = nullptr;
    QPushButton *btnGenreNameEdit = nullptr;
    QGroupBox *gb5 = nullptr;
    QPushButton *btnGenreDelete = nullptr;
    QGroupBox *gb4 = nullptr;
    QPushButton *btnGenreUp = nullptr;
    QPushButton *btnGenreDown = nullptr;
    QPushButton *btnOK = nullptr;

    const GenreEditor &editor() const noexcept { return m_editor; }

    // While it is active the editor keeps above every other window, through `layer` (not owned).
    void setWindowLayer(platform::WindowLayer *layer) noexcept { m_layer = layer; }

protected:
    GenreEditorWindow(GenreEditor::Kind kind, AppData &appData, UserMessages &messages,
                      QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void setUp();
    void showSelected();
    void fillPreview(const QString &genre, bool warnWhenMissing);
    void fillNames();
    void updateButtons();
    void add();
    void rename();
    void remove();
    void move(bool up);
    void ApplyGenresToMain();
    void showTakenIn();
    void followCatalogue();
    void ShowLoadError(const QString &genre);

    AppData &m_data;
    UserMessages &m_messages;
    GenreEditor m_editor;
    platform::WindowLayer *m_layer = nullptr;
    bool m_readOnly = false;
};

// "ジャンル編集 [顔文字]"
class TfrmGenre final : public GenreEditorWindow {
    Q_OBJECT
public:
    TfrmGenre(AppData &appData, UserMessages &messages, QWidget *parent = nullptr);
};

// "ジャンル編集 [アスキーアート]"
class TfrmAAGenre final : public GenreEditorWindow {
    Q_OBJECT
public:
    TfrmAAGenre(AppData &appData, UserMessages &messages, QWidget *parent = nullptr);
};

} // namespace hanapot

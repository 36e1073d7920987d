#include "genrewindows.h"

#include "core/appdata.h"
#include "core/usermessages.h"
#include "platform/windowlayer.h"
#include "widgets/dialogflags.h"
#include "widgets/listdelegate.h"
#include "widgets/programfont.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

void GenreListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    Q_EMIT mousePressed();
}

void GenreListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        bool accepted = false;
        Q_EMIT deletePressed(accepted);
        if (accepted) {
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

namespace {

QStringList popupOf(AppData &data, GenreEditor::Kind kind)
{
    return kind == GenreEditor::Kind::Kaomoji ? data.popupGenres().genres
                                              : data.popupGenres().aaGenres;
}

QStringList genresOf(const AppData &data, GenreEditor::Kind kind)
{
    return kind == GenreEditor::Kind::Kaomoji ? data.genres() : data.aaGenres();
}

// The editor starts from the genres as they are on disk: a change another program made just
// before it opened is taken in first.
AppData &takenIn(AppData &data)
{
    data.takeInOutsideChanges();
    return data;
}

} // namespace

GenreEditorWindow::GenreEditorWindow(GenreEditor::Kind kind, AppData &appData,
                                     UserMessages &messages, QWidget *parent)
    : QDialog(parent, FixedDialogFlags), m_data(takenIn(appData)), m_messages(messages),
      m_editor(appData.paths(), kind, genresOf(appData, kind), popupOf(appData, kind)),
      m_readOnly(!appData.genresEditable())
{
    build();
    setUp();
    // The program took in a change of GenreList.ini made outside: the list shows it at once.
    connect(&m_data,
            kind == GenreEditor::Kind::Kaomoji ? &AppData::genresChanged
                                               : &AppData::aaGenresChanged,
            this, &GenreEditorWindow::followCatalogue);
}

// An action that changed nothing may still have taken in genres changed outside: the list shows
// them, and the main window follows.
void GenreEditorWindow::showTakenIn()
{
    fillNames();
    updateButtons();
    if (m_editor.genres() != genresOf(m_data, m_editor.kind()) ||
        m_editor.popupGenres() != popupOf(m_data, m_editor.kind()))
        ApplyGenresToMain();
}

void GenreEditorWindow::followCatalogue()
{
    if (!m_editor.takeInCatalogue())
        return;
    fillNames();
    updateButtons();
}

GenreEditorWindow::~GenreEditorWindow() = default;

void GenreEditorWindow::build()
{
    const bool aa = m_editor.kind() == GenreEditor::Kind::AA;
    // The controls are named as the window's parts are known: the AA editor's carry "AA".
    const auto name = [aa](const char16_t *kaomoji, const char16_t *ofAA) {
        return QString::fromUtf16(aa ? ofAA : kaomoji);
    };
    setWindowTitle(aa ? u"ジャンル編集 [アスキーアート]"_s : u"ジャンル編集 [顔文字]"_s);
    setFont(programFont());

    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    gb1 = new QGroupBox(u"ジャンル編集"_s, this);
    gb1->setObjectName(u"gb1"_s);
    outer->addWidget(gb1);
    auto *row = new QHBoxLayout(gb1);

    auto *namesColumn = new QVBoxLayout;
    lblGenre = new QLabel(u"ジャンル一覧："_s, gb1);
    lblGenre->setObjectName(name(u"lblGenre", u"Label1"));
    lbGenreName = new GenreListBox(gb1);
    lbGenreName->setObjectName(name(u"lbGenreName", u"lbAAGenreName"));
    lbGenreName->setAccessibleName(u"ジャンル一覧"_s);
    lbGenreName->setFixedSize(150, 220);
    lbGenreName->setItemDelegate(new ListRowDelegate(m_data.settings(), false, lbGenreName));
    lblGenre->setBuddy(lbGenreName);
    namesColumn->addWidget(lblGenre);
    namesColumn->addWidget(lbGenreName);
    row->addLayout(namesColumn);

    auto *previewColumn = new QVBoxLayout;
    lblPreview = new QLabel(u"プレビュー："_s, gb1);
    lblPreview->setObjectName(name(u"lblPreview", u"Label2"));
    lbPreview = new QListWidget(gb1);
    lbPreview->setObjectName(name(u"lbPreview", u"lbAAPreview"));
    lbPreview->setAccessibleName(u"プレビュー"_s);
    lbPreview->setFixedSize(150, 220);
    lbPreview->setSelectionMode(QAbstractItemView::NoSelection);
    lbPreview->setItemDelegate(new ListRowDelegate(m_data.settings(), false, lbPreview));
    lblPreview->setBuddy(lbPreview);
    previewColumn->addWidget(lblPreview);
    previewColumn->addWidget(lbPreview);
    row->addLayout(previewColumn);

    auto *controls = new QVBoxLayout;
    const auto box = [this, controls](const QString &title, const QString &objectName) {
        auto *group = new QGroupBox(title, gb1);
        group->setObjectName(objectName);
        controls->addWidget(group);
        return group;
    };
    const auto button = [](QGroupBox *group, const QString &text, const QString &objectName) {
        auto *b = new QPushButton(text, group);
        b->setObjectName(objectName);
        // Enter presses a button only while its box has the focus (see eventFilter).
        b->setAutoDefault(false);
        return b;
    };
    const auto lineEdit = [](QGroupBox *group, const QString &objectName,
                             const QString &accessibleName) {
        auto *e = new QLineEdit(group);
        e->setObjectName(objectName);
        e->setAccessibleName(accessibleName);
        return e;
    };

    gb2 = box(u"ジャンル新規登録"_s, u"gb2"_s);
    edtGenreAdd = lineEdit(gb2, name(u"edtGenreAdd", u"edtAAGenreAdd"), u"新しいジャンル名"_s);
    btnGenreAdd = button(gb2, u"登録する"_s, name(u"btnGenreAdd", u"btnAAGenreAdd"));
    auto *addRow = new QHBoxLayout(gb2);
    addRow->addWidget(edtGenreAdd);
    addRow->addWidget(btnGenreAdd);

    gb3 = box(u"ジャンル名変更"_s, u"gb3"_s);
    edtGenreNameEdit =
        lineEdit(gb3, name(u"edtGenreNameEdit", u"edtAAGenreNameEdit"), u"ジャンルの新しい名前"_s);
    btnGenreNameEdit = button(gb3, u"変更する"_s, name(u"btnGenreNameEdit", u"btnAAGenreNameEdit"));
    auto *renameRow = new QHBoxLayout(gb3);
    renameRow->addWidget(edtGenreNameEdit);
    renameRow->addWidget(btnGenreNameEdit);

    gb5 = box(u"ジャンル削除"_s, u"gb5"_s);
    btnGenreDelete = button(gb5, u"削除する"_s, name(u"btnGenreDelete", u"btnAAGenreDelete"));
    auto *deleteRow = new QHBoxLayout(gb5);
    deleteRow->addWidget(btnGenreDelete);

    gb4 = box(u"ジャンル移動"_s, u"gb4"_s);
    btnGenreUp = button(gb4, u"上に移動"_s, name(u"btnGenreUp", u"btnAAGenreUp"));
    btnGenreDown = button(gb4, u"下に移動"_s, name(u"btnGenreDown", u"btnAAGenreDown"));
    auto *moveRow = new QHBoxLayout(gb4);
    moveRow->addWidget(btnGenreUp);
    moveRow->addWidget(btnGenreDown);
    controls->addStretch(1);
    row->addLayout(controls);

    btnOK = new QPushButton(u"閉じる"_s, this);
    btnOK->setObjectName(name(u"btnOK", u"btnAAOK"));
    btnOK->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    outer->addLayout(bottom);

    connect(lbGenreName, &GenreListBox::mousePressed, this, &GenreEditorWindow::showSelected);
    connect(lbGenreName, &GenreListBox::deletePressed, this, [this](bool &accepted) {
        if (m_readOnly || lbGenreName->currentRow() < 0 || lbGenreName->count() <= 1)
            return;
        accepted = true;
        remove();
    });
    // The editor follows the list's selection however it moves; only a mouse press shows it.
    connect(lbGenreName, &QListWidget::currentRowChanged, this, [this](int current) {
        m_editor.select(current);
        updateButtons();
    });
    connect(edtGenreAdd, &QLineEdit::textChanged, this, &GenreEditorWindow::updateButtons);
    connect(edtGenreNameEdit, &QLineEdit::textChanged, this, &GenreEditorWindow::updateButtons);
    connect(btnGenreAdd, &QPushButton::clicked, this, &GenreEditorWindow::add);
    connect(btnGenreNameEdit, &QPushButton::clicked, this, &GenreEditorWindow::rename);
    connect(btnGenreDelete, &QPushButton::clicked, this, &GenreEditorWindow::remove);
    connect(btnGenreUp, &QPushButton::clicked, this, [this] { move(true); });
    connect(btnGenreDown, &QPushButton::clicked, this, [this] { move(false); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    edtGenreAdd->installEventFilter(this);
    edtGenreNameEdit->installEventFilter(this);
    lbGenreName->setFocus();
}

bool GenreEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Each box's button is the default button exactly while the box has the focus.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool focused = event->type() == QEvent::FocusIn;
        if (watched == edtGenreAdd)
            btnGenreAdd->setDefault(focused);
        else if (watched == edtGenreNameEdit)
            btnGenreNameEdit->setDefault(focused);
    }
    return QDialog::eventFilter(watched, event);
}

void GenreEditorWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Each time it becomes active the editor comes to the top of the stack and stays there.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_layer)
        m_layer->setKeptAbove(winId(), true);
}

void GenreEditorWindow::fillNames()
{
    const QSignalBlocker blocker(lbGenreName);
    lbGenreName->clear();
    lbGenreName->addItems(m_editor.genres());
    lbGenreName->setCurrentRow(m_editor.selected());
}

void GenreEditorWindow::setUp()
{
    fillNames();
    // The first genre is selected and shown even when its list cannot be read: the warning
    // tells why the preview is empty, and the genre can still be renamed, moved or deleted.
    m_editor.select(m_editor.genres().isEmpty() ? -1 : 0);
    lbGenreName->setCurrentRow(m_editor.selected());
    if (m_editor.selected() >= 0) {
        fillPreview(m_editor.selectedName(), true);
        edtGenreNameEdit->setText(m_editor.selectedName());
    }
    updateButtons();
}

void GenreEditorWindow::fillPreview(const QString &genre, bool warnWhenMissing)
{
    lbPreview->clear();
    const ListLoadResult loaded = m_editor.load(genre);
    if (loaded.status == ListLoadResult::Status::Ok)
        lbPreview->addItems(loaded.content.items);
    else if (warnWhenMissing)
        ShowLoadError(genre);
}

void GenreEditorWindow::ShowLoadError(const QString &genre)
{
    hanapot::ShowLoadError(m_messages, m_editor.listFileName(genre));
}

void GenreEditorWindow::showSelected()
{
    if (m_editor.selected() < 0)
        return;
    const QString genre = m_editor.selectedName();
    fillPreview(genre, true);
    edtGenreNameEdit->setText(genre);
}

void GenreEditorWindow::updateButtons()
{
    const bool any = !m_editor.genres().isEmpty();
    const bool writable = !m_readOnly;
    btnGenreAdd->setEnabled(writable && !edtGenreAdd->text().isEmpty());
    btnGenreNameEdit->setEnabled(writable && any && !edtGenreNameEdit->text().isEmpty());
    btnGenreDelete->setEnabled(writable && m_editor.genres().size() > 1);
    // The first genre cannot go up, nor the last down.
    const int selected = m_editor.selected();
    btnGenreUp->setEnabled(writable && any && selected > 0);
    btnGenreDown->setEnabled(writable && any && selected >= 0 &&
                             selected < m_editor.genres().size() - 1);
    edtGenreNameEdit->setEnabled(any);
}

void GenreEditorWindow::add()
{
    const GenreEditor::Result result = m_editor.add(edtGenreAdd->text());
    if (result == GenreEditor::Result::Empty)
        return;
    if (result != GenreEditor::Result::Done) {
        const bool nameRefused = result == GenreEditor::Result::Duplicate ||
                                 result == GenreEditor::Result::ForbiddenCharacter ||
                                 result == GenreEditor::Result::NameTooLong;
        if (!m_editor.error().isEmpty()) {
            m_messages.error(m_editor.error());
        } else if (result == GenreEditor::Result::Failed) {
            const auto file = m_editor.listFile(edtGenreAdd->text());
            m_messages.error(u"%1 に書き込めません"_s.arg(file.value_or(edtGenreAdd->text())));
        } else {
            m_messages.warning(m_editor.message(result));
        }
        showTakenIn();
        if (nameRefused || result == GenreEditor::Result::Failed)
            edtGenreAdd->setFocus();
        return;
    }
    const QString genre = m_editor.selectedName();
    fillNames();
    edtGenreNameEdit->setText(genre);
    edtGenreAdd->clear();
    fillPreview(genre, true);
    updateButtons();
    ApplyGenresToMain();
}

void GenreEditorWindow::rename()
{
    const QString name = edtGenreNameEdit->text();
    GenreEditor::Result result = m_editor.rename(name);
    if (result == GenreEditor::Result::GoneOutside) {
        // Another program took the genre out of GenreList.ini. Its items, when still on disk,
        // stay there whatever the answer; kept, they are under the new name in the list again.
        const QString gone = m_editor.goneGenre();
        if (!m_editor.listFileExists(gone)) {
            m_messages.warning(u"「"_s + gone + u"」 はほかのプログラムで削除されました。"_s);
            result = GenreEditor::Result::NoSelection;
        } else if (m_messages.confirm(u"「"_s + gone +
                                      u"」 はほかのプログラムでジャンル一覧から削除されました。"
                                      u"\r\n\r\n「"_s +
                                      name + u"」 という名前でジャンル一覧に戻しますか？"_s) &&
                   m_editor.bringBackGone()) {
            result = m_editor.rename(name);
        } else {
            result = GenreEditor::Result::NoSelection;
        }
    }
    if (result == GenreEditor::Result::Empty || result == GenreEditor::Result::NoSelection) {
        showTakenIn();
        return;
    }
    if (result != GenreEditor::Result::Done) {
        showTakenIn();
        // A catalogue that could not be written says so itself; the genre kept its name.
        if (!m_editor.error().isEmpty())
            m_messages.error(m_editor.error());
        else
            m_messages.warning(m_editor.message(result));
        edtGenreNameEdit->setFocus();
        return;
    }
    fillNames();
    ApplyGenresToMain();
}

void GenreEditorWindow::remove()
{
    if (m_editor.selected() < 0)
        return;
    const QString genre = m_editor.selectedName();
    // Yes takes the genre with every item in it: Enter alone keeps it.
    if (!m_messages.confirmDefaultNo(u"「"_s + genre + u"」 を削除します。\r\n\r\n削除すると 「"_s +
                                     genre +
                                     u"」 に登録されているアイテムは全て消去されます。\r\n\r\n"
                                     u"このジャンルを削除しますか？"_s))
        return;
    const bool there = m_editor.listFileExists(genre);
    if (!there &&
        m_messages.ask(UserMessages::Icon::Warning,
                       u"ファイルが存在しません。\r\n\r\nジャンルリストから削除しますか？"_s,
                       UserMessages::caption()) != UserMessages::Answer::Yes)
        return;
    if (!m_editor.removeSelected(there)) {
        // The catalogue could not be written: the genre stays, whole.
        if (!m_editor.error().isEmpty())
            m_messages.error(m_editor.error());
        showTakenIn();
        return;
    }
    fillNames();
    // The first genre is shown here and in the main window alike; when its list is missing the
    // main window's load tells so, once.
    if (m_editor.selected() >= 0) {
        fillPreview(m_editor.selectedName(), false);
        edtGenreNameEdit->setText(m_editor.selectedName());
    } else {
        lbPreview->clear();
        edtGenreNameEdit->clear();
    }
    updateButtons();
    ApplyGenresToMain();
}

void GenreEditorWindow::move(bool up)
{
    // The program writes a move (the editor touches no file for it) and merges it against what
    // it last saw: what the editor takes in from outside reaches the program first.
    if (m_editor.takeInCatalogue())
        showTakenIn();
    if (!(up ? m_editor.moveUp() : m_editor.moveDown())) {
        showTakenIn();
        return;
    }
    fillNames();
    updateButtons();
    ApplyGenresToMain();
}

void GenreEditorWindow::ApplyGenresToMain()
{
    if (m_editor.kind() == GenreEditor::Kind::Kaomoji)
        m_data.setGenres(m_editor.genres(), m_editor.popupGenres());
    else
        m_data.setAAGenres(m_editor.genres(), m_editor.popupGenres());
}

TfrmGenre::TfrmGenre(AppData &appData, UserMessages &messages, QWidget *parent)
    : GenreEditorWindow(GenreEditor::Kind::Kaomoji, appData, messages, parent)
{
    setObjectName(u"frmGenre"_s);
}

TfrmAAGenre::TfrmAAGenre(AppData &appData, UserMessages &messages, QWidget *parent)
    : GenreEditorWindow(GenreEditor::Kind::AA, appData, messages, parent)
{
    setObjectName(u"frmAAGenre"_s);
}

} // namespace hanapot

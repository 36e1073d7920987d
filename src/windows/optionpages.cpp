// The options dialog's own pages: "基本", "機能" and "その他".
#include "core/optionrules.h"
#include "platform/session.h"
#include "widgets/colorfield.h"
#include "windows/optiondialog.h"
#include "windows/optionnotes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// Sets the object name and returns the same widget with its own type, so a widget can be created
// and named in one expression.
template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The caption doubles as the accessible name, so a screen reader announces the box by its visible
// text.
QCheckBox *checkBox(const QString &name, const QString &caption)
{
    auto *box = named(new QCheckBox(caption), name);
    box->setAccessibleName(caption);
    return box;
}

QLabel *label(const QString &name, const QString &caption)
{
    return named(new QLabel(caption), name);
}

// The group box takes over the layout through setLayout, so each page fills a layout first and
// wraps it in its group last.
QGroupBox *group(const QString &caption, QLayout *layout)
{
    auto *box = new QGroupBox(caption);
    box->setAccessibleName(caption);
    box->setLayout(layout);
    return box;
}

// The list takes the caption's text as its accessible name, and setBuddy lets the label's
// mnemonic, if it has one, move focus to the list.
QComboBox *dropDown(const QString &name, const QStringList &texts, QLabel *caption)
{
    auto *list = named(new QComboBox, name);
    list->addItems(texts);
    list->setAccessibleName(caption->text());
    caption->setBuddy(list);
    return list;
}

// The page step equals the tick interval, so Page Up and Page Down jump one tick; the interval
// slider, for example, moves by 5.
QSlider *slider(const QString &name, int minimum, int maximum, int tick)
{
    auto *bar = named(new QSlider(Qt::Horizontal), name);
    bar->setRange(minimum, maximum);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(tick);
    bar->setPageStep(tick);
    return bar;
}

// The note below an option the desktop keeps from working; none where it works.
QLabel *desktopNote(const QString &name, QLayout &group)
{
    // The session is read and classified again on every call; the basic page and the functions
    // page each call this once.
    const QString text =
        stayOnTopNote(platform::classifySession(platform::currentSessionEnvironment()));
    // On X11 the note is empty, so no label is made and the matching field (lblStayOnTopNote or
    // lblMiniWindowNote) stays null; code that uses those fields must allow for that.
    if (text.isEmpty())
        return nullptr;
    auto *note = named(new QLabel(text), name);
    note->setWordWrap(true);
    // Selectable, so the user can copy the configuration lines that the note quotes.
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    group.addWidget(note);
    return note;
}

// With autoDefault off, pressing Enter in the dialog does not press whichever of these buttons has
// focus.
QPushButton *button(const QString &name, const QString &caption)
{
    auto *b = named(new QPushButton(caption), name);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the 基本 page as five groups stacked from top to bottom and stores each control in its
// field; the page has no parent until the caller places it.
QWidget *TfrmOption::makeBasicPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);

    cbOption1 = checkBox(u"cbOption1"_s, u"メインウィンドウ／ミニウィンドウを常に手前に表示する"_s);
    cbOption2 = checkBox(u"cbOption2"_s, u"メインウィンドウ／ミニウィンドウの表示位置を保存する"_s);
    cbOption10 = checkBox(u"cbOption10"_s, u"閉じる（×）ボタンクリックは最小化する"_s);
    auto *window = new QVBoxLayout;
    for (QCheckBox *box : {cbOption1, cbOption2, cbOption10})
        window->addWidget(box);
    // The note is added last in the group, so it sits under the three boxes it speaks for.
    lblStayOnTopNote = desktopNote(u"lblStayOnTopNote"_s, *window);
    column->addWidget(group(u"ウィンドウの設定"_s, window));

    cbOption12 = checkBox(u"cbOption12"_s, u"メインウィンドウを最小化した状態で起動する"_s);
    cbOption13 = checkBox(u"cbOption13"_s, u"前回終了時に表示していたタブ／ジャンルを表示する"_s);
    auto *start = new QVBoxLayout;
    start->addWidget(cbOption12);
    start->addWidget(cbOption13);
    column->addWidget(group(u"起動時の設定"_s, start));

    cbOption3 = checkBox(u"cbOption3"_s, u"キャレット位置に自動貼り付けをする"_s);
    cbOption6 = checkBox(u"cbOption6"_s, u"貼り付け後にエンターキーを押す"_s);
    Label2 = label(u"Label2"_s, u"貼り付けキーの選択"_s);
    // The rules table offers the same keys, and "なし" after them.
    cbPasteKey = dropDown(u"cbPasteKey"_s, pasteKeyRuleCaptions().mid(0, 6), Label2);
    TrackBarInterval = slider(u"TrackBarInterval"_s, options::IntervalMin, options::IntervalMax, 5);
    // Label1 starts with the text for IntervalMin, the slider's lowest value.
    Label1 = label(u"Label1"_s, options::intervalLabel(options::IntervalMin));
    auto *paste = new QGridLayout;
    // The two boxes span both grid columns; each row below pairs a label in column 0 with its
    // control in column 1.
    paste->addWidget(cbOption3, 0, 0, 1, 2);
    paste->addWidget(cbOption6, 1, 0, 1, 2);
    paste->addWidget(Label2, 2, 0);
    paste->addWidget(cbPasteKey, 2, 1);
    paste->addWidget(Label1, 3, 0);
    paste->addWidget(TrackBarInterval, 3, 1);
    btnPasteKeyRules = button(u"btnPasteKeyRules"_s, u"アプリごとの貼り付けキー(&K)..."_s);
    paste->addWidget(btnPasteKeyRules, 4, 0, 1, 2, Qt::AlignRight);
    column->addWidget(group(u"自動貼り付けの設定"_s, paste));

    auto *registLabel = label(u"Label4"_s, u"登録する位置の選択"_s);
    cbRegistPos = dropDown(u"cbRegistPos"_s,
                           {u"アイテムリストの一番上に登録"_s, u"アイテムリストの一番下に登録"_s,
                            u"選択中のアイテムの上に登録"_s, u"選択中のアイテムの下に登録"_s},
                           registLabel);
    auto *regist = new QHBoxLayout;
    regist->addWidget(registLabel);
    regist->addWidget(cbRegistPos, 1);
    column->addWidget(group(u"アイテム登録位置の設定"_s, regist));

    auto *historyLabel = label(u"Label5"_s, u"履歴リストに表示するアイテム数 [1～200]"_s);
    // The history count is shown in a read-only edit: typing cannot change it, and the dialog's
    // own eventFilter sees the edit's events first.
    edtHistoryMaxItem = named(new QLineEdit, u"edtHistoryMaxItem"_s);
    edtHistoryMaxItem->setReadOnly(true);
    edtHistoryMaxItem->setAlignment(Qt::AlignRight);
    edtHistoryMaxItem->setMaximumWidth(48);
    edtHistoryMaxItem->setAccessibleName(historyLabel->text());
    edtHistoryMaxItem->installEventFilter(this);
    historyLabel->setBuddy(edtHistoryMaxItem);
    // A bare container stacks two small arrow buttons with no margin or spacing, making an up/down
    // pair beside the edit.
    udHistoryMaxItem = named(new QWidget, u"udHistoryMaxItem"_s);
    auto *arrows = new QVBoxLayout(udHistoryMaxItem);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    udHistoryMaxItemUp = named(new QToolButton, u"udHistoryMaxItemUp"_s);
    udHistoryMaxItemDown = named(new QToolButton, u"udHistoryMaxItemDown"_s);
    udHistoryMaxItemUp->setArrowType(Qt::UpArrow);
    udHistoryMaxItemDown->setArrowType(Qt::DownArrow);
    udHistoryMaxItemUp->setAccessibleName(u"増やす"_s);
    udHistoryMaxItemDown->setAccessibleName(u"減らす"_s);
    for (QToolButton *arrow : {udHistoryMaxItemUp, udHistoryMaxItemDown}) {
        arrow->setFixedSize(16, 11);
        arrows->addWidget(arrow);
    }
    // Press and release are wired separately, so the dialog learns both when a press on an arrow
    // starts (+1 for up, -1 for down) and when it ends.
    connect(udHistoryMaxItemUp, &QToolButton::pressed, this,
            [this] { udHistoryMaxItemMouseDown(1); });
    connect(udHistoryMaxItemDown, &QToolButton::pressed, this,
            [this] { udHistoryMaxItemMouseDown(-1); });
    connect(udHistoryMaxItemUp, &QToolButton::released, this, &TfrmOption::udHistoryMaxItemMouseUp);
    connect(udHistoryMaxItemDown, &QToolButton::released, this,
            &TfrmOption::udHistoryMaxItemMouseUp);
    auto *history = new QHBoxLayout;
    history->addWidget(historyLabel);
    history->addWidget(edtHistoryMaxItem);
    history->addWidget(udHistoryMaxItem);
    // The stretch keeps the label, the edit and the arrows packed at the left.
    history->addStretch();
    column->addWidget(group(u"履歴の設定"_s, history));
    // The final stretch takes the spare height, so the groups stay at the top of the page.
    column->addStretch();
    return page;
}

// Builds the 機能 page from five groups in this order: auto close, translucency, list colours, mini
// window and preview.
QWidget *TfrmOption::makeFunctionsPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);

    cbOption9 =
        checkBox(u"cbOption9"_s, u"Hanapotを使用しないときはメインウィンドウを自動で閉じる"_s);
    // A tick of 1 puts a mark and a page step at every value from AutoCloseMin to AutoCloseMax.
    TrackBarPerfectAutoHide =
        slider(u"TrackBarPerfectAutoHide"_s, options::AutoCloseMin, options::AutoCloseMax, 1);
    Label3 = label(u"Label3"_s, options::autoCloseLabel(options::AutoCloseMin));
    auto *autoClose = new QGridLayout;
    autoClose->addWidget(cbOption9, 0, 0, 1, 2);
    autoClose->addWidget(Label3, 1, 0);
    autoClose->addWidget(TrackBarPerfectAutoHide, 1, 1);
    column->addWidget(group(u"メインウィンドウの自動クローズの設定"_s, autoClose));

    cbOption14 = checkBox(u"cbOption14"_s, u"半透明化を有効にする"_s);
    cbOption14Main = checkBox(u"cbOption14Main"_s, u"メインウィンドウ"_s);
    cbOption14Mini = checkBox(u"cbOption14Mini"_s, u"ミニウィンドウ"_s);
    TrackBarAlphaBlendValue =
        slider(u"TrackBarAlphaBlendValue"_s, options::OpacityMin, options::OpacityMax, 10);
    Label13 = label(u"Label13"_s, options::opacityLabel(options::OpacityMin));
    Label7 = label(u"Label7"_s, u"←透過"_s);
    Label14 = label(u"Label14"_s, u"非透過→"_s);
    auto *alpha = new QGridLayout;
    // The enable box spans all three columns, and the two window boxes sit under it in columns 0
    // and 1.
    alpha->addWidget(cbOption14, 0, 0, 1, 3);
    alpha->addWidget(cbOption14Main, 1, 0);
    alpha->addWidget(cbOption14Mini, 1, 1);
    alpha->addWidget(Label13, 2, 0);
    alpha->addWidget(TrackBarAlphaBlendValue, 2, 1, 1, 2);
    // The slider fills columns 1 and 2 of row 2, so these two captions sit under its two ends.
    alpha->addWidget(Label7, 3, 1, Qt::AlignLeft);
    alpha->addWidget(Label14, 3, 2, Qt::AlignRight);
    column->addWidget(group(u"ウィンドウの半透明化の設定"_s, alpha));

    cbOption4 = checkBox(u"cbOption4"_s, u"リストの背景を色分けする"_s);
    pnlKisuu = named(new ColorField(u"奇数行"_s), u"pnlKisuu"_s);
    pnlGusuu = named(new ColorField(u"偶数行"_s), u"pnlGusuu"_s);
    pnlSelect = named(new ColorField(u"選択行"_s), u"pnlSelect"_s);
    // The selected-row swatch draws its caption in the palette's highlighted-text colour, as a
    // selected row is drawn.
    pnlSelect->setCaptionColor(palette().color(QPalette::HighlightedText));
    auto *colors = new QGridLayout;
    colors->addWidget(cbOption4, 0, 0, 1, 3);
    // column3 counts grid columns, so the three swatches go side by side in row 1.
    int column3 = 0;
    for (ColorField *field : {pnlKisuu, pnlGusuu, pnlSelect}) {
        colors->addWidget(field, 1, column3++);
        // The lambda captures the swatch itself, so each click opens the colour chooser for that
        // one swatch.
        connect(field, &ColorField::clicked, this, [this, field] { chooseColor(*field); });
    }
    column->addWidget(group(u"リストの色分けの設定"_s, colors));

    cbOption5 = checkBox(u"cbOption5"_s, u"ミニウィンドウを表示する"_s);
    cbOption16 = checkBox(u"cbOption16"_s, u"ミニウィンドウを拡大する"_s);
    cbOption18 = checkBox(u"cbOption18"_s, u"ミニウィンドウの位置を固定する"_s);
    cbOption17 = checkBox(u"cbOption17"_s, u"カーソルを合わせるとメインウィンドウを表示する"_s);
    auto *mini = new QVBoxLayout;
    for (QCheckBox *box : {cbOption5, cbOption16, cbOption18, cbOption17})
        mini->addWidget(box);
    // As on the basic page, the note goes last, under the four mini window boxes.
    lblMiniWindowNote = desktopNote(u"lblMiniWindowNote"_s, *mini);
    column->addWidget(group(u"ミニウィンドウの設定"_s, mini));

    cbAAHoverPreview = checkBox(u"cbAAHoverPreview"_s, u"AAのプレビューを表示する"_s);
    auto *preview = new QVBoxLayout;
    preview->addWidget(cbAAHoverPreview);
    column->addWidget(group(u"アスキーアートのプレビューの設定"_s, preview));
    column->addStretch();
    return page;
}

// Builds the その他 page with its start-up and data-loading groups, then wires their three buttons to
// the dialog's handlers.
QWidget *TfrmOption::makeOtherPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);

    btnStartUpRegist = button(u"btnStartUpRegist"_s, u"スタートアップに登録"_s);
    btnStartUpRelease = button(u"btnStartUpRelease"_s, u"スタートアップ登録を解除"_s);
    auto *startup = new QVBoxLayout;
    auto *startupText = new QLabel(u"ログインしたときにHanapotが自動で起動するように、"
                                   u"デスクトップの自動起動に登録します。"_s);
    startupText->setWordWrap(true);
    startup->addWidget(startupText);
    auto *startupButtons = new QHBoxLayout;
    startupButtons->addWidget(btnStartUpRegist);
    startupButtons->addWidget(btnStartUpRelease);
    startup->addLayout(startupButtons);
    column->addWidget(group(u"スタートアップ登録"_s, startup));

    btnDataLoad = button(u"btnDataLoad"_s, u"データを読み込む"_s);
    auto *load = new QVBoxLayout;
    auto *loadText =
        new QLabel(u"以前のバージョン（1.7.0以降）のHanapotで使っていたジャンル、顔文字、"
                   u"アスキーアート、お気に入り、履歴、ポップアップメニューのデータを"
                   u"読み込みます。"_s);
    loadText->setWordWrap(true);
    auto *loadNote = new QLabel(
        u"以前のバージョンのフォルダにある「GenreList.ini」ファイルを選択してください。"_s);
    loadNote->setWordWrap(true);
    load->addWidget(loadText);
    load->addWidget(loadNote);
    // The warning keeps its two lines as they are.
    for (const QString &line :
         {u"※この操作を行うと、現在登録されているデータは全て消去され"_s,
          u"ますのでご注意ください。"_s, u"※バージョン1.7.0以降のデータのみ読み込みが可能です。"_s})
        load->addWidget(new QLabel(line));
    // The load button sits at the right, under the warnings.
    load->addWidget(btnDataLoad, 0, Qt::AlignRight);
    column->addWidget(group(u"データ読み込み"_s, load));
    column->addStretch();

    connect(btnStartUpRegist, &QPushButton::clicked, this, &TfrmOption::btnStartUpRegistClick);
    connect(btnStartUpRelease, &QPushButton::clicked, this, &TfrmOption::btnStartUpReleaseClick);
    connect(btnDataLoad, &QPushButton::clicked, this, &TfrmOption::btnDataLoadClick);
    return page;
}

} // namespace hanapot

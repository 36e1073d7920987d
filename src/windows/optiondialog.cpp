#include "windows/optiondialog.h"

#include "core/appdata.h"
#include "core/optionrules.h"
#include "core/usermessages.h"
#include "core/windowrules.h"
#include "platform/windowlayer.h"
#include "popup/hotkeycapture.h"
#include "popup/popuppage.h"
#include "widgets/colorfield.h"
#include "widgets/colors.h"
#include "widgets/dialogflags.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// However little room there is, the dialog keeps the tabs, a few rows of a page and the buttons.
constexpr int SmallestHeight = 200;

// The pages' scroll area asks for all of the pages: the dialog keeps its whole size wherever the
// screen has room for it, and only a smaller screen makes the pages scroll.
class PageScrollArea final : public QScrollArea {
public:
    explicit PageScrollArea(QWidget *parent) : QScrollArea(parent)
    {
        // Not a stop of its own in the Tab order: the keyboard goes from the pages' controls
        // straight to the buttons, and a control that takes the focus is scrolled into sight.
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

std::optional<QColor> platformColorChooser(const QColor &initial, QWidget *parent)
{
    // The custom colours are part of the chooser here; it always opens with them.
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<PasteKeyRulesValue> rulesTable(const PasteKeyRulesValue &current, QWidget *parent)
{
    TfrmPasteKeyRules table(current, parent);
    if (table.exec() != QDialog::Accepted)
        return std::nullopt;
    return table.value();
}

} // namespace

TfrmOption::TfrmOption(AppData &appData, UserMessages &messages, OptionEffects effects,
                       int pageIndex, QWidget *parent)
    : QDialog(parent), m_data(appData), m_messages(messages), m_effects(std::move(effects)),
      m_chooseColor(platformColorChooser), m_editPasteKeyRules(rulesTable)
{
    setObjectName(u"frmOption"_s);
    setWindowTitle(u"オプション設定"_s);
    setAccessibleName(windowTitle());
    // A dialog border: no resizing, no minimising.
    setWindowFlags(FixedDialogFlags);

    pcOption = new QTabWidget(this);
    pcOption->setObjectName(u"pcOption"_s);
    pcOption->addTab(makeBasicPage(), u"基本"_s);
    pcOption->addTab(makeFunctionsPage(), u"機能"_s);
    popupPage = new PopupMenuPage(m_data, m_messages);
    popupPage->setObjectName(u"popupPage"_s);
    pcOption->addTab(popupPage, u"ポップアップメニュー"_s);
    pcOption->addTab(makeOtherPage(), u"その他"_s);

    btnVersion = new QPushButton(u"ﾊﾞｰｼﾞｮﾝ情報"_s, this);
    btnOK = new QPushButton(u"OK"_s, this);
    btnCancel = new QPushButton(u"キャンセル"_s, this);
    btnVersion->setObjectName(u"btnVersion"_s);
    btnOK->setObjectName(u"btnOK"_s);
    btnCancel->setObjectName(u"btnCancel"_s);
    for (QPushButton *b : {btnVersion, btnOK, btnCancel}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }
    btnOK->setDefault(true);
    connect(btnVersion, &QPushButton::clicked, this, &TfrmOption::versionRequested);
    connect(btnOK, &QPushButton::clicked, this, &TfrmOption::btnOKClick);
    connect(btnPasteKeyRules, &QPushButton::clicked, this, &TfrmOption::btnPasteKeyRulesClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnVersion);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // The buttons stay below the pages, in sight, however small the dialog has to be.
    auto *pages = new PageScrollArea(this);
    pages->setObjectName(u"pageScroller"_s);
    pages->setAccessibleName(u"オプション設定のページ"_s);
    pages->setFrameShape(QFrame::NoFrame);
    pages->setWidgetResizable(true);
    pages->setWidget(pcOption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    IncTimer.setInterval(options::IncDelay);
    connect(&IncTimer, &QTimer::timeout, this, &TfrmOption::IncTimerTimer);
    connect(&m_arrowRepeat, &QTimer::timeout, this, &TfrmOption::arrowRepeatTimer);

    for (QCheckBox *box : {cbOption3, cbOption4, cbOption5, cbOption9, cbOption14})
        connect(box, &QCheckBox::toggled, this, &TfrmOption::applyEnabling);
    connect(TrackBarInterval, &QSlider::valueChanged, this, [this](int position) {
        Label1->setText(options::intervalLabel(position));
        TrackBarInterval->setAccessibleName(Label1->text());
    });
    connect(TrackBarAlphaBlendValue, &QSlider::valueChanged, this, [this](int position) {
        Label13->setText(options::opacityLabel(position));
        TrackBarAlphaBlendValue->setAccessibleName(Label13->text());
    });
    connect(TrackBarPerfectAutoHide, &QSlider::valueChanged, this, [this](int position) {
        Label3->setText(options::autoCloseLabel(position));
        TrackBarPerfectAutoHide->setAccessibleName(Label3->text());
    });

    FormCreate(pageIndex);
    m_wholeSize = sizeHint();
    m_smallestSize = minimumSizeHint().expandedTo(QSize(0, SmallestHeight));
    setFixedSize(m_wholeSize);
    // The keyboard starts at the page tabs; Tab goes on into the page shown.
    pcOption->tabBar()->setFocus();
}

TfrmOption::~TfrmOption() = default;

void TfrmOption::fitWithin(const QSize &room)
{
    QSize size = m_wholeSize;
    // Pages that scroll up and down get the width of their scroll bar as well.
    if (size.height() > room.height())
        size.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setFixedSize(size.boundedTo(room).expandedTo(m_smallestSize));
}

void TfrmOption::FormCreate(int pageIndex)
{
    const TSettings &s = m_data.settings();
    showPage(pageIndex);
    cbOption1->setChecked(s.windowStayOnTop);
    cbOption2->setChecked(s.windowPosSave);
    cbOption10->setChecked(s.windowCloseMinimize);
    cbOption12->setChecked(s.windowMinimize);
    cbOption13->setChecked(s.otherTabGenreSave);
    cbOption3->setChecked(s.autoPasteAutoPaste);
    cbOption6->setChecked(s.autoPasteReturnKey);
    cbPasteKey->setCurrentIndex(s.autoPastePasteKey);
    m_pasteKeyRules = {s.pasteKeyRulesEnabled, s.pasteKeyRules};
    cbRegistPos->setCurrentIndex(s.otherRegistPos);
    cbOption9->setChecked(s.miniWindowIconMode);
    cbOption14->setChecked(s.windowAlphaBlend);
    cbOption14Main->setChecked(s.windowAlphaBlendMain);
    cbOption14Mini->setChecked(s.windowAlphaBlendMini);
    cbOption4->setChecked(s.listColorListBgColor);
    cbOption5->setChecked(s.miniWindowVisible);
    cbOption16->setChecked(s.miniWindowBigIcon);
    cbOption18->setChecked(s.miniWindowPosFix);
    cbOption17->setChecked(s.miniWindowAutoOpen);
    cbAAHoverPreview->setChecked(s.aaHoverPreview);
    setHistoryMaxItem(s.historyMaxItem);
    applyEnabling();

    TrackBarAlphaBlendValue->setValue(s.windowAlphaBlendValue);
    Label13->setText(options::opacityLabel(TrackBarAlphaBlendValue->value()));
    pnlKisuu->setColor(s.listColorOddNumColor);
    pnlGusuu->setColor(s.listColorEvenNumColor);
    pnlSelect->setColor(s.listColorSelectColor);
    TrackBarInterval->setValue(options::intervalPosition(s.autoPasteInterval));
    Label1->setText(options::intervalLabel(TrackBarInterval->value()));
    TrackBarPerfectAutoHide->setValue(options::autoClosePosition(s.miniWindowFormHide));
    Label3->setText(options::autoCloseLabel(TrackBarPerfectAutoHide->value()));
    TrackBarInterval->setAccessibleName(Label1->text());
    TrackBarAlphaBlendValue->setAccessibleName(Label13->text());
    TrackBarPerfectAutoHide->setAccessibleName(Label3->text());
    updateStartUpButtons();
}

int TfrmOption::pageIndex() const
{
    return pcOption->currentIndex();
}

void TfrmOption::showPage(int index)
{
    if (index >= 0 && index < pcOption->count())
        pcOption->setCurrentIndex(index);
}

void TfrmOption::setColorChooser(ColorChooser chooser)
{
    m_chooseColor = chooser ? std::move(chooser) : ColorChooser(platformColorChooser);
}

void TfrmOption::applyEnabling()
{
    for (const options::EnablingRule &rule : options::enablingRules()) {
        const auto *box = findChild<QCheckBox *>(rule.checkBox);
        for (const QString &name : rule.controls) {
            if (auto *control = findChild<QWidget *>(name))
                control->setEnabled(box && box->isChecked());
        }
    }
}

void TfrmOption::setHistoryMaxItem(int value)
{
    m_historyMax = std::clamp(value, options::HistoryMaxMin, options::HistoryMaxMax);
    edtHistoryMaxItem->setText(QString::number(m_historyMax));
}

void TfrmOption::udHistoryMaxItemMouseDown(int direction)
{
    m_arrowDirection = direction;
    setHistoryMaxItem(options::stepHistoryMax(m_historyMax, direction, m_heldLong));
    IncTimer.start();
    // The arrow repeats while held, as a spin box's does.
    m_arrowRepeat.start(400);
}

void TfrmOption::arrowRepeatTimer()
{
    m_arrowRepeat.setInterval(100);
    if (m_arrowDirection != 0)
        setHistoryMaxItem(options::stepHistoryMax(m_historyMax, m_arrowDirection, m_heldLong));
}

void TfrmOption::IncTimerTimer()
{
    m_heldLong = true;
}

void TfrmOption::udHistoryMaxItemMouseUp()
{
    IncTimer.stop();
    m_arrowRepeat.stop();
    m_arrowDirection = 0;
    m_heldLong = false;
}

bool TfrmOption::eventFilter(QObject *watched, QEvent *event)
{
    // The read-only number box still steps with the arrow keys.
    if (watched == edtHistoryMaxItem && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            setHistoryMaxItem(
                options::stepHistoryMax(m_historyMax, key == Qt::Key_Up ? 1 : -1, false));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmOption::setWindowLayer(platform::WindowLayer *layer) noexcept
{
    m_layer = layer;
    popupPage->setWindowLayer(layer);
}

void TfrmOption::keepAbove(bool above)
{
    if (m_layer && isVisible())
        m_layer->setKeptAbove(winId(), above);
}

void TfrmOption::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        keepAbove(true);
}

void TfrmOption::chooseColor(ColorField &field)
{
    // The chooser has to come in front: the dialog steps down while it is open.
    keepAbove(false);
    const std::optional<QColor> chosen = m_chooseColor(field.shownColor(), this);
    if (chosen && chosen->isValid())
        field.setColor(fromQColor(*chosen));
    keepAbove(true);
}

void TfrmOption::setPasteKeyRulesEditor(PasteKeyRulesEditor editor)
{
    m_editPasteKeyRules = std::move(editor);
}

void TfrmOption::btnPasteKeyRulesClick()
{
    // The table is a dialog of its own over this one, which must not stand above it meanwhile.
    keepAbove(false);
    const std::optional<PasteKeyRulesValue> edited = m_editPasteKeyRules(m_pasteKeyRules, this);
    keepAbove(true);
    if (edited)
        m_pasteKeyRules = *edited;
}

void TfrmOption::btnOKClick()
{
    TSettings &s = m_data.settings();

    // 1. The popup menu's items.
    if (!popupPage->checkItems()) {
        showPage(PopupMenu);
        popupPage->focusItemList();
        return;
    }
    // 2. A smaller history: asked first; the history is cut at once, whatever follows.
    if (options::asksAboutHistory(m_historyMax, s.historyMaxItem)) {
        if (m_messages.ask(UserMessages::Icon::Information, options::historyQuestion(),
                           UserMessages::caption()) != UserMessages::Answer::Yes) {
            showPage(Basic);
            edtHistoryMaxItem->setFocus();
            return;
        }
        TItemList &history = m_data.history();
        const int drop = options::historyLinesToDrop(history.count(), m_historyMax);
        for (int i = 0; i < drop; ++i)
            history.removeItem(history.count() - 1);
        if (drop > 0)
            m_data.scheduleSave();
    }
    // 3. A window hard to see.
    if (options::asksAboutTranslucency(cbOption14->isChecked(), TrackBarAlphaBlendValue->value(),
                                       cbOption14Main->isChecked(), cbOption14Mini->isChecked())) {
        if (m_messages.ask(UserMessages::Icon::Information, options::translucencyQuestion(),
                           UserMessages::caption()) != UserMessages::Answer::Yes) {
            showPage(Functions);
            TrackBarAlphaBlendValue->setFocus();
            return;
        }
    }

    // 4. The check boxes and lists.
    s.windowStayOnTop = cbOption1->isChecked();
    s.windowPosSave = cbOption2->isChecked();
    s.autoPasteAutoPaste = cbOption3->isChecked();
    s.listColorListBgColor = cbOption4->isChecked();
    s.miniWindowVisible = cbOption5->isChecked();
    s.autoPasteReturnKey = cbOption6->isChecked();
    s.otherRegistPos = cbRegistPos->currentIndex();
    s.autoPastePasteKey = cbPasteKey->currentIndex();
    s.pasteKeyRulesEnabled = m_pasteKeyRules.enabled;
    s.pasteKeyRules = m_pasteKeyRules.rules;
    s.miniWindowIconMode = cbOption9->isChecked();
    s.windowCloseMinimize = cbOption10->isChecked();
    s.windowMinimize = cbOption12->isChecked();
    s.otherTabGenreSave = cbOption13->isChecked();
    s.windowAlphaBlend = cbOption14->isChecked();
    s.windowAlphaBlendMain = cbOption14Main->isChecked();
    s.windowAlphaBlendMini = cbOption14Mini->isChecked();
    s.miniWindowBigIcon = cbOption16->isChecked();
    s.miniWindowAutoOpen = cbOption17->isChecked();
    s.miniWindowPosFix = cbOption18->isChecked();
    s.aaHoverPreview = cbAAHoverPreview->isChecked();
    m_data.setPopupSwitches(popupPage->pmFavorite(), popupPage->pmHistory());
    s.searchPopupMenuEntry = popupPage->pmSearch();
    s.historyMaxItem = m_historyMax;
    // 5. Stay on top.
    if (m_effects.setStayOnTop)
        m_effects.setStayOnTop(cbOption1->isChecked());
    // 6. The paste's wait.
    s.autoPasteInterval = options::intervalMilliseconds(TrackBarInterval->value());
    // 7. The mini window's size, only while it is to be shown: a hidden one keeps its size.
    if (cbOption5->isChecked() && m_effects.setMiniWindowBig)
        m_effects.setMiniWindowBig(cbOption16->isChecked());
    // 8. The mini window's visibility is MiniWindow.Visible (step 4); the window shows it once
    // the dialog has closed, since it is hidden while the dialog is open.
    // 9. Translucency.
    const int alpha = windowAlpha(TrackBarAlphaBlendValue->value());
    if (m_effects.setTranslucency)
        m_effects.setTranslucency(cbOption14->isChecked() && cbOption14Main->isChecked(),
                                  cbOption14->isChecked() && cbOption14Mini->isChecked(), alpha);
    // 10, 11. Opacity and colours.
    s.windowAlphaBlendValue = TrackBarAlphaBlendValue->value();
    s.listColorOddNumColor = pnlKisuu->color();
    s.listColorEvenNumColor = pnlGusuu->color();
    s.listColorSelectColor = pnlSelect->color();
    // 12. The auto-close delay.
    s.miniWindowFormHide = options::autoCloseMilliseconds(TrackBarPerfectAutoHide->value());
    if (m_effects.setAutoCloseDelay)
        m_effects.setAutoCloseDelay(s.miniWindowFormHide);
    // 13. The hot key: the new one is grabbed in place of the old one. One that another program
    // holds is not taken silently, which would leave the user without any: they are told, and
    // the key that worked until now is grabbed again and stays the option.
    // "なし" only lets the old key go.
    const TShortCut key = popupPage->hotKey();
    const bool registered = !m_effects.registerHotKey || m_effects.registerHotKey(key) || key == 0;
    if (registered) {
        s.hotKey = key;
    } else {
        m_messages.warning(hotKeyTakenMessage(key));
        if (s.hotKey != 0 && s.hotKey != key)
            m_effects.registerHotKey(s.hotKey);
    }
    // 14. The popup menu's items.
    m_data.popupItems().setContent(popupPage->items().content());
    // 15. Done.
    m_data.scheduleSave();
    accept();
}

void TfrmOption::setDesktopShortcut(platform::DesktopShortcut *shortcut)
{
    popupPage->setDesktopShortcut(shortcut);
}

} // namespace hanapot

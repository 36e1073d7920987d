#include "aawindows.h"

#include "aastore.h"
#include "core/settings.h"
#include "core/usermessages.h"
#include "widgets/programfont.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// The smallest outer size of both windows.
constexpr QSize MinimumOuterSize(400, 400);

QString nameFromLabel(const QString &label)
{
    QString name = label;
    while (name.endsWith(u'：'))
        name.chop(1);
    return name;
}

QPlainTextEdit *makeMemo(QWidget *parent)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A picture is drawn with spaces: a tab key moves the focus instead of inserting a tab.
    memo->setTabChangesFocus(true);
    return memo;
}

// The box's text as it holds it. toPlainText() would turn a no-break space into a space and a
// line separator into a line break, which moves the columns of a picture drawn with them.
QString memoText(const QPlainTextEdit &memo)
{
    QString text = memo.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

} // namespace

AAWindow::AAWindow(TSettings &settings, int TSettings::*width, int TSettings::*height,
                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      m_settings(settings), m_width(width), m_height(height)
{
    // A window does not take its owner's font: the program's face is set here, as on every
    // window of the program; the text box gets the AA font of its own.
    setFont(programFont());
    setSizeGripEnabled(true);
    m_pickFont = [](const QFont &initial, QWidget *owner) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, owner);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    setOuterSize({settings.*width, settings.*height}, {});
}

void AAWindow::setOuterSize(QSize outer, QMargins frame)
{
    m_frame = frame;
    setMinimumSize(MinimumOuterSize.shrunkBy(frame));
    m_clientSize = outer.shrunkBy(frame).expandedTo(minimumSize());
    resize(m_clientSize);
}

QSize AAWindow::sizeHint() const
{
    return m_clientSize;
}

QWidget *AAWindow::makeFontRow()
{
    sbFont = new QToolButton(this);
    sbFont->setAutoRaise(true);
    sbFont->setToolButtonStyle(Qt::ToolButtonTextOnly);
    sbFont->setAccessibleName(u"フォント"_s);
    connect(sbFont, &QToolButton::clicked, this, &AAWindow::sbFontClick);
    return sbFont;
}

void AAWindow::setMemoFont(const QString &family, int pointSize)
{
    QFont font = Memo->font();
    font.setFamilies({family});
    font.setPointSize(pointSize > 0 ? pointSize : 12);
    Memo->setFont(font);
    sbFont->setText(aaFontCaption(family, font.pointSize()));
}

void AAWindow::sbFontClick()
{
    // The font dialog has to come in front of the window.
    if (m_keepAbove)
        m_keepAbove(*this, false);
    const QFont current = Memo->font();
    const QString name = current.families().value(0, current.family());
    // A name that is drawn by a substitute (ＭＳ Ｐゴシック by IPA P Gothic) is not in the font
    // dialog's list: the dialog starts at the family that draws it, and when that family comes
    // back the name stays, so confirming the dialog as it opened changes nothing.
    QFont initial = current;
    QString drawn;
    if (!QFontDatabase::families().contains(name)) {
        drawn = QFontInfo(current).family();
        initial.setFamilies({drawn});
    }
    if (const std::optional<QFont> chosen = m_pickFont(initial, this)) {
        const QString family = chosen->family();
        setMemoFont(!drawn.isEmpty() && family == drawn ? name : family, chosen->pointSize());
    }
    if (m_keepAbove)
        m_keepAbove(*this, true);
}

void AAWindow::done(int result)
{
    // However the window closes, the next one opens in this font and at this size.
    const QFont font = Memo->font();
    m_settings.aaFontName = font.families().value(0, font.family());
    m_settings.aaFontSize = font.pointSize();
    const QSize outer = size().grownBy(m_frame);
    m_settings.*m_width = outer.width();
    m_settings.*m_height = outer.height();
    QDialog::done(result);
}

void AAWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

bool AAWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_keepAbove)
        m_keepAbove(*this, true);
    return QDialog::event(event);
}

TfrmAAAdd::TfrmAAAdd(AAAddRules rules, TSettings &settings, UserMessages &messages,
                     const QString &clipboardText, QWidget *parent)
    : AAWindow(settings, &TSettings::aaWidth, &TSettings::aaHeight, parent),
      m_rules(std::move(rules)), m_messages(messages)
{
    const AAAddRules::Mode mode = m_rules.mode();
    setObjectName(u"frmAAAdd"_s);
    setWindowTitle(AAAddRules::caption(mode));
    GroupBox = new QGroupBox(AAAddRules::caption(mode), this);
    auto *group = new QVBoxLayout(GroupBox);
    auto *titleLabel = new QLabel(AAAddRules::titleLabelText(), GroupBox);
    edtTitle = new QLineEdit(GroupBox);
    titleLabel->setBuddy(edtTitle);
    edtTitle->setAccessibleName(nameFromLabel(AAAddRules::titleLabelText()));
    auto *memoLabel = new QLabel(AAAddRules::memoLabelText(), GroupBox);
    Memo = makeMemo(GroupBox);
    memoLabel->setBuddy(Memo);
    Memo->setAccessibleName(nameFromLabel(AAAddRules::memoLabelText()));
    group->addWidget(titleLabel);
    group->addWidget(edtTitle);
    group->addWidget(memoLabel);
    group->addWidget(Memo, 1);

    btnOK = new QPushButton(AAAddRules::okText(mode), this);
    btnCancel = new QPushButton(AAAddRules::cancelText(), this);
    btnOK->setAccessibleName(btnOK->text());
    btnCancel->setAccessibleName(btnCancel->text());
    // Enter confirms from the boxes; on a focused button it presses that button.
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancel->setAutoDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(makeFontRow());
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox, 1);
    layout->addLayout(bottom);
    // Tab goes the way the eye does: the font button sits at the bottom left, before the buttons.
    setTabOrder(Memo, sbFont);
    setTabOrder(sbFont, btnOK);
    setTabOrder(btnOK, btnCancel);

    setMemoFont(settings.aaFontName, settings.aaFontSize);
    const AAAddRules::Start start = m_rules.start(clipboardText, messages);
    edtTitle->setText(start.title);
    // The box holds lines; how they were broken is decided when the entry is written.
    Memo->setPlainText(withLfLineBreaks(start.text));
    m_loadedText = Memo->toPlainText();
    btnOK->setEnabled(false);

    connect(edtTitle, &QLineEdit::textChanged, this, &TfrmAAAdd::inputChanged);
    connect(Memo, &QPlainTextEdit::textChanged, this, &TfrmAAAdd::inputChanged);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAAAdd::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAAAdd::showEvent(QShowEvent *event)
{
    AAWindow::showEvent(event);
    edtTitle->setFocus();
}

void TfrmAAAdd::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window as キャンセル does; a stray one must not take a picture along.
    if (event->matches(QKeySequence::Cancel) && !mayDropInput()) {
        event->accept();
        return;
    }
    AAWindow::keyPressEvent(event);
}

void TfrmAAAdd::closeEvent(QCloseEvent *event)
{
    if (!mayDropInput()) {
        event->ignore();
        return;
    }
    AAWindow::closeEvent(event);
}

bool TfrmAAAdd::mayDropInput()
{
    return Memo->toPlainText() == m_loadedText ||
           m_messages.confirmDefaultNo(u"入力した内容を破棄しますか？"_s);
}

void TfrmAAAdd::inputChanged()
{
    btnOK->setEnabled(AAAddRules::okEnabled(edtTitle->text(), Memo->toPlainText()));
}

void TfrmAAAdd::btnOKClick()
{
    switch (m_rules.confirm(edtTitle->text(), memoText(*Memo), m_messages)) {
    case AAAddRules::Outcome::Close:
        accept();
        break;
    case AAAddRules::Outcome::FocusTitle:
        edtTitle->setFocus();
        break;
    case AAAddRules::Outcome::Stay:
        break;
    }
}

TfrmAAPreview::TfrmAAPreview(const QString &text, TSettings &settings, QWidget *parent)
    : AAWindow(settings, &TSettings::aaPreviewWidth, &TSettings::aaPreviewHeight, parent)
{
    setObjectName(u"frmAAPreview"_s);
    setWindowTitle(u"アスキーアートプレビュー"_s);
    GroupBox = new QGroupBox(u"プレビュー"_s, this);
    auto *group = new QVBoxLayout(GroupBox);
    Memo = makeMemo(GroupBox);
    Memo->setReadOnly(true);
    Memo->setAccessibleName(u"プレビュー"_s);
    // Nothing is typed here: the bars show only when the picture is larger than the box.
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    group->addWidget(Memo, 1);
    btnClose = new QPushButton(u"閉じる"_s, this);
    btnClose->setAccessibleName(btnClose->text());
    btnClose->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(makeFontRow());
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox, 1);
    layout->addLayout(bottom);
    setTabOrder(Memo, sbFont);
    setTabOrder(sbFont, btnClose);

    setMemoFont(settings.aaFontName, settings.aaFontSize);
    Memo->setPlainText(withLfLineBreaks(text));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace hanapot

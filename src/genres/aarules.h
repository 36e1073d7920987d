#pragma once

#include "core/filestamp.h"
#include "core/textcodec.h"
#include "lists/menustates.h"

#include <QString>
#include <optional>

namespace hanapot {

struct TDataPaths;
class TItemList;
class UserMessages;

// The commands of the AA tab that need an AA genre are off while the catalogue has none.
struct AAButtonsState {
    bool sbAdd4 = false;
    bool sbEdit4 = false;
    bool sbDelete4 = false;
    bool sbAAPreview = false;

    friend bool operator==(const AAButtonsState &, const AAButtonsState &) = default;
};
AAButtonsState aaButtonsState(const TItemList &titles, bool hasGenre);

// The AA list's context menu, as it opens.
struct AAMainMenuState {
    MenuEntryState mnuAutoPasteAA;
    MenuEntryState mnuCopyAA;
    MenuEntryState mnuAAPreview;
    MenuEntryState mnuAAAdd;
    MenuEntryState mnuAAClipAdd;
    MenuEntryState mnuAAEdit;
    MenuEntryState mnuAADelete;
    MenuEntryState mnuAAMove;
    MenuEntryState mnuAAUp;
    MenuEntryState mnuAADown;
    MenuEntryState mnuAAIUp;
    MenuEntryState mnuAAIDown;
};
AAMainMenuState pmAAMainState(const TItemList &titles, bool hasGenre);

// The AA tab's "登録" drop-down.
struct AAAddMenuState {
    MenuEntryState mnuAAAddSub;
    MenuEntryState mnuAAClipAddSub;
};
AAAddMenuState pmAAState(bool hasGenre, bool clipboardHasText);

// The caption of the font buttons of the AA windows: "ＭＳ Ｐゴシック (12pt)".
QString aaFontCaption(const QString &family, int pointSize);

// The rules of the AA add and edit window (TfrmAAAdd). Nothing is saved here but the entry file;
// the opener saves the title list when the window has closed, however it closed.
class AAAddRules final {
public:
    enum class Mode { New, FromClipboard, Edit };

    AAAddRules(const TDataPaths &paths, QString aaGenre, TItemList &titles, Mode mode,
               int registPos);

    Mode mode() const noexcept { return m_mode; }
    static QString caption(Mode mode);
    static QString okText(Mode mode);
    static QString titleLabelText() { return QStringLiteral("アスキーアートの登録名："); }
    static QString memoLabelText() { return QStringLiteral("アスキーアートの内容："); }
    static QString cancelText() { return QStringLiteral("キャンセル"); }
    // "登録" is enabled exactly when both the title and the content are non-empty.
    static bool okEnabled(const QString &title, const QString &text)
    {
        return !title.isEmpty() && !text.isEmpty();
    }

    struct Start {
        QString title;
        QString text;
    };
    // What the boxes start with: nothing for a new entry, the clipboard's text as it is when
    // adding from the clipboard, and the selected title with its entry's text when editing. An
    // entry file that is missing is told and the window opens with an empty text.
    Start start(const QString &clipboardText, UserMessages &messages);

    enum class Outcome {
        Close,      // the entry is stored
        FocusTitle, // a title check failed: the title box gets the focus
        Stay,       // something else failed: the window stays as it is
    };
    // "登録"/"編集": the checks in their order, then the entry file, then the title list.
    Outcome confirm(const QString &title, const QString &text, UserMessages &messages);

private:
    Outcome confirmEdit(const QString &title, const QString &text, UserMessages &messages);
    Outcome confirmAdd(const QString &title, const QString &text, UserMessages &messages);
    bool setAside(const QString &path, UserMessages &messages);

    const TDataPaths &m_paths;
    QString m_genre;
    TItemList &m_titles;
    Mode m_mode;
    int m_registPos;
    // The edited entry's file encoding, kept when it is written again.
    TextEncoding m_encoding = TextEncoding::Cp932;
    // The edited entry's file was there but could not be read: the window started without its
    // text, so it is kept aside rather than replaced.
    bool m_entryUnreadable = false;
    // The edited entry's file as the window read it, and the text it started with: another
    // program may change the file while the window is open, and its change is not written over
    // without asking.
    std::optional<FileStamp> m_entryStamp;
    QString m_startText;
};

} // namespace hanapot

#pragma once

// A small portable installation in a temporary folder for the popup page and the genre picker:
// kaomoji genres Joy, sad, cat (cat chosen for the popup menu), AA genres ascii, big (none
// chosen), favourites f1, f2, and the popup menu's own items as given.

#include "common/fakemessages.h"
#include "common/testfiles.h"
#include "core/appdata.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace hanapot::test {

struct PopupDataFixture {
    explicit PopupDataFixture(const QStringList &popupItems = {})
    {
        using namespace Qt::Literals::StringLiterals;
        for (const QString &sub :
             {u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA/ascii"_s, u"Data/AA/big"_s})
            QDir().mkpath(dir.filePath(sub));
        write(u"GenreList.ini"_s, "[FMItem]\r\nCount=2\r\n0=Joy\r\n1=sad\r\n2=cat\r\n"
                                  "[AAItem]\r\nCount=1\r\n0=ascii\r\n1=big\r\n"
                                  "[FMPopupMenu]\r\nCount=0\r\n0=cat\r\n"_ba);
        for (const QString &genre : {u"Joy"_s, u"sad"_s, u"cat"_s})
            write(u"Data/FaceMark/"_s + genre + u".txt"_s, "k1\r\n"_ba);
        for (const QString &genre : {u"ascii"_s, u"big"_s})
            write(u"Data/AA/"_s + genre + u'/' + genre + u".lst"_s, ""_ba);
        write(u"Data/Other/お気に入り.txt"_s, "f1\r\nf2\r\n"_ba);
        write(u"Data/Other/履歴.txt"_s, ""_ba);
        write(u"Data/Other/ポップアップメニュー.txt"_s, popupItems.join(u"\r\n"_s).toUtf8());
        data =
            std::make_unique<AppData>(TDataPaths::fromAppDir(dir.path(), u"hanapot"_s), messages);
        data->load();
        // The lines as given, whatever the file's encoding made of them.
        data->popupItems().setContent({popupItems});
        messages.shown.clear();
    }
    void write(const QString &rel, const QByteArray &bytes) const
    {
        writeFile(dir.filePath(rel), bytes);
    }
    QByteArray read(const QString &rel) const { return readFile(dir.filePath(rel)); }

    QTemporaryDir dir;
    FakeMessages messages;
    std::unique_ptr<AppData> data;
};

} // namespace hanapot::test

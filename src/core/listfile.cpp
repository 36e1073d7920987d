#include "listfile.h"

#include "usermessages.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

ListFileContent parseListFile(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    DecodedText decoded = decodeText(bytes);
    ListFileContent content;
    content.encoding = decoded.encoding;
    const QStringView text = decoded.text;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        content.items.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        content.items.append(text.sliced(start).toString());
    return content;
}

QByteArray formatListFile(const ListFileContent &content)
{
    qsizetype length = 0;
    for (const QString &item : content.items)
        length += item.size() + 2;
    QString text;
    text.reserve(length);
    for (const QString &item : content.items) {
        text += item;
        text += u"\r\n"_s;
    }
    return encodeText(text, content.encoding);
}

ListLoadResult loadListFile(const QString &path)
{
    ListLoadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ListLoadResult::Status::Unreadable;
        result.error = u"%1 を開けません"_s.arg(path);
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = ListLoadResult::Status::Unreadable;
        result.error = u"%1 を開けません"_s.arg(path);
        return result;
    }
    result.status = ListLoadResult::Status::Ok;
    result.content = parseListFile(bytes);
    return result;
}

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return std::nullopt;
    file.cancelWriting();
    return u"%1 に書き込めません"_s.arg(path);
}

std::optional<QString> saveListFile(const QString &path, const ListFileContent &content)
{
    return writeFileAtomically(path, formatListFile(content));
}

void ShowLoadError(UserMessages &messages, const QString &fileName)
{
    messages.warning(u"「"_s + fileName + u"」 の読み込みに失敗しました。"_s);
}

} // namespace hanapot

#include "appicon.h"

#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <functional>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// An icon that is made when it is first asked for anything: QIcon reads and decodes its files as
// they are added, and loads the image plugins their formats need, which a window that is built
// at start but never shown should not pay for.
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // `size` is in device pixels.
        return icon().pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Asking whether there is an icon reads nothing: the files are the program's own.
    bool isNull() override { return m_icon && m_icon->isNull(); }
    QString key() const override { return u"hanapot-deferred"_s; }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    DeferredIconEngine(const DeferredIconEngine &) = default;

    const QIcon &icon()
    {
        if (!m_icon)
            m_icon = m_make();
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

// The drawn pictures up to `largest` pixels. They are read as what they are: left to guess the
// format, or even to check it, the reader loads every image plugin there is to ask them.
QIcon drawnSizes(int largest)
{
    QIcon result;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (size > largest)
            break;
        QImageReader reader(u":/icons/hanapot-%1.png"_s.arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        if (const QImage image = reader.read(); !image.isNull())
            result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}

} // namespace

QIcon appIcon()
{
    static const QIcon icon(new DeferredIconEngine([] {
        QIcon result = drawnSizes(256);
        if (QFile::exists(u":/icons/hanapot.svg"_s))
            result.addFile(u":/icons/hanapot.svg"_s);
        return result;
    }));
    return icon;
}

QIcon trayIcon()
{
    // A notification area draws its icons at 16 to 48 pixels, twice that on a dense screen.
    static const QIcon icon(new DeferredIconEngine([] { return drawnSizes(64); }));
    return icon;
}

QIcon deferredIcon(const QString &file)
{
    return QIcon(new DeferredIconEngine([file] { return QIcon(file); }));
}

} // namespace hanapot

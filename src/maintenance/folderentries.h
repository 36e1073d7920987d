#pragma once

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <dirent.h>
#include <memory>

namespace hanapot {

struct DirCloser {
    void operator()(DIR *dir) const noexcept { ::closedir(dir); }
};
// An open folder, closed with its owner.
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The entries of an open folder, without "." and "..", in a fixed order.
inline QList<QByteArray> entriesOf(DIR *dir)
{
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace hanapot

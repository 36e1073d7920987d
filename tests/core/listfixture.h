#pragma once

#include "core/itemlist.h"

#include <QStringList>

namespace hanapot::test {

// Puts items and a selection into a list, as loading a file and clicking a row would.
inline void fill(TItemList &list, const QStringList &items, int selected = -1)
{
    list.setContent({items, TextEncoding::Cp932});
    list.setSelectedIndex(selected);
}

} // namespace hanapot::test

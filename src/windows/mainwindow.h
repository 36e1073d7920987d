#pragma once

#include <QWidget>

namespace hanapot {

// The main window: the four tabs with the user's lists.
class TfrmMain final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
};

} // namespace hanapot

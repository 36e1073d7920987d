#pragma once

#include <QDialog>

namespace hanapot {

class AppData;
class UserMessages;

// "ジャンル登録": which kaomoji genres and AA genres the popup menu shows as whole submenus. Its
// OK changes the menu's genre lists at once.
class TfrmPMGenreAdd final : public QDialog {
    Q_OBJECT
public:
    TfrmPMGenreAdd(AppData &appData, UserMessages &messages, QWidget *parent = nullptr);

private:
    AppData &m_data;
    UserMessages &m_messages;
};

} // namespace hanapot

#include "genrepicker.h"

namespace hanapot {

TfrmPMGenreAdd::TfrmPMGenreAdd(AppData &appData, UserMessages &messages, QWidget *parent)
    : QDialog(parent), m_data(appData), m_messages(messages)
{
}

} // namespace hanapot

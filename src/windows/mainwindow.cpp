#include "mainwindow.h"

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

TfrmMain::TfrmMain(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(u"Hanapot"_s);
    resize(320, 294);
}

} // namespace hanapot

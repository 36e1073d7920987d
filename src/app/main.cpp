#include "windows/mainwindow.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Hanapot"_s);
    hanapot::TfrmMain window;
    window.show();
    return QApplication::exec();
}

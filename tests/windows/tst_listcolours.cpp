// Every list of the program marks its selected row in the one selection colour of the settings.

#include "genres/genrewindows.h"
#include "popup/genrepicker.h"
#include "popup/popuppage.h"
#include "program/programfixture.h"
#include "widgets/itemlistview.h"
#include "windows/searchwindow.h"

#include <QLineEdit>
#include <QListView>
#include <QListWidget>

using namespace Qt::Literals::StringLiterals;
using hanapot::test::Fixture;

namespace {

// The selection colour the tests set: $00BBGGRR.
const QColor Selection(0x12, 0xAB, 0x34);

Fixture selectionFixture()
{
    // ListBgColor=1 switches the list colours on; SelectColor $0034AB12 read as $00BBGGRR gives
    // red 12, green AB and blue 34, the QColor above.
    return Fixture("[ListColor]\r\nListBgColor=1\r\nSelectColor=$0034AB12\r\n"_ba,
                   [](const Fixture &f) {
                       // Two entries, so that the popup menu page has a first row to select.
                       f.write(u"Data/Other/ポップアップメニュー.txt"_s, "p1\r\np2\r\n"_ba);
                   });
}

// The colour the first row is painted in, once it is the selected one (the lists of the main
// window show the selection their list holds).
QColor firstRowColour(QAbstractItemView &view, bool select = true)
{
    const QModelIndex first = view.model()->index(0, 0);
    if (select) {
        view.setCurrentIndex(first);
        // ClearAndSelect leaves the first row as the only selected one.
        view.selectionModel()->select(first, QItemSelectionModel::ClearAndSelect);
    }
    QWidget *window = view.window();
    window->show();
    // A window that never appears yields an invalid colour, which differs from Selection and is
    // reported as wrong.
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    const QImage image = view.viewport()->grab().toImage();
    const QRect row = view.visualRect(first);
    // The sample is taken 2 px in from the row's right edge, at its vertical centre.
    return image.pixelColor(row.right() - 2, row.center().y());
}

} // namespace

class TestListColours final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyListSelectsInTheSettingsColour();
};

void TestListColours::everyListSelectsInTheSettingsColour()
{
    Fixture f = selectionFixture();
    QMap<QString, QColor> painted;

    hanapot::TfrmMain &main = *f.window;
    f.showTab(0);
    // The favourites list is selected through the data, and firstRowColour then leaves the view's
    // selection alone.
    f.data->favorites().setSelectedIndex(0);
    painted[u"favourites"_s] = firstRowColour(*main.lbFavorite, false);
    main.openSearch(u"k"_s);
    // QTRY_VERIFY keeps processing events until the search list shows or the default timeout
    // passes.
    QTRY_VERIFY(main.lbSearch->isVisible());
    painted[u"main window's search results"_s] = firstRowColour(*main.lbSearch);
    // Each window is hidden once sampled before the next one is shown.
    main.hide();

    f.program->searchCommand();
    QVERIFY(f.program->searchWindow());
    f.program->searchWindow()->edtSearch->setText(u"k"_s);
    painted[u"search window"_s] = firstRowColour(*f.program->searchWindow()->lbSearch);
    f.program->searchWindow()->hide();

    hanapot::TfrmGenre genres(*f.data, f.messages);
    painted[u"genre editor"_s] = firstRowColour(*genres.lbGenreName);
    genres.hide();

    hanapot::PopupMenuPage page(*f.data, f.messages);
    painted[u"popup menu page"_s] = firstRowColour(*page.lbPopupMenu);
    page.hide();

    hanapot::TfrmPMGenreAdd picker(*f.data, f.messages);
    painted[u"genre picker"_s] = firstRowColour(*picker.lbGenreKaomoji);

    QStringList wrong;
    // Every list that differs is named with the colour it painted, so one run reports them all.
    for (auto it = painted.cbegin(); it != painted.cend(); ++it) {
        if (it.value() != Selection)
            wrong.append(it.key() + u": "_s + it.value().name());
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", "_s)));
}

QTEST_MAIN(TestListColours)
#include "tst_listcolours.moc"

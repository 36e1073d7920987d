#pragma once

#include "lists/itemsearch.h"

#include <QWidget>

class QLineEdit;

namespace hanapot {

class PlaceholderListView;
class SearchResults;
struct TSettings;

// What a search results list says while nothing matches the query.
QString noSearchResultsText();

// The small search window that `hanapot --search` opens at the pointer: a query box over the
// results, taking the keyboard at once. Enter or a double-click chooses a result; Escape, the
// close button or turning to another window (as with a menu) closes it without a choice. A choice
// leaves it on screen, so that the program is still the window in front while it sets the
// clipboard (some desktops allow nothing else); closeAfterChoice() takes it away. On Wayland it
// has no frame, as a menu has none.
class TfrmSearch final : public QWidget {
    Q_OBJECT
public:
    // The results are drawn in the list colours of `settings`, which outlive the window.
    explicit TfrmSearch(const TSettings &settings, QWidget *parent = nullptr);
    ~TfrmSearch() override;

    // Shows the window with the query box empty, over `index`, its top-left corner at `at` (kept
    // on the monitor), and gives it the keyboard.
    void open(SearchIndex index, const QPoint &at);
    // Hides the window after a choice; nothing when it was opened again meanwhile.
    void closeAfterChoice();

    QLineEdit *edtSearch = nullptr;
    PlaceholderListView *lbSearch = nullptr;

Q_SIGNALS:
    // An entry was chosen and is to be used; the window is still on screen.
    void chosen(const hanapot::SearchEntry &entry);
    // The window has closed without a choice.
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void choose(int row);
    void cancel();

    SearchResults *m_results = nullptr;
    bool m_open = false;
    bool m_wasActive = false; // it has had the keyboard since it opened
};

} // namespace hanapot

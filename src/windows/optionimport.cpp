// The options dialog's import of an older installation's data.
#include "core/appdata.h"
#include "core/inifile.h"
#include "core/usermessages.h"
#include "maintenance/dataimport.h"
#include "popup/popuppage.h"
#include "windows/optiondialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>
#include <csignal>
#include <functional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

QString platformFileChooser(QWidget *parent)
{
    // Qt's own dialog, the same on every desktop: its file-name field takes a typed path.
    QFileDialog dialog(parent, u"開く"_s, QDir::homePath());
    dialog.setObjectName(u"OpenDialog"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(u"Hanapot ジャンルリスト設定ファイル (*.ini)"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// While the import runs: the button says so, the pointer is busy and nothing else in the dialog
// can be used. Everything comes back however the import ends.
class ImportBusy final {
public:
    ImportBusy(TfrmOption &dialog, bool &running) : m_dialog(dialog), m_running(running)
    {
        m_running = true;
        m_dialog.btnDataLoad->setEnabled(false);
        m_dialog.btnDataLoad->setText(u"データを読み込んでいます..."_s);
        for (QWidget *w : others()) {
            m_wasEnabled.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
        repaint();
    }
    ImportBusy(const ImportBusy &) = delete;
    ImportBusy &operator=(const ImportBusy &) = delete;
    ~ImportBusy()
    {
        done();
        m_dialog.btnDataLoad->setText(u"データを読み込む"_s);
        m_dialog.btnDataLoad->setEnabled(true);
        for (const auto &[w, enabled] : std::as_const(m_wasEnabled))
            w->setEnabled(enabled);
        m_running = false;
    }
    // The files are in place: the pointer is normal again for the messages that follow, while
    // the dialog stays closed to the user until the last of them.
    void done()
    {
        if (std::exchange(m_cursor, false))
            QApplication::restoreOverrideCursor();
    }
    // The work goes on after a question.
    void resume()
    {
        if (!std::exchange(m_cursor, true))
            QApplication::setOverrideCursor(Qt::WaitCursor);
        repaint();
    }
    // Shows what changed without taking in anything the user does meanwhile.
    static void repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

private:
    QList<QWidget *> others() const
    {
        QList<QWidget *> widgets{m_dialog.btnVersion, m_dialog.btnOK, m_dialog.btnCancel};
        for (int i = 0; i < m_dialog.pcOption->count(); ++i) {
            if (i != TfrmOption::Other)
                widgets.append(m_dialog.pcOption->widget(i));
        }
        for (QPushButton *b : {m_dialog.btnStartUpRegist, m_dialog.btnStartUpRelease})
            widgets.append(b);
        return widgets;
    }

    TfrmOption &m_dialog;
    bool &m_running;
    QList<std::pair<QWidget *, bool>> m_wasEnabled;
    bool m_cursor = false;
};

// The end-to-end tests kill the program at a known point of an import: with
// HANAPOT_TEST_IMPORT_PAUSE set to "copying" (the first data folder copied) or "exchanging" (the
// first imported folder in place), the program stops itself there, once.
DataImport::StepHook testPause()
{
    const QByteArray at = qgetenv("HANAPOT_TEST_IMPORT_PAUSE");
    if (at.isEmpty())
        return {};
    const DataImport::Step step =
        at == "exchanging" ? DataImport::Step::MovedIn : DataImport::Step::FolderCopied;
    return [step, paused = false](DataImport::Step reached, const QString &) mutable {
        if (reached == step && !std::exchange(paused, true))
            std::raise(SIGSTOP);
        return true;
    };
}

} // namespace

void TfrmOption::reject()
{
    if (m_importing)
        return;
    QDialog::reject();
}

void TfrmOption::btnDataLoadClick()
{
    if (m_importing)
        return;
    // The user chose to go on with data folders that cannot be written: they stay as they are.
    if (m_data.isReadOnly()) {
        m_messages.warning(u"データフォルダに書き込めないため、データを読み込めません。"_s +
                           u"\r\n\r\nデータの読み込みを中止しました。"_s);
        return;
    }
    // 1. The file. The chooser has to come in front: the dialog steps down while it is open.
    keepAbove(false);
    const QString chosen = m_chooseFile ? m_chooseFile(this) : platformFileChooser(this);
    keepAbove(true);
    if (chosen.isEmpty())
        return;

    // 2, 3 and the own data: nothing has been touched when one of them refuses.
    DataImport import(m_data.paths());
    const DataImport::Status checked = import.check(chosen);
    if (checked != DataImport::Status::Ready) {
        m_messages.warning(import.message(checked));
        return;
    }

    // 4.
    if (!runImport(import))
        return;
    // 8.
    m_messages.information(DataImport::completedMessage(import.backupDir()));
}

bool TfrmOption::runImport(DataImport &import)
{
    ImportBusy busy(*this, m_importing);
    // 5.1 / 6.1.
    const DataImport::Status folders = import.checkFolders();
    if (folders != DataImport::Status::Ready) {
        busy.done();
        m_messages.warning(import.message(folders));
        return false;
    }
    // The user says first whether what is held now is to be replaced.
    const ImportedCatalogue &catalogue = import.catalogue();
    CollectionSize size = DataImport::measure(m_data.paths(), m_data.genres(), m_data.aaGenres());
    size.favorites = m_data.favorites().count();
    size.history = m_data.history().count();
    size.popupItems = m_data.popupItems().count();
    busy.done();
    if (!m_messages.confirmDefaultNo(DataImport::replaceQuestion(size, catalogue.generation)))
        return false;
    busy.resume();
    // What is held now reaches the disk, so that the copy kept of it has all of it.
    m_data.saveAll();

    // The copy and the exchange of the folders and the catalogue. Nothing is written meanwhile:
    // a save that came due would put the lists held now into the imported folders.
    import.setProgress(&ImportBusy::repaint);
    import.setCatalogueComposer(std::bind(&AppData::writeImportedCatalogue, &m_data,
                                          std::placeholders::_1, std::cref(catalogue)));
    import.setStepHook(testPause());
    const bool wasReadOnly = m_data.isReadOnly();
    m_data.setReadOnly(true);
    const DataImport::Status result = import.run();
    // Half of the data is not where the program looks for it until the next start puts it
    // back: nothing is written until then.
    m_data.setReadOnly(wasReadOnly || import.undoFailed());
    busy.done();
    if (result != DataImport::Status::Done) {
        m_messages.warning(import.message(result));
        return false;
    }
    // 5.2, 5.5 to 5.7 / 6.2, 6.4, 6.5: the main window follows the data.
    m_data.applyImport(catalogue);
    popupPage->setItems(m_data.popupItems().content());
    if (DataImport::hasRefusedNames(catalogue))
        m_messages.warning(DataImport::refusedNamesMessage(catalogue));
    // 6.6.
    if (catalogue.generation == ImportedCatalogue::Generation::V170)
        m_messages.information(DataImport::version170Notice());
    // 7. The two switches are the dialog's: OK hands them back.
    if (catalogue.pmHistory)
        popupPage->setPmHistory(*catalogue.pmHistory);
    if (catalogue.pmFavorite)
        popupPage->setPmFavorite(*catalogue.pmFavorite);
    return true;
}

} // namespace hanapot

#include "core/appdata.h"
#include "genres/genrewindows.h"
#include "mainwindow.h"

#include <QComboBox>
#include <QToolButton>

namespace hanapot {

void TfrmMain::connectGenreEditors()
{
    connect(sbGenreEdit, &QToolButton::clicked, this, &TfrmMain::sbGenreEditClick);
    connect(sbAAGenreEdit, &QToolButton::clicked, this, &TfrmMain::sbAAGenreEditClick);
    // An editor changed the genres: the boxes show the new lists, with the first genre chosen.
    connect(&m_data, &AppData::genresChanged, this, [this] {
        cbMain->clear();
        cbMain->addItems(m_data.genres());
        cbMain->setMaxVisibleItems(std::max(1, static_cast<int>(m_data.genres().size())));
        cbMain->setCurrentIndex(m_data.genreIndex());
    });
    connect(&m_data, &AppData::aaGenresChanged, this, [this] {
        cbAA->clear();
        cbAA->addItems(m_data.aaGenres());
        cbAA->setMaxVisibleItems(std::max(1, static_cast<int>(m_data.aaGenres().size())));
        cbAA->setCurrentIndex(m_data.aaGenreIndex());
    });
}

void TfrmMain::sbGenreEditClick()
{
    TfrmGenre editor(m_data, m_messages, this);
    runDialog(editor, true, false);
    UpdateListButtons();
}

void TfrmMain::sbAAGenreEditClick()
{
    TfrmAAGenre editor(m_data, m_messages, this);
    runDialog(editor, true, false);
    UpdateListButtons();
}

} // namespace hanapot

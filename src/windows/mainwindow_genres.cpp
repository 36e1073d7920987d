/*
 * Opens the phrase-genre and AA-genre editors from their buttons, and refills the genre boxes
 * whenever AppData reports that either genre list changed. Each editor runs as a dialog over the
 * main window, and the list buttons are updated after it closes.
 */
#include "core/appdata.h"
#include "genres/genrewindows.h"
#include "mainwindow.h"
#include "windows/programservices.h"

#include <QToolButton>

namespace hanapot {

void TfrmMain::connectGenreEditors()
{
    connect(sbGenreEdit, &QToolButton::clicked, this, &TfrmMain::sbGenreEditClick);
    connect(sbAAGenreEdit, &QToolButton::clicked, this, &TfrmMain::sbAAGenreEditClick);
    // An editor changed the genres: the boxes show the new lists, with the first genre chosen.
    connect(&m_data, &AppData::genresChanged, this, &TfrmMain::fillGenreBoxes);
    connect(&m_data, &AppData::aaGenresChanged, this, &TfrmMain::fillGenreBoxes);
}

void TfrmMain::sbGenreEditClick()
{
    TfrmGenre editor(m_data, m_messages, this);
    editor.setWindowLayer(m_layer);
    m_program.runDialog(editor, true, false);
    UpdateListButtons();
}

void TfrmMain::sbAAGenreEditClick()
{
    TfrmAAGenre editor(m_data, m_messages, this);
    editor.setWindowLayer(m_layer);
    m_program.runDialog(editor, true, false);
    UpdateListButtons();
}

} // namespace hanapot

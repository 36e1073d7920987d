# Copies the starter data (SOURCE/Data and SOURCE/GenreList.ini) into DEST when DEST holds no
# Data folder yet. An existing Data folder belongs to the user and is left alone.
if(NOT EXISTS "${DEST}/Data")
  file(COPY "${SOURCE}/Data" DESTINATION "${DEST}")
  if(EXISTS "${SOURCE}/GenreList.ini" AND NOT EXISTS "${DEST}/GenreList.ini")
    file(COPY "${SOURCE}/GenreList.ini" DESTINATION "${DEST}")
  endif()
endif()

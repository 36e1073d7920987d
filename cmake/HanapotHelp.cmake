# The help page (help/index.html), in Japanese, with the pictures of docs/. The build tree is a
# portable installation, so the page is copied beside the program there (<build>/help/); an
# installed program finds it in share/hanapot/help/.
set(_help_pages index.html help.css)
set(_help_images tab-favorites.png tab-kaomoji.png tab-aa.png tab-history.png popup-menu.png
    aa-add.png aa-preview.png options-basic.png options-functions.png options-popup.png
    options-other.png genre-picker.png)
set(_help_dir ${PROJECT_BINARY_DIR}/help)

set(_help_outputs)
foreach(_file IN LISTS _help_pages)
  add_custom_command(OUTPUT ${_help_dir}/${_file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/help/${_file}
            ${_help_dir}/${_file}
    DEPENDS ${PROJECT_SOURCE_DIR}/help/${_file} VERBATIM)
  list(APPEND _help_outputs ${_help_dir}/${_file})
endforeach()
foreach(_file IN LISTS _help_images)
  add_custom_command(OUTPUT ${_help_dir}/images/${_file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/docs/${_file}
            ${_help_dir}/images/${_file}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${_file} VERBATIM)
  list(APPEND _help_outputs ${_help_dir}/images/${_file})
endforeach()
add_custom_target(hanapot_help ALL DEPENDS ${_help_outputs})
add_dependencies(hanapot hanapot_help)

include(GNUInstallDirs)
install(FILES ${_help_dir}/index.html ${_help_dir}/help.css
        DESTINATION ${CMAKE_INSTALL_DATADIR}/hanapot/help)
list(TRANSFORM _help_images PREPEND ${_help_dir}/images/)
install(FILES ${_help_images} DESTINATION ${CMAKE_INSTALL_DATADIR}/hanapot/help/images)

unset(_help_pages)
unset(_help_images)
unset(_help_dir)
unset(_help_outputs)

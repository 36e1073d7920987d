# The folders of src/ are layers: a folder includes headers of its own and of the folders below
# it, never of one above, so that no two folders reach each other through their includes. The
# table below is the order, top to bottom; hanapot_check_layers() reads every source of src/ at
# configure time and stops the configure at an include that goes upward or sideways.
#
#   app -> program -> windows -> maintenance, popup -> genres -> lists -> widgets -> paste
#       -> platform -> core
#
# The feature rooms (maintenance, popup, genres, lists) sit between the windows and the widgets
# in the one order above: maintenance and popup may use genres and lists, genres may use lists.

# hanapot_layer(<folder> [MAY_INCLUDE <folder>...])
# Declares a folder of src/ and the folders below it that its sources may include.
function(hanapot_layer folder)
  cmake_parse_arguments(L "" "" "MAY_INCLUDE" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY HANAPOT_LAYERS ${folder})
  set_property(GLOBAL PROPERTY HANAPOT_LAYER_${folder} ${L_MAY_INCLUDE})
endfunction()

hanapot_layer(core)
hanapot_layer(platform MAY_INCLUDE core)
hanapot_layer(paste MAY_INCLUDE platform core)
hanapot_layer(widgets MAY_INCLUDE paste platform core)
hanapot_layer(lists MAY_INCLUDE widgets paste platform core)
hanapot_layer(genres MAY_INCLUDE lists widgets paste platform core)
hanapot_layer(popup MAY_INCLUDE genres lists widgets paste platform core)
hanapot_layer(maintenance MAY_INCLUDE genres lists widgets paste platform core)
hanapot_layer(windows MAY_INCLUDE maintenance popup genres lists widgets paste platform core)
hanapot_layer(program
  MAY_INCLUDE windows maintenance popup genres lists widgets paste platform core)
# main.cpp only makes the program and runs it.
hanapot_layer(app MAY_INCLUDE program)

# The line number of the first line of `file` that is exactly `text`.
function(_hanapot_line_of file text out)
  file(READ ${file} content)
  string(FIND "${content}" "${text}" at)
  set(number 0)
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks number)
  endif()
  math(EXPR number "${number} + 1")
  set(${out} ${number} PARENT_SCOPE)
endfunction()

# hanapot_check_layers(<source dir>)
# Reads every .h, .hpp and .cpp under each folder of <source dir> and stops the configure, naming
# the file, the line and the folder, at each `#include "<folder>/...` of a declared folder that
# the table does not allow. A folder of <source dir> missing from the table stops it too; folders
# of the table that do not exist (yet) are skipped. The sources are configure dependencies, so an
# edit that adds a wrong include is caught at the next build.
function(hanapot_check_layers source_dir)
  get_property(layers GLOBAL PROPERTY HANAPOT_LAYERS)
  set(problems "")

  file(GLOB entries RELATIVE ${source_dir} ${source_dir}/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${source_dir}/${entry} AND NOT entry IN_LIST layers)
      string(APPEND problems
        "  src/${entry}/ is not in the table of layers (cmake/HanapotLayers.cmake)\n")
    endif()
  endforeach()

  foreach(folder IN LISTS layers)
    if(NOT IS_DIRECTORY ${source_dir}/${folder})
      continue()
    endif()
    get_property(allowed GLOBAL PROPERTY HANAPOT_LAYER_${folder})
    list(JOIN allowed ", " shown_allowed)
    if(NOT allowed)
      set(shown_allowed "no other folder")
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
      ${source_dir}/${folder}/*.h ${source_dir}/${folder}/*.hpp ${source_dir}/${folder}/*.cpp)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
    foreach(source IN LISTS sources)
      file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")
      foreach(include IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_]+)/.*$" "\\1" target
          "${include}")
        if(target STREQUAL folder OR NOT target IN_LIST layers OR target IN_LIST allowed)
          continue()
        endif()
        _hanapot_line_of(${source} "${include}" line)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${source})
        string(APPEND problems
          "  ${shown}:${line}: ${folder}/ may not include ${target}/ "
          "(${folder}/ may include: ${shown_allowed})\n")
      endforeach()
    endforeach()
  endforeach()

  if(problems)
    message(FATAL_ERROR
      "Includes against the direction of the layers of src/ "
      "(the table is in cmake/HanapotLayers.cmake):\n${problems}")
  endif()
endfunction()

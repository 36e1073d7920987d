# What the About box and the support links show, as settings of the build: a packager can point
# them elsewhere (-DHANAPOT_HOMEPAGE=..., -DHANAPOT_MAIL=...). The values reach the code through
# the generated header windows/buildinfo.h.

set(HANAPOT_HOMEPAGE "https://github.com/hanapot-linux/hanapot" CACHE STRING
    "The web site the About box and the tray menu's support entry open")
set(HANAPOT_MAIL "hanapot-linux@users.noreply.github.com" CACHE STRING
    "The mail address the About box and the tray menu's support entry write to")
# The date this version was released, shown beside the version; set it with the version in
# project(). A fixed date rather than the build's: two builds of one version show the same.
set(HANAPOT_RELEASE_DATE "2026/12/17" CACHE STRING
    "The release date shown beside the version (yyyy/mm/dd)")
# What the program is built on, as pairs of a name and its web page: the AA are drawn with the
# IPA fonts, and the windows are Qt's. The buttons' pictures are our own drawings.
set(HANAPOT_CREDITS
    "IPAフォント (AAの表示)" "https://moji.or.jp/ipafont/"
    "Qt" "https://www.qt.io/"
    CACHE STRING "The About box's credits: a list of names, each followed by its web page")

# A CMake string as the inside of a C++ string literal.
function(_hanapot_cxx_escape out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes windows/buildinfo.h under `dir` from `template`.
function(hanapot_write_buildinfo template dir)
  list(LENGTH HANAPOT_CREDITS _count)
  math(EXPR _odd "${_count} % 2")
  if(_odd)
    message(FATAL_ERROR "HANAPOT_CREDITS needs a web page after every name")
  endif()
  math(EXPR HANAPOT_CREDIT_COUNT "${_count} / 2")
  set(HANAPOT_CREDIT_ENTRIES "")
  if(_count GREATER 0)
    math(EXPR _last "${_count} - 1")
    foreach(_i RANGE 0 ${_last} 2)
      math(EXPR _j "${_i} + 1")
      list(GET HANAPOT_CREDITS ${_i} _name)
      list(GET HANAPOT_CREDITS ${_j} _url)
      _hanapot_cxx_escape(_name "${_name}")
      _hanapot_cxx_escape(_url "${_url}")
      string(APPEND HANAPOT_CREDIT_ENTRIES "    Credit{u\"${_name}\", u\"${_url}\"},\n")
    endforeach()
  endif()
  _hanapot_cxx_escape(HANAPOT_HOMEPAGE_LITERAL "${HANAPOT_HOMEPAGE}")
  _hanapot_cxx_escape(HANAPOT_MAIL_LITERAL "${HANAPOT_MAIL}")
  _hanapot_cxx_escape(HANAPOT_RELEASE_DATE_LITERAL "${HANAPOT_RELEASE_DATE}")
  _hanapot_cxx_escape(HANAPOT_VERSION_LITERAL "${PROJECT_VERSION}")
  configure_file(${template} ${dir}/windows/buildinfo.h @ONLY)
endfunction()

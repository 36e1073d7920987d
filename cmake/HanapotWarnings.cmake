# Compiler warnings and sanitizers, as interface targets that every project target links.
add_library(hanapot_warnings INTERFACE)
target_compile_options(hanapot_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast -Wcast-align
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(HANAPOT_WERROR)
  target_compile_options(hanapot_warnings INTERFACE -Werror)
endif()

add_library(hanapot_sanitizers INTERFACE)
if(HANAPOT_SANITIZE)
  target_compile_options(hanapot_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(hanapot_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(hanapot_build_options INTERFACE)
target_link_libraries(hanapot_build_options INTERFACE hanapot_warnings hanapot_sanitizers)
target_compile_definitions(hanapot_build_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS QT_NO_FOREACH
  QT_USE_QSTRINGBUILDER)

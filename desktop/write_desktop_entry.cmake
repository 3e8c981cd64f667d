# Writes the desktop entry at install time, from kvadrel.desktop.in. Where the
# program lies in a folder that every session has on its PATH, Exec names it
# by its name, as a package's entry does. Elsewhere Exec names it by its
# absolute path: the menu then starts it whether or not the folder is on the
# desktop session's PATH, which ~/.local/bin often is not right after a first
# install.
#
# Given: KVADREL_APP_ID, KVADREL_ENTRY_TEMPLATE, and KVADREL_ENTRY_FOLDER and
# KVADREL_PROGRAM relative to the install prefix (or absolute).
set(program "${KVADREL_PROGRAM}")
cmake_path(ABSOLUTE_PATH program BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)

if(program STREQUAL "/usr/bin/kvadrel" OR program STREQUAL "/usr/local/bin/kvadrel")
  set(KVADREL_EXEC kvadrel)
else()
  # The path as one quoted argument of Exec: inside the quotes a backslash,
  # double quote, backquote or dollar sign takes a backslash; the file's own
  # escapes then double every backslash, and a per cent sign is doubled.
  set(quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  set(quoted "\"${quoted}\"")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(KVADREL_EXEC "${quoted}")
endif()

set(entry "${KVADREL_ENTRY_FOLDER}/${KVADREL_APP_ID}.desktop")
cmake_path(ABSOLUTE_PATH entry BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
set(entry "$ENV{DESTDIR}${entry}")
message(STATUS "Installing: ${entry}")
configure_file("${KVADREL_ENTRY_TEMPLATE}" "${entry}" @ONLY NO_SOURCE_PERMISSIONS)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

# Writes the desktop entry at install time, from kvadrel.desktop.in. Exec
# names the installed program by its absolute path: the menu then starts it
# whether or not the launcher's folder (~/.local/bin) is on the desktop
# session's PATH, which it often is not right after a first install.
#
# Given: KVADREL_APP_ID, KVADREL_ENTRY_TEMPLATE, and KVADREL_ENTRY_FOLDER and
# KVADREL_PROGRAM relative to the install prefix.
set(program "${KVADREL_PROGRAM}")
cmake_path(ABSOLUTE_PATH program BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)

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

set(entry "${KVADREL_ENTRY_FOLDER}/${KVADREL_APP_ID}.desktop")
cmake_path(ABSOLUTE_PATH entry BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
set(entry "$ENV{DESTDIR}${entry}")
message(STATUS "Installing: ${entry}")
configure_file("${KVADREL_ENTRY_TEMPLATE}" "${entry}" @ONLY NO_SOURCE_PERMISSIONS)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

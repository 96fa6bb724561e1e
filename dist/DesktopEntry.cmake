# Writes the desktop entry when the install runs, as only then the prefix the
# files go to is known (`cmake --install --prefix`, a package's /usr): its
# Exec names the installed executable by its absolute path. The install
# script sets TIRLU_ENTRY_TEMPLATE, TIRLU_ENTRY_SCRATCH, TIRLU_ENTRY_DIR,
# TIRLU_BINDIR and TIRLU_BUNDLE_ID before it includes this file.
if(IS_ABSOLUTE "${TIRLU_BINDIR}")
  set(program "${TIRLU_BINDIR}/TIRLU")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${TIRLU_BINDIR}/TIRLU")
endif()
cmake_path(NORMAL_PATH program)
if(program MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The desktop entry cannot name a program whose path holds a line break or tab: ${program}")
endif()
# An Exec argument with a character the line would read as its own goes in
# double quotes, with the four characters still special inside them escaped;
# then the key file's own escape of the backslash, and a doubled percent
# sign, which would otherwise start a field code.
set(TIRLU_EXEC "${program}")
if(program MATCHES "[ \"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" TIRLU_EXEC "${TIRLU_EXEC}")
  string(REPLACE "\"" "\\\"" TIRLU_EXEC "${TIRLU_EXEC}")
  string(REPLACE "`" "\\`" TIRLU_EXEC "${TIRLU_EXEC}")
  string(REPLACE "$" "\\$" TIRLU_EXEC "${TIRLU_EXEC}")
  set(TIRLU_EXEC "\"${TIRLU_EXEC}\"")
  string(REPLACE "\\" "\\\\" TIRLU_EXEC "${TIRLU_EXEC}")
endif()
string(REPLACE "%" "%%" TIRLU_EXEC "${TIRLU_EXEC}")
# Installs for other destinations may run at the same time (a package is
# made while another install runs from the same build), so each writes its
# entry in a folder of its own, and takes it away once it is installed.
string(SHA1 scratch "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(entry "${TIRLU_ENTRY_SCRATCH}/${scratch}/${TIRLU_BUNDLE_ID}.desktop")
configure_file("${TIRLU_ENTRY_TEMPLATE}" "${entry}" @ONLY)
if(IS_ABSOLUTE "${TIRLU_ENTRY_DIR}")
  set(entry_dir "${TIRLU_ENTRY_DIR}")
else()
  set(entry_dir "${CMAKE_INSTALL_PREFIX}/${TIRLU_ENTRY_DIR}")
endif()
file(INSTALL DESTINATION "${entry_dir}" TYPE FILE FILES "${entry}")
file(REMOVE_RECURSE "${TIRLU_ENTRY_SCRATCH}/${scratch}")

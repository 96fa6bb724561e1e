# Writes the desktop entry when the install runs, as only then the prefix the
# files go to is known (`cmake --install --prefix`, a package's /usr): its
# Exec names the installed executable by its absolute path. The install
# script sets TIRLU_ENTRY_TEMPLATE, TIRLU_ENTRY_OUTPUT, TIRLU_BINDIR and
# TIRLU_BUNDLE_ID before it includes this file.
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
configure_file("${TIRLU_ENTRY_TEMPLATE}" "${TIRLU_ENTRY_OUTPUT}" @ONLY)

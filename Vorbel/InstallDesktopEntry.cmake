# Run by `cmake --install`: writes the desktop entry with the installed program's path as its
# Exec value, quoted and escaped as desktop entries require.
# The program the entry starts: the app unless the installing folder names another.
if(NOT VORBEL_PROGRAM_NAME)
  set(VORBEL_PROGRAM_NAME "vorbel")
endif()
set(program "${CMAKE_INSTALL_PREFIX}/${VORBEL_BINDIR}/${VORBEL_PROGRAM_NAME}")
foreach(special "\\" "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" program "${program}")
endforeach()
string(REPLACE "%" "%%" program "${program}")
# A string value escapes its backslashes once more.
string(REPLACE "\\" "\\\\" program "${program}")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VORBEL_DATADIR}/applications/${VORBEL_DESKTOP_NAME}")
message(STATUS "Installing: ${entry}")
configure_file("${VORBEL_DESKTOP_TEMPLATE}" "${entry}" @ONLY)

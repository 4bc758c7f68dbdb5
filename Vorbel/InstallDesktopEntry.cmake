# Run by `cmake --install`: writes the desktop entry with the installed program's path as its
# Exec value, quoted and escaped as desktop entries require (and as its TryExec value, a plain
# string). With VORBEL_AUTOSTART the entry is one the desktop runs at login: in /etc/xdg/autostart
# for the /usr prefix (the package); in the user's own autostart folder for a user's ~/.local
# (desktops read no etc/xdg under it); else in the prefix's own etc/xdg/autostart.
# The program the entry starts: the app unless the installing folder names another.
if(NOT VORBEL_PROGRAM_NAME)
  set(VORBEL_PROGRAM_NAME "vorbel")
endif()
set(program "${CMAKE_INSTALL_PREFIX}/${VORBEL_BINDIR}/${VORBEL_PROGRAM_NAME}")
# A string value escapes its backslashes.
string(REPLACE "\\" "\\\\" tryExec "${program}")
foreach(special "\\" "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" program "${program}")
endforeach()
string(REPLACE "%" "%%" program "${program}")
# A string value escapes its backslashes once more.
string(REPLACE "\\" "\\\\" program "${program}")
if(VORBEL_AUTOSTART)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(entryFolder "/etc/xdg/autostart")
  elseif("$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "" AND CMAKE_INSTALL_PREFIX STREQUAL "$ENV{HOME}/.local")
    set(entryFolder "$ENV{HOME}/.config/autostart")
    if(IS_ABSOLUTE "$ENV{XDG_CONFIG_HOME}")
      set(entryFolder "$ENV{XDG_CONFIG_HOME}/autostart")
    endif()
  else()
    set(entryFolder "${CMAKE_INSTALL_PREFIX}/${VORBEL_SYSCONFDIR}/xdg/autostart")
  endif()
else()
  set(entryFolder "${CMAKE_INSTALL_PREFIX}/${VORBEL_DATADIR}/applications")
endif()
# The next entry installed is an application's again unless it says otherwise.
unset(VORBEL_AUTOSTART)
set(entry "$ENV{DESTDIR}${entryFolder}/${VORBEL_DESKTOP_NAME}")
message(STATUS "Installing: ${entry}")
configure_file("${VORBEL_DESKTOP_TEMPLATE}" "${entry}" @ONLY)

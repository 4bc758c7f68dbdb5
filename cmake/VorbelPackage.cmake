# The Debian package made by scripts/package: everything `cmake --install` puts under /usr (the
# programs, the resource folder, desktop entries and icons) and the widget host's login entry in
# /etc/xdg/autostart, and the Debian packages it needs at run time: the shared libraries
# dpkg-shlibdeps finds, the fonts the views draw with, which are loaded as files, and Qt's
# platform plug-ins (X11 and Wayland), which Qt loads at run time, libcurl, which the programs
# load when they make their first HTTP request, and libcrypto (libssl3), loaded at the first
# digest; no library scan finds any of them.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vorbel")
set(CPACK_PACKAGE_VENDOR "Kelmora")
set(CPACK_PACKAGE_CONTACT "Vorbel developers <vorbel@kelmora.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "System monitor for the system tray, with local AI model runners")
# Lines of the extended description stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
  "Vorbel samples the machine once a second (CPU, clocks, GPU, power,\ntemperatures, fans, memory, disk, network, battery, per-app use), keeps its\nhistory, and shows it in the system tray, a dropdown of machine cards and a\ndetail window. It also watches local AI model runners such as Ollama and\nllama-server.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-inter, fonts-jetbrains-mono, fonts-material-design-icons-iconfont, fonts-dejavu-core, fonts-wqy-microhei, fonts-symbola, qt6-qpa-plugins, qt6-wayland, libcurl4, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session")
# The widget host's login entry lies in /etc: a configuration file, kept as the user left it.
set(VORBEL_CONFFILES "${CMAKE_BINARY_DIR}/debian/conffiles")
file(WRITE "${VORBEL_CONFFILES}" "/etc/xdg/autostart/com.kelmora.vorbel.WidgetHost.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${VORBEL_CONFFILES}")
set(CPACK_STRIP_FILES ON)

# A file compressed as Debian wants it (gzip -9n, no name or time inside) into build/debian/.
function(vorbel_gzipped source target result)
  get_filename_component(name "${source}" NAME)
  set(copy "${PROJECT_BINARY_DIR}/debian/${name}")
  add_custom_command(
    OUTPUT "${copy}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${copy}"
    COMMAND gzip -9nf "${copy}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}")
  add_custom_target(${target} ALL DEPENDS "${copy}.gz")
  set(${result} "${copy}.gz" PARENT_SCOPE)
endfunction()

# The package's copyright file, its changelog and the manual pages. The changelog's newest entry
# must be this version's.
set(debian_folder "${PROJECT_SOURCE_DIR}/packaging/debian")
file(STRINGS "${debian_folder}/changelog" newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^vorbel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog has no entry for version ${PROJECT_VERSION} at its top")
endif()
vorbel_gzipped("${debian_folder}/changelog" debian_changelog changelog)
vorbel_gzipped("${PROJECT_SOURCE_DIR}/packaging/man/vorbel.1" vorbel_manual vorbel_manual)
vorbel_gzipped("${PROJECT_SOURCE_DIR}/packaging/man/vorbel-widget-host.1" widget_host_manual widget_host_manual)
# What the package holds, without the tests and benchmarks: scripts/package builds only this
# (CPack with Ninja builds nothing itself, and fails on an installed file that is missing).
add_custom_target(package_contents)
add_dependencies(package_contents vorbel vorbel-widget-host VorbelWidgets debian_changelog vorbel_manual widget_host_manual)
if(VORBEL_HARDENING)
  set_target_properties(vorbel vorbel-widget-host PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
include(GNUInstallDirs)
install(FILES "${debian_folder}/copyright" "${changelog}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}")
install(FILES "${vorbel_manual}" "${widget_host_manual}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
include(CPack)

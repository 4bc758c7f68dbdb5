# The Debian package made by scripts/package: everything `cmake --install` puts under /usr (the
# programs, the resource folder, desktop entries and icons) and the widget host's login entry in
# /etc/xdg/autostart, and the Debian packages it needs
# at run time: the shared libraries dpkg-shlibdeps finds, and the fonts the views draw with,
# which are loaded as files and so found by no library scan.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vorbel")
set(CPACK_PACKAGE_VENDOR "Kelmora")
set(CPACK_PACKAGE_CONTACT "Vorbel developers <vorbel@kelmora.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "System monitor for the system tray, with local AI model runners")
set(CPACK_PACKAGE_DESCRIPTION
  "Vorbel samples the machine once a second (CPU, clocks, GPU, power, temperatures, fans,\nmemory, disk, network, battery, per-app use), keeps its history, and shows it in the\nsystem tray, a dropdown of machine cards and a detail window. It also watches local AI\nmodel runners such as Ollama and llama-server.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-inter, fonts-jetbrains-mono, fonts-material-design-icons-iconfont, fonts-dejavu-core, fonts-wqy-microhei, fonts-symbola, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session")
# The widget host's login entry lies in /etc: a configuration file, kept as the user left it.
set(VORBEL_CONFFILES "${CMAKE_BINARY_DIR}/debian/conffiles")
file(WRITE "${VORBEL_CONFFILES}" "/etc/xdg/autostart/com.kelmora.vorbel.WidgetHost.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${VORBEL_CONFFILES}")
set(CPACK_STRIP_FILES ON)
include(CPack)

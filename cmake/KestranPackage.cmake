# The Debian package, made by CPack's DEB generator from what `cmake
# --install` puts in place (scripts/package builds it: a Release build of its
# own, with Debian's build flags). Its version is project(VERSION), its
# maintainer docs/changelog's (cmake/KestranRelease.cmake). dpkg-shlibdeps
# computes Depends from the libraries the programs are linked with; no
# dependency is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestran)
set(CPACK_PACKAGE_VENDOR "Kestran maintainers")
set(CPACK_PACKAGE_CONTACT "${KESTRAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTRAN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kestran_VERSION_ARCH.deb
# CPack takes dpkg's architecture, this machine's; a cross build
# (cmake/aarch64-linux-gnu.cmake) names the one it builds for.
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  else()
    message(FATAL_ERROR "no Debian architecture known for a cross build to ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# gdk-pixbuf's SVG loader, for the icon themes' SVG icons (a plugin, which
# dpkg-shlibdeps cannot see).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "librsvg2-common")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The programs without their symbol tables (kestran 1.1 -> 0.96 MB; the
# build of scripts/package has no debugging information, of which the usual
# RelWithDebInfo build would install some 16 MB).
set(CPACK_STRIP_FILES ON)
# Directories as Debian has them whatever the umask of the build: 0755.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graphical DOS-style menu shell: pages of icons that launch commands")
# CPack indents each line and turns the empty ones into " .".
set(CPACK_PACKAGE_DESCRIPTION "\
Kestran shows a 640x480, 16-colour desktop of icon pages with two-line
labels over animated wallpaper. Pick an icon with the mouse or the keyboard
and Kestran opens its sub-menu, or ends and hands the icon's command to the
command interpreter (or runs it and comes back, with --loop). Beside the
icons: icon passwords, an access password that guards leaving the shell,
a pop-up command menu, a calendar, a calculator, wallpaper commands and a
screen saver.

It runs on a small virtual PC of its own, in an SDL2 window, full screen,
on a bare Linux console, or headless on a tape of input steps for tests and
screenshots. kestran-menu makes icon menu files and wallpaper files from
TOML descriptions and pictures, from the applications of the session or
from a folder of files, and takes them apart again; kestran-demo runs the
demo desktop, kestran-apps a desktop of the session's applications.")

include(CPack)

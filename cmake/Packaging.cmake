# Debian packages through CPack (cpack -G DEB in a build folder, or scripts/package.sh):
# one package per install component.
#   quorvantis     the client, its launcher entry, icons and AppStream metadata
#   qvserverd      the server with its service unit, system user and config
#   libqvlibN      the shared protocol library (N: its SONAME version)
#   libqvlib-dev   its headers, CMake package, pkg-config file and the qvpacket tool
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvantis)
set(CPACK_PACKAGE_VENDOR "The Quorvantis developers")
set(QV_PACKAGE_MAINTAINER "Quorvantis developers <dev@quorvantis.io>" CACHE STRING
    "Maintainer named in the Debian packages")
set(CPACK_PACKAGE_CONTACT "${QV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "${QV_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The service unit and the pkg-config file name the install prefix; installing into a
# staging folder through DESTDIR keeps that prefix /usr (and the config folder /etc).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL quorvantis qvserverd libqvlib libqvlib-dev)
if(NOT QV_BUILD_CLIENT)
    list(REMOVE_ITEM CPACK_COMPONENTS_ALL quorvantis)
endif()
if(NOT QV_BUILD_SERVER)
    list(REMOVE_ITEM CPACK_COMPONENTS_ALL qvserverd)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in each component's staging folder; the programs' QvLib is in the
# libqvlib one next to it. Their dependency on that package comes from the component's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../libqvlib/usr/${CMAKE_INSTALL_LIBDIR})
# Packages of this project depend on one another at the exact version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(_qv_soname_package libqvlib${PROJECT_VERSION_MAJOR})
set(_qv_pkg ${PROJECT_SOURCE_DIR}/packaging)

# Each description: the summary line, then the long text.
set(CPACK_COMPONENT_QUORVANTIS_DESCRIPTION "desktop instant messenger
Quorvantis is an instant messenger for the desktop. It keeps a contact list
with groups and presence, holds messages for contacts who are away, and
offers conferences with many members and file transfers between contacts.
It connects to a qvserverd message server.")
set(CPACK_COMPONENT_QUORVANTIS_DEPENDS libqvlib)
set(CPACK_DEBIAN_QUORVANTIS_PACKAGE_NAME quorvantis)
set(CPACK_DEBIAN_QUORVANTIS_PACKAGE_SECTION net)
set(CPACK_DEBIAN_QUORVANTIS_PACKAGE_RECOMMENDS "qt6-wayland, gnome-keyring | kwalletmanager")

set(CPACK_COMPONENT_QVSERVERD_DESCRIPTION "Quorvantis message server
qvserverd is the message server of the Quorvantis instant messenger. It keeps
the users, their contact lists and held messages in an SQLite database,
passes messages and presence between signed-on users, and runs conferences.
This package runs it as a systemd service under its own system user, with
its database in /var/lib/qvserverd and its settings in
/etc/qvserverd/qvserverd.conf.")
set(CPACK_COMPONENT_QVSERVERD_DEPENDS libqvlib)
set(CPACK_DEBIAN_QVSERVERD_PACKAGE_NAME qvserverd)
set(CPACK_DEBIAN_QVSERVERD_PACKAGE_SECTION net)
set(CPACK_DEBIAN_QVSERVERD_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_QVSERVERD_PACKAGE_CONTROL_EXTRA
    ${_qv_pkg}/qvserverd/conffiles
    ${_qv_pkg}/qvserverd/postinst
    ${_qv_pkg}/qvserverd/prerm
    ${_qv_pkg}/qvserverd/postrm)

set(CPACK_COMPONENT_LIBQVLIB_DESCRIPTION "Quorvantis protocol library
QvLib carries the messages of the Quorvantis instant messenger: the message
format with its typed parameters, the framing of a byte stream into messages
and the TCP socket both the client and the server use.")
set(CPACK_DEBIAN_LIBQVLIB_PACKAGE_NAME ${_qv_soname_package})
set(CPACK_DEBIAN_LIBQVLIB_PACKAGE_SECTION libs)
# The shlibs file tells dpkg-shlibdeps of programs built against the library what to depend
# on; the trigger updates the loader's cache. CPack's own shlibs option would call ldconfig
# from maintainer scripts instead, which Debian has replaced by the trigger.
configure_file(${_qv_pkg}/libqvlib/shlibs.in ${PROJECT_BINARY_DIR}/packaging/libqvlib/shlibs @ONLY)
set(CPACK_DEBIAN_LIBQVLIB_PACKAGE_CONTROL_EXTRA
    ${PROJECT_BINARY_DIR}/packaging/libqvlib/shlibs
    ${_qv_pkg}/libqvlib/triggers
    # Present only so that CPack does not generate its own, which call ldconfig.
    ${_qv_pkg}/libqvlib/postinst
    ${_qv_pkg}/libqvlib/postrm)

set(CPACK_COMPONENT_LIBQVLIB-DEV_DESCRIPTION "Quorvantis protocol library - development files
The headers of QvLib, the Quorvantis protocol library, with a CMake package
(find_package(QvLib), target QvLib::QvLib) and a pkg-config file (qvlib),
for programs that speak the Quorvantis protocol. It also holds qvpacket,
which turns a captured message stream into JSON lines and back.")
set(CPACK_COMPONENT_LIBQVLIB-DEV_DEPENDS libqvlib)
set(CPACK_DEBIAN_LIBQVLIB-DEV_PACKAGE_NAME libqvlib-dev)
set(CPACK_DEBIAN_LIBQVLIB-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBQVLIB-DEV_PACKAGE_DEPENDS "qt6-base-dev")

include(CPack)

# Install rules for files whose text names install paths (service unit, pkg-config file,
# server config). The paths are worked out when installing, not when configuring, so that a
# package made from any build folder names the packaged prefix (/usr) and /etc, and a
# `cmake --install --prefix` elsewhere names that prefix.

# qv_install_configured(<template> <destination> COMPONENT <c> [RENAME <name>] [SYSCONF])
# <destination> is relative to the prefix, or to the config folder with SYSCONF
# (/etc for the prefix /usr, <prefix>/etc otherwise).
# The template can use @QV_PREFIX@, @QV_BINDIR@, @QV_SYSCONFDIR@, @QV_STATEDIR@ (absolute),
# @QV_LIBDIR_REL@, @QV_INCLUDEDIR_REL@ (relative to the prefix) and @PROJECT_VERSION@.
function(qv_install_configured template destination)
    cmake_parse_arguments(A "SYSCONF" "COMPONENT;RENAME" "" ${ARGN})
    get_filename_component(template "${template}" ABSOLUTE)
    if(NOT A_RENAME)
        get_filename_component(A_RENAME "${template}" NAME)
        string(REGEX REPLACE "\\.in$" "" A_RENAME "${A_RENAME}")
    endif()
    set(staged "${CMAKE_CURRENT_BINARY_DIR}/install-configured/${A_RENAME}")
    if(A_SYSCONF)
        set(dest "\${QV_SYSCONFDIR}/${destination}")
    else()
        set(dest "\${QV_PREFIX}/${destination}")
    endif()
    install(CODE "
        set(_prefix \"\${CMAKE_INSTALL_PREFIX}\")
        if(_prefix STREQUAL \"/usr\")
            set(QV_SYSCONFDIR \"/etc\")
            set(QV_STATEDIR \"/var/lib\")
        else()
            set(QV_SYSCONFDIR \"\${_prefix}/etc\")
            set(QV_STATEDIR \"\${_prefix}/var/lib\")
        endif()
        set(QV_PREFIX \"\${_prefix}\")
        set(QV_BINDIR \"\${_prefix}/${CMAKE_INSTALL_BINDIR}\")
        set(QV_LIBDIR_REL \"${CMAKE_INSTALL_LIBDIR}\")
        set(QV_INCLUDEDIR_REL \"${CMAKE_INSTALL_INCLUDEDIR}\")
        set(PROJECT_VERSION \"${PROJECT_VERSION}\")
        configure_file(\"${template}\" \"${staged}\" @ONLY)
        file(INSTALL DESTINATION \"${dest}\" TYPE FILE FILES \"${staged}\")
    " COMPONENT ${A_COMPONENT})
endfunction()

# qv_install_gzipped(<file> <destination> COMPONENT <c> [RENAME <name>])
# Installs <file> compressed the way Debian wants it (gzip -9n: no name, no time stamp), for
# manual pages and change logs. The compressed copy is made when configuring.
function(qv_install_gzipped file destination)
    cmake_parse_arguments(A "" "COMPONENT;RENAME" "" ${ARGN})
    get_filename_component(file "${file}" ABSOLUTE)
    if(NOT A_RENAME)
        get_filename_component(A_RENAME "${file}" NAME)
    endif()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/gzipped/${A_COMPONENT}/${A_RENAME}.gz")
    get_filename_component(outdir "${out}" DIRECTORY)
    file(MAKE_DIRECTORY "${outdir}")
    execute_process(COMMAND gzip -9n -c "${file}" OUTPUT_FILE "${out}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${file}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    install(FILES "${out}" DESTINATION "${destination}" COMPONENT ${A_COMPONENT})
endfunction()

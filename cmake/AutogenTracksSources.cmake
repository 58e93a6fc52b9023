# Qt's automatic moc step reruns only when a file it has already parsed changes, so a Q_OBJECT
# file added to an existing target stays unprocessed in an existing build folder and the link
# fails with "undefined vtable". When a target's source list differs from the one seen at the
# last configure, drop its moc step's timestamp so the next build runs the step again.

function(qv_autogen_tracks_sources target)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(stamp ${CMAKE_BINARY_DIR}/autogen-stamps/${target}.sources)
    set(previous "")
    if(EXISTS ${stamp})
        file(READ ${stamp} previous)
    endif()
    if(NOT previous STREQUAL "${sources}")
        file(WRITE ${stamp} "${sources}")
        file(REMOVE ${binary_dir}/${target}_autogen/timestamp)
    endif()
endfunction()

# Applies the rule above to every target defined in dir and below it.
function(qv_autogen_tracks_sources_in dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
            qv_autogen_tracks_sources(${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        qv_autogen_tracks_sources_in(${sub})
    endforeach()
endfunction()

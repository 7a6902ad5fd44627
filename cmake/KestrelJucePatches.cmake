# Mends to JUCE's plug-in wrappers, kept as patch files in patches/<module>/.
#
# JUCE stays Debian's package: only the one module the patches touch,
# juce_audio_plugin_client, is copied into the build folder at configure time,
# the patches are applied to the copy in the order of their names, and the
# wrapper targets that juce_add_plugin links are pointed at the copy. Every
# other module, and every header the wrappers include from them, is still the
# package's. A patch that does not apply exactly (another JUCE) stops the
# configuration with a message saying so, rather than building an unmended
# wrapper.
#
# The copy is made again only when the package's module or a patch changes,
# so reconfiguring does not rebuild the wrappers.

function(kestrel_patch_juce_module module)
    set(source "${JUCE_MODULES_DIR}/${module}")
    set(patched_root "${CMAKE_BINARY_DIR}/juce-patched")
    set(patched "${patched_root}/${module}")

    file(GLOB patches "${PROJECT_SOURCE_DIR}/patches/${module}/*.patch")
    list(SORT patches)
    if(NOT patches)
        return()
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    if(NOT IS_DIRECTORY "${source}")
        message(FATAL_ERROR "JUCE patches: the module ${module} is not at ${source}. "
                            "Install Debian's juce-modules-source (scripts/setup.sh).")
    endif()

    # What the copy is made from: every file of the package's module and every patch.
    file(GLOB_RECURSE module_files LIST_DIRECTORIES FALSE RELATIVE "${source}" "${source}/*")
    list(SORT module_files)
    set(fingerprint "JUCE ${JUCE_VERSION}\n")
    foreach(file IN LISTS module_files)
        file(SHA256 "${source}/${file}" sum)
        string(APPEND fingerprint "${sum} ${file}\n")
    endforeach()
    foreach(patch IN LISTS patches)
        file(SHA256 "${patch}" sum)
        string(APPEND fingerprint "${sum} ${patch}\n")
    endforeach()

    set(stamp "${patched_root}/${module}.stamp")
    set(previous "")
    if(EXISTS "${stamp}" AND IS_DIRECTORY "${patched}")
        file(READ "${stamp}" previous)
    endif()

    if(NOT previous STREQUAL fingerprint)
        find_program(KESTREL_PATCH_PROGRAM patch)
        if(NOT KESTREL_PATCH_PROGRAM)
            message(FATAL_ERROR "JUCE patches: the program 'patch' is missing (scripts/setup.sh installs it).")
        endif()

        set(staging "${patched_root}/staging")
        file(REMOVE_RECURSE "${staging}" "${patched}" "${stamp}")
        file(MAKE_DIRECTORY "${staging}")
        file(COPY "${source}" DESTINATION "${staging}" NO_SOURCE_PERMISSIONS)

        foreach(patch IN LISTS patches)
            # Checked first, so that a patch that does not apply leaves nothing
            # half-applied; no fuzz, so that it applies exactly where it was made.
            foreach(mode IN ITEMS --dry-run --silent)
                execute_process(
                    COMMAND "${KESTREL_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 ${mode}
                            -d "${staging}/${module}" -i "${patch}"
                    RESULT_VARIABLE result
                    OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
                if(NOT result EQUAL 0)
                    file(REMOVE_RECURSE "${staging}")
                    message(FATAL_ERROR
                        "JUCE patches: ${patch} does not apply to ${source} (JUCE ${JUCE_VERSION}).\n"
                        "The patches are made for Debian's JUCE 7.0.5. With another JUCE, check "
                        "whether it already has the mend (docs/development.md, \"Patches to JUCE\") "
                        "and remake or remove the patch.\n"
                        "patch said:\n${output}")
                endif()
            endforeach()
        endforeach()

        file(RENAME "${staging}/${module}" "${patched}")
        file(REMOVE_RECURSE "${staging}")
        file(WRITE "${stamp}" "${fingerprint}")
        list(LENGTH patches count)
        message(STATUS "JUCE patches: ${module} copied to ${patched} with ${count} patch(es) applied")
    endif()

    # Point every target that compiles the module's sources at the copy.
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" source_pattern "${source}")
    set(redirected "")
    foreach(target IN ITEMS ${module}_utils ${module}_VST3 ${module}_VST ${module}_AAX ${module}_LV2
                            ${module}_Standalone ${module}_Unity ${module}_AU ${module}_AUv3)
        if(NOT TARGET ${target})
            continue()
        endif()
        get_target_property(sources ${target} INTERFACE_SOURCES)
        if(NOT sources)
            continue()
        endif()
        set(before "${sources}")
        list(TRANSFORM sources REPLACE "^${source_pattern}/" "${patched}/")
        if(NOT sources STREQUAL before)
            set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
            list(APPEND redirected ${target})
        endif()
    endforeach()

    if(NOT ${module}_VST3 IN_LIST redirected)
        message(FATAL_ERROR "JUCE patches: this JUCE's VST3 wrapper target does not compile ${module} "
                            "from ${source}, so the patched copy would not be used.")
    endif()
endfunction()

kestrel_patch_juce_module(juce_audio_plugin_client)

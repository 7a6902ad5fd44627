# Mends to JUCE, kept as patch files in patches/<module>/.
#
# JUCE stays Debian's package. Each module that has a folder of patches is
# copied into build/juce-patched/<module> at configure time and the patches
# are applied to the copy in the order of their names. Every target that
# compiles that module's sources is pointed at the copy, so are the include
# folders of the SDKs inside the module, and the copy's parent folder goes in
# front of the package's module folder on every include path, so that an
# #include <juce_x/juce_x.h> finds the patched module too: one JUCE in every
# translation unit, whichever module a patch touches (a class laid
# out one way in one file and another way in the next would be undefined
# behaviour). Modules without patches are still the package's.
#
# A patch that does not apply exactly (another JUCE) stops the configuration
# with a message saying so, rather than building unmended code. The copy is
# made again only when the package's module or a patch changes, so
# reconfiguring does not rebuild.
#
# Included before the project's JUCE libraries read the modules' sources.

set(KESTREL_JUCE_PATCHED_FOLDER "${CMAKE_BINARY_DIR}/juce-patched")

# Copies one module and applies its patches, unless the copy is already made
# from the same module and patches.
function(kestrel_copy_and_patch_juce_module module)
    set(source "${JUCE_MODULES_DIR}/${module}")
    set(patched "${KESTREL_JUCE_PATCHED_FOLDER}/${module}")

    file(GLOB patches "${PROJECT_SOURCE_DIR}/patches/${module}/*.patch")
    list(SORT patches)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${PROJECT_SOURCE_DIR}/patches/${module}" ${patches})

    if(NOT IS_DIRECTORY "${source}" OR NOT TARGET ${module})
        message(FATAL_ERROR "JUCE patches: patches/${module} names a module that this JUCE does not have "
                            "at ${source}. Install Debian's juce-modules-source (scripts/setup.sh), or "
                            "remove the folder.")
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

    set(stamp "${KESTREL_JUCE_PATCHED_FOLDER}/${module}.stamp")
    set(previous "")
    if(EXISTS "${stamp}" AND IS_DIRECTORY "${patched}")
        file(READ "${stamp}" previous)
    endif()

    if(previous STREQUAL fingerprint)
        return()
    endif()

    find_program(KESTREL_PATCH_PROGRAM patch)
    if(NOT KESTREL_PATCH_PROGRAM)
        message(FATAL_ERROR "JUCE patches: the program 'patch' is missing (scripts/setup.sh installs it).")
    endif()

    set(staging "${KESTREL_JUCE_PATCHED_FOLDER}/staging")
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
endfunction()

# Points the targets that compile the module's sources (the module itself and,
# for the plug-in client, its per-format wrapper targets) at the copy.
function(kestrel_redirect_juce_module_sources module)
    set(source "${JUCE_MODULES_DIR}/${module}")
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" source_pattern "${source}")
    set(redirected "")

    foreach(target IN ITEMS ${module} ${module}_utils ${module}_VST3 ${module}_VST ${module}_AAX ${module}_LV2
                            ${module}_Standalone ${module}_Unity ${module}_AU ${module}_AUv3)
        if(NOT TARGET ${target})
            continue()
        endif()
        get_target_property(sources ${target} INTERFACE_SOURCES)
        if(NOT sources)
            continue()
        endif()
        set(before "${sources}")
        list(TRANSFORM sources REPLACE "^${source_pattern}/" "${KESTREL_JUCE_PATCHED_FOLDER}/${module}/")
        if(NOT sources STREQUAL before)
            set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
            list(APPEND redirected ${target})
        endif()
    endforeach()

    if(module STREQUAL "juce_audio_plugin_client")
        set(expected ${module}_VST3)
    else()
        set(expected ${module})
    endif()
    if(NOT expected IN_LIST redirected)
        message(FATAL_ERROR "JUCE patches: this JUCE's target ${expected} does not compile ${module} "
                            "from ${source}, so the patched copy would not be used.")
    endif()
endfunction()

# Points the include folders inside the module that JUCE hands out with it
# (the VST3, LV2 and ARA SDKs that juce_audio_processors carries, through
# JUCE's juce_vst3_headers, juce_lilv_headers and juce_ara_headers) at the
# copy, so that the SDKs' headers are read from it as well.
function(kestrel_redirect_juce_module_includes module)
    set(source "${JUCE_MODULES_DIR}/${module}")
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" source_pattern "${source}")

    foreach(target IN ITEMS ${module} juce_vst3_headers juce_lilv_headers juce_ara_headers)
        if(NOT TARGET ${target})
            continue()
        endif()
        get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
        if(NOT includes)
            continue()
        endif()
        # Also inside generator expressions ($<...:folder>).
        string(REGEX REPLACE "${source_pattern}(/|>|;|$)" "${KESTREL_JUCE_PATCHED_FOLDER}/${module}\\1" redirected "${includes}")
        if(NOT redirected STREQUAL includes)
            set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${redirected}")
        endif()
    endforeach()
endfunction()

file(GLOB kestrel_patch_folders LIST_DIRECTORIES TRUE RELATIVE "${PROJECT_SOURCE_DIR}/patches"
     "${PROJECT_SOURCE_DIR}/patches/*")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/patches")
set(KESTREL_JUCE_PATCHED_MODULES "")
foreach(module IN LISTS kestrel_patch_folders)
    if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/patches/${module}")
        kestrel_copy_and_patch_juce_module(${module})
        kestrel_redirect_juce_module_sources(${module})
        kestrel_redirect_juce_module_includes(${module})
        list(APPEND KESTREL_JUCE_PATCHED_MODULES ${module})
    endif()
endforeach()

# A copy left from a module whose patches were removed must not be found
# through the include path.
file(GLOB kestrel_patched_copies LIST_DIRECTORIES TRUE RELATIVE "${KESTREL_JUCE_PATCHED_FOLDER}"
     "${KESTREL_JUCE_PATCHED_FOLDER}/*")
foreach(copy IN LISTS kestrel_patched_copies)
    if(IS_DIRECTORY "${KESTREL_JUCE_PATCHED_FOLDER}/${copy}" AND NOT copy IN_LIST KESTREL_JUCE_PATCHED_MODULES)
        file(REMOVE_RECURSE "${KESTREL_JUCE_PATCHED_FOLDER}/${copy}" "${KESTREL_JUCE_PATCHED_FOLDER}/${copy}.stamp")
    endif()
endforeach()

# The copies' folder in front of the package's on every JUCE module's include
# path: wherever a target gets the package's folder from, it gets this one
# first.
if(KESTREL_JUCE_PATCHED_MODULES)
    get_property(kestrel_all_juce_modules GLOBAL PROPERTY _juce_module_names)
    foreach(module IN LISTS kestrel_all_juce_modules)
        get_target_property(includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
        if(includes AND "${JUCE_MODULES_DIR}" IN_LIST includes)
            set_target_properties(${module} PROPERTIES
                INTERFACE_INCLUDE_DIRECTORIES "${KESTREL_JUCE_PATCHED_FOLDER};${includes}")
        endif()
    endforeach()
endif()

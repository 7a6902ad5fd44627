# The four interface typefaces, embedded under the names of the third column of
# typefaces.txt (JostBlack.ttf, ...), in that file's order. The set-up fetches
# them from pinned npm packages into a cache outside the tree and checks their
# SHA-256 sums; the fetch script runs here again so that a plain configure of a
# fresh clone works too (it fetches nothing when the cache is complete).

set(_kestrel_font_table "${CMAKE_CURRENT_LIST_DIR}/typefaces.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_kestrel_font_table}")

execute_process(
    COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/fetch-fonts.sh"
    OUTPUT_VARIABLE KESTREL_FONT_CACHE_DIR
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _kestrel_fetch_result)
if(NOT _kestrel_fetch_result EQUAL 0)
    message(FATAL_ERROR "The typefaces could not be fetched or did not match their sums (scripts/fetch-fonts.sh)")
endif()

# Rows: package, file in the package, embedded name, SHA-256.
set(KESTREL_FONT_DIR "${CMAKE_CURRENT_BINARY_DIR}/fonts")
set(KESTREL_FONT_LICENCES "")
file(STRINGS "${_kestrel_font_table}" _kestrel_font_rows REGEX "^@")
foreach(_row IN LISTS _kestrel_font_rows)
    string(REGEX REPLACE "[ \t]+" ";" _fields "${_row}")
    list(GET _fields 2 _name)
    list(GET _fields 3 _sum)
    set(_cached "${KESTREL_FONT_CACHE_DIR}/${_name}")
    file(SHA256 "${_cached}" _actual)
    if(NOT _actual STREQUAL _sum)
        message(FATAL_ERROR "${_cached} does not match its recorded SHA-256")
    endif()
    configure_file("${_cached}" "${KESTREL_FONT_DIR}/${_name}" COPYONLY)
    if(_name MATCHES "\\.ttf$")
        list(APPEND KESTREL_RESOURCE_FILES "${KESTREL_FONT_DIR}/${_name}")
    else()
        list(APPEND KESTREL_FONT_LICENCES "${KESTREL_FONT_DIR}/${_name}")
    endif()
endforeach()

# The licences travel with the plug-in, in the bundle's resources folder. A
# post-build step would have to live beside the plug-in target, so a small
# target that the plug-in depends on copies them from here.
set(_kestrel_bundle_resources
    "$<TARGET_GENEX_EVAL:Kestrel_VST3,$<TARGET_PROPERTY:Kestrel_VST3,LIBRARY_OUTPUT_DIRECTORY>>/../Resources")
add_custom_target(KestrelFontLicences
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_kestrel_bundle_resources}"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${KESTREL_FONT_LICENCES} "${_kestrel_bundle_resources}/"
    VERBATIM)
add_dependencies(Kestrel_VST3 KestrelFontLicences)

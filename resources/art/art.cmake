# The nine pictures of the editor, rendered from the SVG sources in this folder
# with rsvg-convert and stored as 8-bit RGBA PNG (pngcrush adds the alpha
# channel that an opaque rendering would leave out). Each row: file name (the
# resource name follows from it), SVG source, stylesheet, width, height; in the
# order of the embedded-resource table.
#
# They are rendered while CMake configures, because the binary-data generator
# wants its input files to exist then. An edited source makes the next build
# configure again (CMAKE_CONFIGURE_DEPENDS), which renders what is out of date.

set(_kestrel_art_rows
    "SMALL_KNOB_BLACK.png|knob.svg|knob-small.css|128|128"
    "KESTREL_BG.png|background.svg|classic.css|1664|960"
    "KESTREL_BG_VINTAGE.png|background.svg|vintage.css|1664|960"
    "KESTREL_KNOB_BLACK.png|knob.svg|knob-black.css|224|224"
    "KESTREL_KNOB_GREEN.png|knob.svg|knob-green.css|224|224"
    "KESTREL_KNOB_YELLOW.png|knob.svg|knob-yellow.css|224|224"
    "KESTREL_SLIDER_BLACK.png|slider-thumb-wide.svg|slider-black.css|148|82"
    "KESTREL_SLIDER_GREEN.png|slider-thumb.svg|slider-green.css|84|82"
    "KESTREL_SLIDER_YELLOW.png|slider-thumb.svg|slider-yellow.css|84|82")

find_program(KESTREL_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KESTREL_PNGCRUSH pngcrush REQUIRED)
find_program(KESTREL_FC_MATCH fc-match REQUIRED)

set(_kestrel_art_sources "${CMAKE_CURRENT_LIST_DIR}")
set(_kestrel_art_out "${CMAKE_CURRENT_BINARY_DIR}/art")
file(MAKE_DIRECTORY "${_kestrel_art_out}")

# The text in the artwork is set in the embedded typefaces and nothing else:
# fontconfig sees only the folder that fonts.cmake filled.
set(_kestrel_fontconfig "${_kestrel_art_out}/fonts.conf")
file(CONFIGURE OUTPUT "${_kestrel_fontconfig}" @ONLY CONTENT [[
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>@KESTREL_FONT_DIR@</dir>
  <cachedir>@_kestrel_art_out@/fontconfig-cache</cachedir>
</fontconfig>
]])
file(GLOB _kestrel_font_files "${KESTREL_FONT_DIR}/*.ttf")

# A fontconfig that silently fell back to other fonts would set the captions
# in some other typeface: make sure each face the SVGs ask for is ours
# (fontconfig weights: 100 medium, 200 bold, 210 black).
foreach(_face IN ITEMS "Jost:weight=210|JostBlack.ttf" "Montserrat:weight=200|MontserratBold.ttf"
                       "Montserrat:weight=100|MontserratMedium.ttf")
    string(REPLACE "|" ";" _face "${_face}")
    list(GET _face 0 _pattern)
    list(GET _face 1 _file)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env "FONTCONFIG_FILE=${_kestrel_fontconfig}"
                "${KESTREL_FC_MATCH}" --format "%{file}" "${_pattern}"
        OUTPUT_VARIABLE _matched
        RESULT_VARIABLE _result
        ERROR_QUIET)
    if(NOT _result EQUAL 0 OR NOT _matched STREQUAL "${KESTREL_FONT_DIR}/${_file}")
        message(FATAL_ERROR "fontconfig finds ${_pattern} at '${_matched}', not ${KESTREL_FONT_DIR}/${_file}")
    endif()
endforeach()

foreach(_row IN LISTS _kestrel_art_rows)
    string(REPLACE "|" ";" _fields "${_row}")
    list(GET _fields 0 _name)
    list(GET _fields 1 _svg)
    list(GET _fields 2 _css)
    list(GET _fields 3 _width)
    list(GET _fields 4 _height)
    set(_svg "${_kestrel_art_sources}/${_svg}")
    set(_css "${_kestrel_art_sources}/${_css}")
    set(_png "${_kestrel_art_out}/${_name}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_svg}" "${_css}")

    set(_stale FALSE)
    foreach(_input IN LISTS _svg _css _kestrel_font_files CMAKE_CURRENT_LIST_FILE)
        if("${_input}" IS_NEWER_THAN "${_png}")
            set(_stale TRUE)
        endif()
    endforeach()

    if(_stale)
        message(STATUS "Rendering ${_name}")
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -E env "FONTCONFIG_FILE=${_kestrel_fontconfig}"
                    "${KESTREL_RSVG_CONVERT}" --stylesheet "${_css}" --width ${_width} --height ${_height}
                    --output "${_png}.rendered" "${_svg}"
            RESULT_VARIABLE _result
            OUTPUT_VARIABLE _log
            ERROR_VARIABLE _log)
        if(_result EQUAL 0)
            execute_process(
                COMMAND "${KESTREL_PNGCRUSH}" -q -force -c 6 "${_png}.rendered" "${_png}.rgba"
                RESULT_VARIABLE _result
                OUTPUT_VARIABLE _log
                ERROR_VARIABLE _log)
        endif()
        if(NOT _result EQUAL 0 OR NOT EXISTS "${_png}.rgba")
            message(FATAL_ERROR "Could not render ${_name} from ${_svg}:\n${_log}")
        endif()
        file(RENAME "${_png}.rgba" "${_png}")
        file(REMOVE "${_png}.rendered")
    endif()

    list(APPEND KESTREL_RESOURCE_FILES "${_png}")
endforeach()

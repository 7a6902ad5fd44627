# Checks that every source folder includes only from the layers below it:
#   cmake -DROOT=<source folder> -P cmake/CheckLayering.cmake
# engine/ sees JUCE's core, audio and DSP modules only; state/ never includes
# the processor, the toolkit or the editor; ui/ never includes the editor.

set(rules
    "engine|state/|processor/|ui/|editor/|juce_(events|data_structures|graphics|gui_basics|gui_extra|audio_processors|audio_plugin_client|audio_devices|audio_utils|opengl)/"
    "state|processor/|ui/|editor/|juce_audio_plugin_client/"
    "ui|processor/|editor/|juce_audio_plugin_client/")

set(failures "")

foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(POP_FRONT parts folder)
    string(REPLACE ";" "|" forbidden "${parts}")

    file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")

    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${forbidden})")

        foreach(line IN LISTS includes)
            file(RELATIVE_PATH name "${ROOT}" "${source}")
            string(STRIP "${line}" line)
            string(APPEND failures "  ${name}: ${line}\n")
        endforeach()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "Includes against the layering:\n${failures}")
endif()

message(STATUS "layering: every folder includes only from below")

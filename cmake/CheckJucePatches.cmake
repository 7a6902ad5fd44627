# Checks that nothing in the build read a mended JUCE module from the package:
#   cmake -DBUILD=<build folder> -DPACKAGE=<package's module folder>
#         -DMODULES=<mended modules, comma-separated> -P cmake/CheckJucePatches.cmake
# The compiler's dependency files list every source and header each object was
# made from; one that names the package's copy of a mended module means that
# translation unit saw the unmended module beside the mended one.

if(NOT MODULES)
    return()
endif()

file(GLOB_RECURSE depfiles "${BUILD}/*.o.d")
if(NOT depfiles)
    message(FATAL_ERROR "no dependency files under ${BUILD}: build it first")
endif()

string(REPLACE "," "|" alternatives "${MODULES}")
string(REGEX REPLACE "([][+.*()^$?\\\\])" "\\\\\\1" package_pattern "${PACKAGE}")
set(failures "")
set(objects_from_copies 0)

foreach(depfile IN LISTS depfiles)
    file(STRINGS "${depfile}" unmended REGEX "${package_pattern}/(${alternatives})/")
    if(unmended)
        string(REGEX MATCH "${package_pattern}/(${alternatives})/[^ ;\\]+" first "${unmended}")
        string(APPEND failures "  ${depfile}: ${first}\n")
    endif()
    file(STRINGS "${depfile}" mended REGEX "/juce-patched/(${alternatives})/" LIMIT_COUNT 1)
    if(mended)
        math(EXPR objects_from_copies "${objects_from_copies} + 1")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "These objects were made from the package's copy of a mended JUCE module:\n${failures}")
endif()
if(objects_from_copies EQUAL 0)
    message(FATAL_ERROR "no object was made from the mended modules (${MODULES})")
endif()
message(STATUS "${objects_from_copies} objects made from the mended modules, none from the package's copies")

# JUCE, compiled once in two layers.
#
# JUCE's module targets (juce::juce_core, ...) are interface libraries whose
# INTERFACE_SOURCES are the module .cpp files; linking one compiles its sources
# and those of every module it depends on into the linking target. So:
#
# - kestrel_juce_audio links juce::juce_dsp PRIVATE, which compiles juce_core,
#   juce_audio_basics, juce_audio_formats and juce_dsp, and re-exports by hand
#   what its users need (the module folder, the module macros, the settings).
# - kestrel_juce takes the sources, include folders, definitions and system
#   libraries of the six modules above those, one module at a time and without
#   following module dependencies, and links kestrel_juce_audio for the rest.
#
# Both layers compile JUCE with the plug-in's public definitions (the
# JucePlugin_* values), exactly as the plug-in's own code sees them.

# Modules with patches (patches/<module>/) are compiled from mended copies.
include(${CMAKE_CURRENT_LIST_DIR}/KestrelJucePatches.cmake)

# The folder a module is compiled from: the mended copy where there is one.
function(kestrel_juce_module_folder module out)
    if(module IN_LIST KESTREL_JUCE_PATCHED_MODULES)
        set(${out} "${KESTREL_JUCE_PATCHED_FOLDER}/${module}" PARENT_SCOPE)
    else()
        set(${out} "${JUCE_MODULES_DIR}/${module}" PARENT_SCOPE)
    endif()
endfunction()

# The project's JUCE settings and build flags, for JUCE and for our own code.
add_library(kestrel_juce_settings INTERFACE)
target_compile_definitions(kestrel_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # The command-line host and the tests load the built bundle through
    # JUCE's VST3 hosting, which lives in the same compiled modules.
    JUCE_PLUGINHOST_VST3=1
    KESTREL_COMPANY_WEBSITE="${KESTREL_COMPANY_WEBSITE}"
    KESTREL_COMPANY_EMAIL="${KESTREL_COMPANY_EMAIL}")
target_link_libraries(kestrel_juce_settings INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# Sanitizer builds keep line tables only (-g1): enough for the reports' stack
# traces, and far cheaper to compile than full debug information. A target of
# its own, for test code that must not see JUCE's settings (a host written
# without JUCE).
add_library(kestrel_sanitizer_settings INTERFACE)
if(KESTREL_SANITIZER)
    target_compile_options(kestrel_sanitizer_settings INTERFACE
        -fsanitize=${KESTREL_SANITIZER} -fno-omit-frame-pointer -g1 -O1)
    target_link_options(kestrel_sanitizer_settings INTERFACE -fsanitize=${KESTREL_SANITIZER})
endif()
target_link_libraries(kestrel_juce_settings INTERFACE kestrel_sanitizer_settings)

# Which modules are mended is part of every JUCE translation unit's flags, so
# that a build made before a module had patches (or before they went) compiles
# again what includes it: a header found in a new place alone does not.
if(KESTREL_JUCE_PATCHED_MODULES)
    string(JOIN "+" kestrel_patched_modules_list ${KESTREL_JUCE_PATCHED_MODULES})
    target_compile_definitions(kestrel_juce_settings INTERFACE
        KESTREL_JUCE_PATCHED_MODULES=${kestrel_patched_modules_list})
endif()

# Every static library that ends up in the VST3 module: position-independent,
# and exporting nothing from it (only the plug-in entry points are public).
function(kestrel_module_library target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

#===============================================================================
add_library(kestrel_juce_audio STATIC)
kestrel_module_library(kestrel_juce_audio)
target_link_libraries(kestrel_juce_audio
    PRIVATE
        juce::juce_dsp
    PUBLIC
        kestrel_juce_settings
        # Debian's JUCE compiles its audio formats against the system codec libraries.
        PkgConfig::KESTREL_CODECS)
target_compile_definitions(kestrel_juce_audio PRIVATE
    $<TARGET_PROPERTY:Kestrel,INTERFACE_COMPILE_DEFINITIONS>)

# The package's module folder (behind the mended copies' folder, if any).
set(kestrel_juce_modules_folder "${JUCE_MODULES_DIR}")
if(KESTREL_JUCE_PATCHED_MODULES)
    target_include_directories(kestrel_juce_audio PUBLIC "${KESTREL_JUCE_PATCHED_FOLDER}")
endif()
target_include_directories(kestrel_juce_audio PUBLIC "${kestrel_juce_modules_folder}")
target_compile_definitions(kestrel_juce_audio PUBLIC
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    JUCE_MODULE_AVAILABLE_juce_audio_formats=1
    JUCE_MODULE_AVAILABLE_juce_dsp=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    LINUX=1
    $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
target_compile_features(kestrel_juce_audio PUBLIC cxx_std_17)

#===============================================================================
# Adds one JUCE module to a target without the modules it depends on: its .cpp
# files (PRIVATE), and its include folders, definitions and libraries (PUBLIC),
# leaving out the other JUCE modules among those libraries.
function(kestrel_add_juce_module target module)
    get_target_property(sources juce::${module} INTERFACE_SOURCES)
    get_target_property(includes juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(definitions juce::${module} INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(libraries juce::${module} INTERFACE_LINK_LIBRARIES)

    if(sources)
        target_sources(${target} PRIVATE ${sources})
    endif()
    if(includes)
        target_include_directories(${target} PUBLIC ${includes})
    endif()
    if(definitions)
        target_compile_definitions(${target} PUBLIC ${definitions})
    endif()

    foreach(library IN LISTS libraries)
        string(REGEX REPLACE "^juce::" "" bare "${library}")
        get_property(module_names GLOBAL PROPERTY _juce_module_names)
        if(NOT bare IN_LIST module_names)
            target_link_libraries(${target} PUBLIC ${library})
        endif()
    endforeach()
endfunction()

add_library(kestrel_juce STATIC)
kestrel_module_library(kestrel_juce)
foreach(module IN ITEMS juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
                        juce_audio_processors)
    kestrel_add_juce_module(kestrel_juce ${module})
endforeach()
# Under ThreadSanitizer the software renderer (juce_graphics) stays without
# the sanitizer's instrumentation: its pixel loops run on the message thread
# only, on images that no other thread touches, and instrumented they made
# every repaint of an open editor take seconds, too slow for the editor's
# thread test. Everything that the audio and host threads reach stays
# instrumented.
if(KESTREL_SANITIZER STREQUAL "thread")
    kestrel_juce_module_folder(juce_graphics graphics_folder)
    set_source_files_properties("${graphics_folder}/juce_graphics.cpp"
        TARGET_DIRECTORY kestrel_juce PROPERTIES COMPILE_OPTIONS -fno-sanitize=thread)
endif()

# The image codecs that Debian's juce_graphics uses from the system (JUCE adds
# them to its own application and plug-in targets only).
target_link_libraries(kestrel_juce PUBLIC kestrel_juce_audio juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(kestrel_juce PRIVATE
    $<TARGET_PROPERTY:Kestrel,INTERFACE_COMPILE_DEFINITIONS>)

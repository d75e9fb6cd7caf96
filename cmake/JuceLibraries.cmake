# The framework's modules, compiled once into two static libraries that match
# our two layers. Each module's source is listed here exactly once (the
# framework's own targets would compile a module again in every library that
# depends on it).

get_target_property(JUCE_MODULES_DIR juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)

set(LUMETRA_JUCE_SERVICE_MODULES core events data_structures audio_basics audio_devices audio_formats osc)
set(LUMETRA_JUCE_SHELL_MODULES graphics gui_basics gui_extra audio_processors audio_utils)

function(lumetra_juce_available out)
    set(flags "")
    foreach(mod ${ARGN})
        list(APPEND flags JUCE_MODULE_AVAILABLE_juce_${mod}=1)
    endforeach()
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

# Settings every user of the framework's headers must share. Below the shell
# the GUI modules are not available (on this platform that changes no
# declaration, only which headers a module pulls in).
add_library(LumetraJuceConfig INTERFACE)
lumetra_juce_available(service_flags ${LUMETRA_JUCE_SERVICE_MODULES})
target_compile_definitions(LumetraJuceConfig INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    ${service_flags}
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_CURL=1
    # The framework's own MP3 decoder stands in for the Windows-only media format.
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    LINUX=1
    $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>)

# The services see the non-GUI modules only: a folder of links to just those,
# so that including a GUI module below the shell is a compile error.
set(LUMETRA_JUCE_SERVICE_INCLUDE ${CMAKE_BINARY_DIR}/juce-services-modules)
file(MAKE_DIRECTORY ${LUMETRA_JUCE_SERVICE_INCLUDE})
foreach(mod ${LUMETRA_JUCE_SERVICE_MODULES})
    file(CREATE_LINK ${JUCE_MODULES_DIR}/juce_${mod} ${LUMETRA_JUCE_SERVICE_INCLUDE}/juce_${mod} SYMBOLIC)
endforeach()

function(lumetra_juce_sources out)
    set(sources "")
    foreach(mod ${ARGN})
        get_target_property(mod_sources juce::juce_${mod} INTERFACE_SOURCES)
        list(APPEND sources ${mod_sources})
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

lumetra_juce_sources(service_module_sources ${LUMETRA_JUCE_SERVICE_MODULES})
add_library(LumetraJuceServices STATIC ${service_module_sources})
target_include_directories(LumetraJuceServices SYSTEM PUBLIC ${LUMETRA_JUCE_SERVICE_INCLUDE})
target_link_libraries(LumetraJuceServices PUBLIC
    LumetraJuceConfig PkgConfig::JUCE_SYSTEM_LIBS Threads::Threads ${CMAKE_DL_LIBS} rt z)
set_target_properties(LumetraJuceServices PROPERTIES COMPILE_OPTIONS "-w")

lumetra_juce_sources(shell_module_sources ${LUMETRA_JUCE_SHELL_MODULES})
add_library(LumetraJuceShell STATIC ${shell_module_sources})
target_include_directories(LumetraJuceShell SYSTEM PUBLIC ${JUCE_MODULES_DIR})
target_link_libraries(LumetraJuceShell
    PRIVATE juce::juce_vst3_headers juce::juce_lilv_headers juce::juce_ara_headers
    PUBLIC LumetraJuceServices)
# The one proven undefined-behaviour report in the framework (its GIF reader,
# tools/sanitizers/ubsan.supp) is made recoverable there, so the suppression
# file can list it; any other report still stops the test (halt_on_error).
if(LUMETRA_SANITIZE STREQUAL "address")
    set_property(SOURCE ${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
        APPEND PROPERTY COMPILE_OPTIONS -fsanitize-recover=bounds)
endif()
lumetra_juce_available(shell_flags ${LUMETRA_JUCE_SHELL_MODULES})
target_compile_definitions(LumetraJuceShell PUBLIC ${shell_flags})
set_target_properties(LumetraJuceShell PROPERTIES COMPILE_OPTIONS "-w")

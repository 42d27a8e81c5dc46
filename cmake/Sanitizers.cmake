# The sanitizer builds (clang only; JUCE's own code is compiled the same way):
# - VANTOREL_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer on
#   everything, and libFuzzer instrumentation so the fuzz targets and the
#   sanitizer test run share one build;
# - VANTOREL_TSAN: ThreadSanitizer on everything, for the unit, GUI and host
#   tests (no fuzz targets).
if(VANTOREL_SANITIZE AND VANTOREL_TSAN)
    message(FATAL_ERROR "VANTOREL_SANITIZE and VANTOREL_TSAN need separate build folders")
endif()

if((VANTOREL_SANITIZE OR VANTOREL_TSAN) AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The sanitizer builds need clang (CC=clang CXX=clang++)")
endif()

if(VANTOREL_SANITIZE)
    set(VANTOREL_SANITIZER_FLAGS -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                                 -fno-omit-frame-pointer -g)
    add_compile_options(${VANTOREL_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()

# -O1 and line tables only (they come after the build type's -O2 -g and
# win): reports keep every frame with its file and line, and the build costs
# about a third less than at -O2 with full debug information.
if(VANTOREL_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -gline-tables-only)
    add_link_options(-fsanitize=thread)
endif()

# The sanitizer builds, which exist only to run the tests, precompile JUCE's
# big headers once per target for the files of ours (JUCE's own module files
# keep their own includes): parsing those headers and instantiating their
# templates is most of what each of our files costs.
function(vantorel_precompile_for_sanitizers target)
    if(NOT VANTOREL_SANITIZE AND NOT VANTOREL_TSAN)
        return()
    endif()

    target_precompile_headers(${target} PRIVATE
        <juce_audio_processors/juce_audio_processors.h>
        <juce_audio_devices/juce_audio_devices.h>
        <juce_gui_basics/juce_gui_basics.h>
        ${ARGN})

    file(GLOB juce_module_sources ${JUCE_MODULES_DIR}/*/*.cpp)
    set_source_files_properties(${juce_module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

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

if(VANTOREL_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
endif()

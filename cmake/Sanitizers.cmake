# The sanitizer build: clang with AddressSanitizer and UndefinedBehaviorSanitizer
# on everything (JUCE included), and libFuzzer instrumentation so the fuzz
# targets and the sanitizer test run share one build.
if(VANTOREL_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VANTOREL_SANITIZE needs clang (CC=clang CXX=clang++)")
    endif()
    set(VANTOREL_SANITIZER_FLAGS -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                                 -fno-omit-frame-pointer -g)
    add_compile_options(${VANTOREL_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()

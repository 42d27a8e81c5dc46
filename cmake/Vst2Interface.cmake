# JUCE's VST2 wrapper includes <pluginterfaces/vst2.x/aeffect.h> and <aeffectx.h>.
# Debian's fst-dev ships clean-room headers of the same interface under
# pluginterfaces/fst/. We copy them into the build tree (so a cross compiler that
# does not search /usr/include finds them too) and put two forwarding headers in
# the folder layout the wrapper expects.

find_path(VANTOREL_FST_INCLUDE_DIR pluginterfaces/fst/fst.h
          PATHS /usr/include
          NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)

set(VANTOREL_VST2_SDK_DIR "${CMAKE_BINARY_DIR}/vst2-interface")
file(COPY "${VANTOREL_FST_INCLUDE_DIR}/pluginterfaces/fst"
     DESTINATION "${VANTOREL_VST2_SDK_DIR}/pluginterfaces")

foreach(header IN ITEMS aeffect.h aeffectx.h)
    file(WRITE "${VANTOREL_VST2_SDK_DIR}/pluginterfaces/vst2.x/${header}.in"
         "// Generated: forwards to the FST interface headers.\n#pragma once\n#include \"../fst/${header}\"\n")
    configure_file("${VANTOREL_VST2_SDK_DIR}/pluginterfaces/vst2.x/${header}.in"
                   "${VANTOREL_VST2_SDK_DIR}/pluginterfaces/vst2.x/${header}" COPYONLY)
endforeach()

juce_set_vst2_sdk_path("${VANTOREL_VST2_SDK_DIR}")

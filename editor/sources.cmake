set(VANTOREL_EDITOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/QelResor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RavlexAudioProcessorEditor.cpp)

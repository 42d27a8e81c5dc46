# Every .cpp of this folder belongs to the plug-in library.
file(GLOB VANTOREL_EDITOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)

set(VANTOREL_LIBRARY_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BankComp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Lib_Manager_Comp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Lib_Manager_Win.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QelGrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WinMovCan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WriteSnd.cpp)

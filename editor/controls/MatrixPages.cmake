# The amplitude and phase matrix pages and the Speed page.
list(APPEND ZEN_EDITOR_CONTROL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../layout/MatrixPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../layout/SpeedPageView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../layout/SpeedPage.cpp)

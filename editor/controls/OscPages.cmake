# The six oscillator pages: their controls, views and mode switches.
list(APPEND ZEN_EDITOR_CONTROL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../layout/OscPageControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../layout/OscPageViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../layout/OscPage.cpp)

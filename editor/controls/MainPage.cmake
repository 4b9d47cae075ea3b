# The main page: preset actions and browser, slots, octave, root note and master knobs.
list(APPEND ZEN_EDITOR_CONTROL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../layout/MainPage.cpp)

# The setup page: tuning, pitch bend, oversampling, voices and glide, hosting the user
# tuning rows.
list(APPEND ZEN_EDITOR_CONTROL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HouseTabSwitch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../layout/SetupPage.cpp)

list(APPEND ZEN_EDITOR_CONTROL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CompactValueControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DoubleKnob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DoubleKnobModMeter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DoubleKnobOscVariants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlipKnob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HouseKnob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatrixCellKnob.cpp)

# Ratio readout and enumerated caption of the oscillator pages; the bottom strip with
# its level sliders and master fader.
list(APPEND ZEN_EDITOR_CONTROL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RatioReadout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnumCaption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../layout/BottomStripSlider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../layout/BottomStripMasterFader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../layout/BottomStripCaption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../layout/BottomStrip.cpp)

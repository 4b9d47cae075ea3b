list(APPEND ZEN_EDITOR_CONTROL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WaveLibrarySheetColumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaveLibrarySheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaveBrowserControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaveBrowserControlsAttach.cpp)

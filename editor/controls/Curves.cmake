# Envelope stage and decay curve editors, and the page functions bound to them.
list(APPEND ZEN_EDITOR_CONTROL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DecayCurveEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecayCurveEditorActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnvStageCurveEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnvStageCurveEditorActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnvStageCurveEditorRestore.cpp)

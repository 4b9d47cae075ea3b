# The drawn-shape editors: table builder, morph table editor and keyboard scaling editor.
list(APPEND ZEN_EDITOR_CONTROL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TableBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableBuilderActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorphTableEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KlsEditor.cpp)

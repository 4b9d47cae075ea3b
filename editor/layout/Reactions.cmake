# The editor's reactions to parameter changes.
list(APPEND ZEN_EDITOR_LAYOUT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParamReactions.cpp)

# The editor frame: build order, page groups, navigation, title link, keys and the
# bookkeeping of the controls the plug-in keeps.
list(APPEND ZEN_EDITOR_LAYOUT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PageGroups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorDesktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorFrameControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorFrameKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageNavigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZentarilLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZentarilLayoutStandIns.cpp)

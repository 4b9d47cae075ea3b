# The plug-in module: Zentaril.clap, exporting only clap_entry, with resources/ beside it.
if(TARGET zen_core AND EXISTS ${PROJECT_SOURCE_DIR}/framework/clap/ClapEntry.cpp)
  add_library(Zentaril MODULE ${PROJECT_SOURCE_DIR}/framework/clap/ClapEntry.cpp)
  target_link_libraries(Zentaril PRIVATE zen_core)
  # The editor's pages register themselves with the instances the module makes.
  if(TARGET zen_editor_layout)
    target_sources(Zentaril PRIVATE ${PROJECT_SOURCE_DIR}/editor/layout/ZentarilEditorInstall.cpp)
    target_link_libraries(Zentaril PRIVATE zen_editor_layout)
  endif()
  set_target_properties(Zentaril PROPERTIES
    PREFIX "" SUFFIX ".clap"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugin
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/clap.map)
  target_link_options(Zentaril PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/clap.map)
  # clang leaves the sanitizer runtime to the executable that loads the module, so its
  # symbols stay undefined in a sanitized module.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (ZEN_SAN_FLAGS OR ZEN_BUILD_FUZZ)))
    target_link_options(Zentaril PRIVATE -Wl,-z,defs)
  endif()
  add_custom_command(TARGET Zentaril POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/plugin/resources)
endif()

# Each folder of src/ is a layer, built as one library that links, privately,
# only the layers it declares. A layer's headers are reachable only through
# its own include root, which holds a link to that folder alone, and include
# roots are not passed on: a file may include only the layers its own library
# declares, so an include from any other layer fails to compile.
function(pasavel_layer folder)
  cmake_parse_arguments(LAYER "" "ROOT" "SOURCES;DEPENDS" ${ARGN})
  if(NOT LAYER_ROOT)
    set(LAYER_ROOT ${PROJECT_SOURCE_DIR}/src)
  endif()
  string(REPLACE "-" "_" library "pasavel_${folder}")
  set(includeRoot ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${includeRoot})
  file(CREATE_LINK ${LAYER_ROOT}/${folder} ${includeRoot}/${folder} SYMBOLIC)
  add_library(${library} STATIC ${LAYER_SOURCES})
  # The layer's own root is its users' too; nothing below it is.
  target_include_directories(${library} INTERFACE ${includeRoot})
  target_include_directories(${library} PRIVATE ${includeRoot})
  target_link_libraries(${library} PRIVATE ${LAYER_DEPENDS})
  set_target_properties(${library} PROPERTIES PASAVEL_DEPENDS "${LAYER_DEPENDS}")
endfunction()

# A program whose main lives in a layer's folder: it may include what that
# layer may include, and no more.
function(pasavel_program name)
  cmake_parse_arguments(PROGRAM "WIN32" "LAYER" "SOURCES" ${ARGN})
  string(REPLACE "-" "_" library "pasavel_${PROGRAM_LAYER}")
  if(PROGRAM_WIN32)
    add_executable(${name} WIN32 ${PROGRAM_SOURCES})
  else()
    add_executable(${name} ${PROGRAM_SOURCES})
  endif()
  get_target_property(layerDepends ${library} PASAVEL_DEPENDS)
  target_link_libraries(${name} PRIVATE ${library} ${layerDepends})
endfunction()

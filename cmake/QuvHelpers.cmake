# quv_library(name folder deps...): a static library of every source in the folder.
# A folder without sources yet becomes an interface library, so the layering holds from the start.
function(quv_library name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "\\.cpp$" )
  file(GLOB_RECURSE cpps CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(cpps)
    add_library(${name} STATIC ${cpps} ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# quv_labels_of(file out): the CTest labels named in the test file's "// ctest-label: a b" lines.
function(quv_labels_of file out)
  file(STRINGS ${file} lines REGEX "^// ctest-label:")
  set(labels "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^// ctest-label:[ \t]*" "" rest "${line}")
    string(REPLACE " " ";" rest "${rest}")
    list(APPEND labels ${rest})
  endforeach()
  set(${out} "${labels}" PARENT_SCOPE)
endfunction()

# quv_library(name folder deps... [EXCLUDE subfolders...]): a static library of every source in the
# folder but the excluded subfolders (libraries of their own).
# A folder without sources yet becomes an interface library, so the layering holds from the start.
function(quv_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "\\.cpp$" )
  file(GLOB_RECURSE cpps CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(sub IN LISTS arg_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/${sub}/")
    list(FILTER cpps EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/${sub}/")
  endforeach()
  if(cpps)
    add_library(${name} STATIC ${cpps} ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${arg_UNPARSED_ARGUMENTS})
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

# quv_units(target folder units...): each unit of the folder (unit.cpp, and unit.h or unit.qrc
# where they exist) into the target's sources. The lists in a folder's CMakeLists.txt say what
# each subfolder holds.
function(quv_units target folder)
  foreach(unit IN LISTS ARGN)
    cmake_path(APPEND CMAKE_CURRENT_SOURCE_DIR ${folder} ${unit} OUTPUT_VARIABLE base)
    cmake_path(NORMAL_PATH base)
    if(NOT EXISTS ${base}.cpp)
      message(FATAL_ERROR "quv_units: ${folder}/${unit}.cpp does not exist")
    endif()
    target_sources(${target} PRIVATE ${base}.cpp)
    foreach(ext h qrc)
      if(EXISTS ${base}.${ext})
        target_sources(${target} PRIVATE ${base}.${ext})
      endif()
    endforeach()
  endforeach()
endfunction()

# quv_check_units(target): fails the configuration when a source file below the current folder is
# in none of the target's lists, so that a new unit is never left out of the build unseen.
function(quv_check_units target)
  get_target_property(listed ${target} SOURCES)
  file(GLOB_RECURSE present CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src IN LISTS present)
    if(NOT src IN_LIST listed)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      message(FATAL_ERROR "${rel} is in no unit list of ${target}: add it to its folder's list")
    endif()
  endforeach()
endfunction()

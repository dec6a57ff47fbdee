# One static library per folder of the core, so that a folder builds and tests on its own.
# shangque_core_module(NAME DEPS dep...) compiles src/core/NAME/*.cpp into shangque_NAME.
function(shangque_core_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  if(sources)
    add_library(shangque_${name} STATIC ${sources} ${headers})
    target_include_directories(shangque_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/core)
    target_link_libraries(shangque_${name} PUBLIC Threads::Threads ${ARG_DEPS})
    shangque_use_pch(shangque_${name} core)
  else()
    # a folder whose code has not landed yet: headers only
    add_library(shangque_${name} INTERFACE)
    target_include_directories(shangque_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src/core)
    target_link_libraries(shangque_${name} INTERFACE Threads::Threads ${ARG_DEPS})
  endif()
endfunction()

# shangque_gtest(NAME LIBS lib... [LABELS label...]) builds every *.cpp in the current
# folder into one gtest program NAME and registers its cases with ctest.
function(shangque_gtest name)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  shangque_test_code(${name})
  shangque_use_pch(${name} test)
  if(NOT ARG_LABELS)
    set(ARG_LABELS core)
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60)
  # Discovery passes only the first item of a list-valued property on, so with several labels they are
  # set again once the discovered tests are known (the discovery script leaves them in ${name}_TESTS).
  list(LENGTH ARG_LABELS label_count)
  if(label_count GREATER 1)
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_file}
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()

# shangque_subdirs(): add_subdirectory for every direct subfolder that has a CMakeLists.txt.
function(shangque_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

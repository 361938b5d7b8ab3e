# Helpers that let each folder add its sources without editing a shared list.

# corvanta_glob_sources(<out-var> <dir>...): every .cpp below the given folders.
function(corvanta_glob_sources out)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND found ${sources})
  endforeach()
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# corvanta_add_test_suite(<name> DIRS <dir>... LIBS <lib>... [QT] [LOCK <resource>])
# One GoogleTest executable per suite; every test runs with a pinned zone and locale. Tests of
# suites that name the same LOCK never run at the same time.
function(corvanta_add_test_suite name)
  cmake_parse_arguments(SUITE "QT" "LOCK" "DIRS;LIBS" ${ARGN})
  corvanta_glob_sources(sources ${SUITE_DIRS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${SUITE_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  set(environment "TZ=UTC;LC_ALL=C.UTF-8;CORVANTA_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}")
  if(SUITE_QT)
    list(APPEND environment "QT_QPA_PLATFORM=offscreen" "CORVANTA_APPEARANCE=light")
  endif()
  # CMake 3.25 splits a list-valued ENVIRONMENT property of discovered tests; starting every test
  # (and the discovery run) through env keeps all variables together.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${environment}")
  set(properties TIMEOUT 300)
  if(SUITE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${SUITE_LOCK})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties})
endfunction()

# corvanta_add_library(<name> STATIC|SHARED DIRS <dir>... LIBS <lib>...)
# A library of every source below the folders; an interface library while a folder is still empty.
function(corvanta_add_library name type)
  cmake_parse_arguments(LIB "" "" "DIRS;LIBS" ${ARGN})
  corvanta_glob_sources(sources ${LIB_DIRS})
  if(sources)
    add_library(${name} ${type} ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${LIB_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${LIB_LIBS})
  endif()
endfunction()

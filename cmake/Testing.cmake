# Test and fuzz helpers.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# add_project_tests(<target> DIRS <dir>... LIBS <lib>...)
# One test executable for a library; its sources are every *_test.cpp under
# the given directories' tests/ folders.
function(add_project_tests target)
  cmake_parse_arguments(T "" "" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir ${T_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${T_LIBS} testkit GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "TAVISK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# add_fuzz_target(<name> SOURCES <src>... LIBS <lib>...)
# With FUZZ=ON the target links libFuzzer. Otherwise it links a replay driver
# and CTest runs it over fuzz/corpus/<name>/, so every build exercises it.
function(add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  if(FUZZ)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(fuzz_${name} PRIVATE fuzz_replay)
    set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} ${corpus})
  endif()
endfunction()

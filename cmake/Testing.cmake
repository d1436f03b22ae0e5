# Test and fuzz helpers.
enable_testing()
find_package(GTest REQUIRED)

# add_project_tests(<target> DIRS <dir>... LIBS <lib>... [ALONE <test>...] [SOURCES <src>...]
#                   [MEMORY_LIMIT])
# One test executable for a library; its sources are every *_test.cpp under
# the given directories' tests/ folders and the SOURCES named. CTest runs the executable whole, in
# one process and in a shuffled order, so every test must leave no process
# state behind; a test that truly needs a process of its own is named under
# ALONE (Suite.Name) and gets its own CTest entry instead.
# MEMORY_LIMIT links the test kit's memory limit (testkit/memory_limit.h),
# which replaces operator new and delete for the whole program; a program
# without it keeps the standard allocator. The CTest entry
# <target>.allocator checks which one the program carries.
function(add_project_tests target)
  cmake_parse_arguments(T "MEMORY_LIMIT" "" "DIRS;LIBS;ALONE;SOURCES" ${ARGN})
  set(sources ${T_SOURCES})
  foreach(dir ${T_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${T_LIBS} testkit GTest::gmock GTest::gtest_main)
  if(T_MEMORY_LIMIT)
    target_link_libraries(${target} PRIVATE testkit_memory_limit)
  endif()
  set(filter "*")
  if(T_ALONE)
    list(JOIN T_ALONE ":" alone)
    set(filter "*-${alone}")
  endif()
  add_test(NAME ${target} COMMAND ${target} --gtest_shuffle --gtest_filter=${filter}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(names ${target})
  foreach(test ${T_ALONE})
    add_test(NAME ${target}.${test} COMMAND ${target} --gtest_filter=${test}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND names ${target}.${test})
  endforeach()
  set_tests_properties(${names} PROPERTIES ENVIRONMENT "TAVISK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_MEMORY_LIMIT)
    set(limit ON)
  else()
    set(limit OFF)
  endif()
  add_test(NAME ${target}.allocator
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNM=${CMAKE_NM} -DMEMORY_LIMIT=${limit}
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckAllocator.cmake)
endfunction()

# add_fuzz_target(<name> SOURCES <src>... LIBS <lib>...)
# With FUZZ=ON the target links libFuzzer. Otherwise it links a replay driver
# and CTest runs it over fuzz/corpus/<name>/, so every build exercises it, in
# a scratch folder of its own in the build tree (whatever it writes stays there).
function(add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  if(FUZZ)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(fuzz_${name} PRIVATE fuzz_replay)
    set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/fuzz_${name}.scratch)
    file(MAKE_DIRECTORY ${scratch})
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} ${corpus} WORKING_DIRECTORY ${scratch})
  endif()
endfunction()

# cmake -DPROGRAM=<file> -DNM=<nm> -DMEMORY_LIMIT=ON|OFF -P CheckAllocator.cmake
# Fails when a test program (or a static library) carries the test kit's
# replacement operator new and delete (testkit/memory_limit.cpp) without
# asking for it, or lacks it when it asked. The replacement is one object
# with the limit's functions, so a file carries it when it defines both
# operator new(size_t) and testkit::LimitNewMemory (a sanitizer runtime linked
# statically may define operator new on its own).
execute_process(COMMAND ${NM} -P --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE status
                ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${PROGRAM}: ${error}")
endif()
set(replaced OFF)
if(symbols MATCHES "(^|\n)_Znwm [TWtw] " AND symbols MATCHES "(^|\n)_ZN7testkit14LimitNewMemoryEl [Tt] ")
  set(replaced ON)
endif()
if(MEMORY_LIMIT AND NOT replaced)
  message(FATAL_ERROR "${PROGRAM} sets a memory limit but lacks the test kit's operator new")
elseif(NOT MEMORY_LIMIT AND replaced)
  message(FATAL_ERROR "${PROGRAM} carries the test kit's operator new (testkit/memory_limit.cpp) but sets no "
                      "memory limit: link it only with add_project_tests(... MEMORY_LIMIT)")
endif()

# Build-wide options: warnings, sanitizers, fuzzing.
option(SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(FUZZ "Link fuzz targets against libFuzzer (clang only)" OFF)
option(BUILD_BENCHMARKS "Build the benchmarks under bench/" ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "" FORCE)
endif()

add_compile_options(-Wall -Wextra)

# Debug sections are stored compressed: a sanitizer build, with its many
# statically linked test, fuzz and benchmark programs, takes a sixth less disk.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz HAVE_COMPRESSED_DEBUG_SECTIONS)
if(HAVE_COMPRESSED_DEBUG_SECTIONS)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()
# The project's own calls of fopen, rename, rand and srand reach the
# platform's replacements; outside libraries keep the C library's.
add_compile_options("SHELL:-include \"${CMAKE_SOURCE_DIR}/platform/crt/c_names.h\"")

if(SANITIZE)
  # GCC's "undefined" leaves out float-to-int overflow: it is named on its own.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                      -fno-sanitize-recover=undefined,float-cast-overflow
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FUZZ=ON needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Everything is position-independent: the static `shared` library is linked
# into programs and plug-in shared objects alike.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

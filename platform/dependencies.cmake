# Outside libraries the platform layer calls.

# libzip reads the ZIP packs of the virtual file system. Its CMake package
# insists on the command-line tools, so the library is found directly.
find_path(LIBZIP_INCLUDE_DIR zip.h REQUIRED)
find_library(LIBZIP_LIBRARY zip REQUIRED)
target_include_directories(platform PRIVATE ${LIBZIP_INCLUDE_DIR})
target_link_libraries(platform PRIVATE ${LIBZIP_LIBRARY})

# The engine library's image writer (SaveImage) carries its own copy of the
# in-memory image code, hidden inside libplatform, as the editor's engine
# library has its own: libplatform refers to nothing of the `shared` library.
set(platform_image_core
    ${CMAKE_SOURCE_DIR}/shared/ImageLib/image_format.cpp
    ${CMAKE_SOURCE_DIR}/shared/ImageLib/image_limits.cpp
    ${CMAKE_SOURCE_DIR}/shared/ImageLib/raw_image.cpp
    ${CMAKE_SOURCE_DIR}/shared/ImageLib/pixel_convert.cpp
    ${CMAKE_SOURCE_DIR}/shared/ImageLib/dxt_decode.cpp)
target_sources(platform PRIVATE ${platform_image_core})
set_source_files_properties(${platform_image_core} PROPERTIES COMPILE_OPTIONS -fvisibility=hidden)

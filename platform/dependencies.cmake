# Outside libraries the platform layer calls.

# libzip reads the ZIP packs of the virtual file system. Its CMake package
# insists on the command-line tools, so the library is found directly.
find_path(LIBZIP_INCLUDE_DIR zip.h REQUIRED)
find_library(LIBZIP_LIBRARY zip REQUIRED)
target_include_directories(platform PRIVATE ${LIBZIP_INCLUDE_DIR})
target_link_libraries(platform PRIVATE ${LIBZIP_LIBRARY})

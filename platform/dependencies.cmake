# Outside libraries the platform layer calls.

# libzip reads the ZIP packs of the virtual file system. Its CMake package
# insists on the command-line tools, so the library is found directly.
find_path(LIBZIP_INCLUDE_DIR zip.h REQUIRED)
find_library(LIBZIP_LIBRARY zip REQUIRED)
target_include_directories(platform PRIVATE ${LIBZIP_INCLUDE_DIR})
target_link_libraries(platform PRIVATE ${LIBZIP_LIBRARY})

# The image library's format table (sizes of formats and levels): a hidden
# copy inside libplatform, so that libplatform refers to nothing of `shared`.
# The layer converts and decodes texels with its own code, as the native
# libraries do.
set(platform_pixel_core ${CMAKE_SOURCE_DIR}/shared/ImageLib/image_format.cpp)
target_sources(platform PRIVATE ${platform_pixel_core})
set_source_files_properties(${platform_pixel_core} PROPERTIES COMPILE_OPTIONS -fvisibility=hidden)

# The software Direct3D 9 device writes its frames as PNG files.
find_package(PNG REQUIRED)
target_link_libraries(platform PRIVATE PNG::PNG)

# Its frames appear in an X11 window when a display answers.
find_package(X11 REQUIRED)
target_include_directories(platform PRIVATE ${X11_INCLUDE_DIR})
target_link_libraries(platform PRIVATE ${X11_LIBRARIES})
# The X server scales a frame to the window's size (RENDER extension).
if(NOT X11_Xrender_FOUND)
  message(FATAL_ERROR "libXrender not found (Debian: libxrender-dev; scripts/deps installs it)")
endif()
target_include_directories(platform PRIVATE ${X11_Xrender_INCLUDE_PATH})
target_link_libraries(platform PRIVATE ${X11_Xrender_LIB})

# add_plugin(<name> SOURCES <src>... [EXPORTS <symbol>...] [EXPORT_CLASSES <class>...] [LIBS <lib>...])
# Builds an editor plug-in shared object. Each plug-in carries its own copy of
# the static `shared` and engine (`quelmar`) libraries; hidden visibility, --exclude-libs, no unique
# symbols and a version script exporting only the entry points keep the
# dynamic linker from merging that state between two loaded plug-ins.
# EXPORT_CLASSES adds a C++ class as a whole (its members, vtable and type
# information); the class itself must have default visibility and its
# objects must be linked in directly, not from an archive.
function(add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;EXPORTS;EXPORT_CLASSES;LIBS" ${ARGN})
  if(NOT P_EXPORTS)
    set(P_EXPORTS InitializeMe)
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  list(JOIN P_EXPORTS "; " exported)
  set(classes "")
  foreach(class ${P_EXPORT_CLASSES})
    string(APPEND classes "      ${class}::*;\n      \"vtable for ${class}\";\n"
           "      \"typeinfo for ${class}\";\n      \"typeinfo name for ${class}\";\n")
  endforeach()
  if(classes)
    set(classes "    extern \"C++\" {\n${classes}    };\n")
  endif()
  file(WRITE ${script} "{\n  global: ${exported};\n${classes}  local: *;\n};\n")
  add_library(${name} SHARED ${P_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${script})
  target_compile_options(${name} PRIVATE -fno-gnu-unique)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--version-script=${script}
                      -Wl,-z,defs)
  target_link_libraries(${name} PRIVATE ${P_LIBS} quelmar shared platform)
endfunction()

# add_plugin(<name> SOURCES <src>... [EXPORTS <symbol>...] [LIBS <lib>...])
# Builds an editor plug-in shared object. Each plug-in carries its own copy of
# the static `shared` and engine (`quelmar`) libraries; hidden visibility, --exclude-libs, no unique
# symbols and a version script exporting only the entry points keep the
# dynamic linker from merging that state between two loaded plug-ins.
function(add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;EXPORTS;LIBS" ${ARGN})
  if(NOT P_EXPORTS)
    set(P_EXPORTS InitializeMe)
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  list(JOIN P_EXPORTS "; " exported)
  file(WRITE ${script} "{\n  global: ${exported};\n  local: *;\n};\n")
  add_library(${name} SHARED ${P_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${script})
  target_compile_options(${name} PRIVATE -fno-gnu-unique)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--version-script=${script}
                      -Wl,-z,defs)
  target_link_libraries(${name} PRIVATE ${P_LIBS} quelmar shared platform)
endfunction()

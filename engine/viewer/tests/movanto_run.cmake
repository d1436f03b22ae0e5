# Runs Movanto headless in a fresh copy of the sample data folder
# and checks how the device was used, from its call trace.
#   -DMOVANTO=<program> -DDATA=<data folder> -DWORK=<scratch folder>
#   -DCASE=started        both scripts: one device, released to 0, status 0
#   -DCASE=no_device_script  without r_device.scr: the error box text on
#                         standard error, no device, status 0
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(CASE STREQUAL "started")
  file(COPY ${DATA}/ DESTINATION ${WORK})
else()
  file(COPY ${DATA}/ DESTINATION ${WORK} PATTERN r_device.scr EXCLUDE)
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env PLATFORM_AUTOCLOSE_FRAMES=20 PLATFORM_D3D9=record
                        PLATFORM_D3D9_TRACE=${WORK}/trace.txt ${MOVANTO}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Movanto ended with ${status}:\n${errors}")
endif()

set(lines)
if(EXISTS ${WORK}/trace.txt)
  file(STRINGS ${WORK}/trace.txt lines)
endif()
set(creates 0)
set(last_release "")
foreach(line IN LISTS lines)
  if(line MATCHES "->CreateDevice\\(")
    math(EXPR creates "${creates} + 1")
  endif()
  # Calls on the device name no object.
  if(line MATCHES "^#[0-9]+ Release\\(\\) -> ")
    set(last_release "${line}")
  endif()
endforeach()

if(CASE STREQUAL "started")
  if(NOT creates EQUAL 1)
    message(FATAL_ERROR "expected one CreateDevice, found ${creates}")
  endif()
  if(NOT last_release MATCHES "-> 0$")
    message(FATAL_ERROR "the device's last Release does not answer 0: '${last_release}'")
  endif()
  if(errors MATCHES "Error\\.\\.\\.")
    message(FATAL_ERROR "unexpected error box:\n${errors}")
  endif()
else()
  if(NOT creates EQUAL 0)
    message(FATAL_ERROR "expected no CreateDevice, found ${creates}")
  endif()
  string(FIND "${errors}"
         "Error...: CD3DRenderer::SetupDeviceInformation(..): No device config file: r_device.scr" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the error box text is missing from standard error:\n${errors}")
  endif()
endif()

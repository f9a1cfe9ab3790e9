# The VS Code extension of editors/vscode as a platform .vsix in the build
# folder, with this build's scencheck-all in its bin/: scencheck-linux-x64.vsix
# or scencheck-win32-x64.vsix. Needs node and npm; without them, or for
# another platform, the configure output says why there is none. npm goes to
# the network only with SCENCHECK_VSIX=ON; without it a build whose npm cache
# lacks the packages says it skipped the .vsix, and succeeds.
set(SCENCHECK_VSCODE_TARGET)
set(vscode_missing)
if(SCENCHECK_VSCODE)
  if(WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(SCENCHECK_VSCODE_TARGET win32-x64)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64)$")
    set(SCENCHECK_VSCODE_TARGET linux-x64)
  else()
    message(STATUS "VS Code extension skipped: no target for ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  foreach(tool node npm npx)
    find_program(SCENCHECK_${tool} ${tool})
    if(NOT SCENCHECK_${tool})
      list(APPEND vscode_missing ${tool})
    endif()
  endforeach()
  if(vscode_missing AND SCENCHECK_VSCODE_TARGET)
    list(JOIN vscode_missing ", " missing_text)
    message(STATUS "VS Code extension skipped: not found: ${missing_text} (Debian's nodejs and npm; .ci/run installs them)")
    set(SCENCHECK_VSCODE_TARGET)
  endif()
endif()

if(SCENCHECK_VSCODE_TARGET)
  set(SCENCHECK_VSIX_FILE ${CMAKE_CURRENT_BINARY_DIR}/scencheck-${SCENCHECK_VSCODE_TARGET}.vsix)
  set(vscode_source ${CMAKE_CURRENT_SOURCE_DIR}/editors/vscode)
  file(GLOB vscode_data CONFIGURE_DEPENDS ${vscode_source}/syntaxes/* ${vscode_source}/l10n/*)
  set(vscode_strip)
  file(GLOB vscode_modules CONFIGURE_DEPENDS ${vscode_source}/*.js)
  if(CMAKE_STRIP)
    set(vscode_strip -DSTRIP=${CMAKE_STRIP})
  endif()
  add_custom_command(OUTPUT ${SCENCHECK_VSIX_FILE}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${vscode_source}
            -DLICENSE=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
            -DSERVER=$<TARGET_FILE:scencheck-all> ${vscode_strip}
            -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/vscode-stage
            -DTARGET=${SCENCHECK_VSCODE_TARGET} -DOUTPUT=${SCENCHECK_VSIX_FILE}
            -DNPM=${SCENCHECK_npm} -DNPX=${SCENCHECK_npx} -DFETCH=${SCENCHECK_VSIX}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/vscode-package.cmake
    DEPENDS scencheck-all ${CMAKE_CURRENT_SOURCE_DIR}/cmake/vscode-package.cmake
            ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
            ${vscode_source}/package.json ${vscode_source}/package-lock.json
            ${vscode_modules}
            ${vscode_source}/README.md ${vscode_source}/.vscodeignore
            ${vscode_source}/language-configuration.json
            ${vscode_source}/package.nls.json ${vscode_source}/package.nls.ja.json
            ${vscode_data}
    COMMENT "Packing ${SCENCHECK_VSIX_FILE}"
    VERBATIM)
  add_custom_target(vscode_vsix ALL DEPENDS ${SCENCHECK_VSIX_FILE})
endif()

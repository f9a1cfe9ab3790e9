# cmake -P: packs the VS Code extension for one platform in a staging copy
# of editors/vscode, so that the source tree gets no node_modules:
#   -DSOURCE=editors/vscode -DLICENSE=LICENSE -DSERVER=scencheck-all
#   -DSTRIP=strip (optional) -DSTAGE=dir -DTARGET=linux-x64 -DOUTPUT=x.vsix
#   -DNPM=npm -DNPX=npx -DFETCH=ON|OFF
# With FETCH off npm installs from its cache alone, and where that lacks a
# package the .vsix is skipped, with a line that says so.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/bin)
foreach(name package.json package-lock.json README.md .vscodeignore language-configuration.json
        package.nls.json package.nls.ja.json syntaxes l10n)
  file(COPY ${SOURCE}/${name} DESTINATION ${STAGE})
endforeach()
# The client is every module of the folder itself; its tests are in test/.
file(GLOB client_modules ${SOURCE}/*.js)
file(COPY ${client_modules} DESTINATION ${STAGE})
file(COPY ${LICENSE} DESTINATION ${STAGE})

get_filename_component(server_name ${SERVER} NAME)
set(staged_server ${STAGE}/bin/${server_name})
if(STRIP)
  execute_process(COMMAND ${STRIP} -o ${staged_server} ${SERVER} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${STRIP} ${SERVER} failed: ${rc}")
  endif()
else()
  file(COPY ${SERVER} DESTINATION ${STAGE}/bin)
endif()
file(CHMOD ${staged_server} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(run_step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " text)
    message(FATAL_ERROR "${text} failed in ${STAGE}: ${rc}")
  endif()
endfunction()

# No install scripts: the optional keytar of vsce would fetch a prebuilt
# binary, and packing needs none of them.
set(install ${NPM} ci --ignore-scripts --no-audit --no-fund)
if(FETCH)
  run_step(${install})
else()
  execute_process(COMMAND ${install} --offline WORKING_DIRECTORY ${STAGE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(STATUS "VS Code extension skipped: its npm packages are not in npm's cache "
                   "(configure with -DSCENCHECK_VSIX=ON to let npm fetch them)")
    return()
  endif()
endif()
run_step(${NPX} --no-install vsce package --target ${TARGET} --allow-missing-repository -o ${OUTPUT})

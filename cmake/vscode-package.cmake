# cmake -P: packs the VS Code extension for one platform in a staging copy
# of editors/vscode, so that the source tree gets no node_modules:
#   -DSOURCE=editors/vscode -DLICENSE=LICENSE -DSERVER=scencheck-all
#   -DSTRIP=strip (optional) -DSTAGE=dir -DTARGET=linux-x64 -DOUTPUT=x.vsix
#   -DNPM=npm -DNPX=npx
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/bin)
foreach(name package.json package-lock.json README.md .vscodeignore)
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

# No install scripts: the optional keytar of vsce would fetch a prebuilt
# binary, and packing needs none of them.
foreach(step "${NPM};ci;--ignore-scripts;--no-audit;--no-fund"
             "${NPX};--no-install;vsce;package;--target;${TARGET};--allow-missing-repository;-o;${OUTPUT}")
  execute_process(COMMAND ${step} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN step " " text)
    message(FATAL_ERROR "${text} failed in ${STAGE}: ${rc}")
  endif()
endforeach()

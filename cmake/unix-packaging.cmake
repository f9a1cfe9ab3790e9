# The manual pages, the licence and the Debian package's documents. The
# pages are installed compressed, as Debian wants them and man reads them
# everywhere; `gzip -9n` leaves out name and time, so that a rebuild makes
# the same bytes. The licence goes to the tar.gz only and the Debian
# documents to the .deb only: both are left out of a plain `cmake --install`.
find_program(SCENCHECK_GZIP gzip REQUIRED)
set(SCENCHECK_DEB_MAINTAINER "scencheck maintainers <maintainers@scencheck.invalid>"
  CACHE STRING "Maintainer field of the .deb, as NAME <ADDRESS>")

set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${doc_dir})

# Makes DIR/NAME.gz from FILE with gzip -9n and appends it to the list OUT.
function(scencheck_gzip file name out)
  set(gz ${doc_dir}/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${doc_dir}/${name}
    COMMAND ${SCENCHECK_GZIP} -9nf ${doc_dir}/${name}
    DEPENDS ${file}
    VERBATIM)
  set(${out} ${${out}} ${gz} PARENT_SCOPE)
endfunction()

set(compressed)
scencheck_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/scencheck.1 scencheck.1 compressed)
scencheck_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/scencheck-all.1 scencheck-all.1 compressed)
configure_file(packaging/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
scencheck_gzip(${CMAKE_CURRENT_BINARY_DIR}/changelog changelog compressed)
add_custom_target(compressed_docs ALL DEPENDS ${compressed})

# Debian's machine-readable copyright file, made from LICENSE so that the two
# never differ: the holder from its copyright line, the text after it as the
# licence's body (Debian names the MIT licence "Expat").
file(READ LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no 'Copyright (c) ...' line followed by the licence")
endif()
set(holder ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" body "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " body "${body}")
file(WRITE ${doc_dir}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: scencheck\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${body}\n")

install(FILES ${doc_dir}/scencheck.1.gz ${doc_dir}/scencheck-all.1.gz DESTINATION share/man/man1)
install(FILES LICENSE DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz
  DESTINATION share/doc/scencheck COMPONENT deb EXCLUDE_FROM_ALL)

# Each generator installs the default component and its own; the project
# file picks the list when CPack runs that generator.
set(project_entry "${CMAKE_BINARY_DIR};${PROJECT_NAME}")
set(CPACK_SCENCHECK_TGZ_PROJECTS "${project_entry};Unspecified;/;${project_entry};tarball;/")
set(CPACK_SCENCHECK_DEB_PROJECTS "${project_entry};Unspecified;/;${project_entry};deb;/")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack-projects.cmake)

# CMake makes the folders on the way to an installed file with the umask's
# mode; the packages get 755 folders whatever the umask of the build.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack-folder-modes.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SCENCHECK_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION
  "scencheck checks one game scenario script, a Shift-JIS (code page 932)
text file, for layout faults in its comment and command lines: full-width
comment and command marks, a blank line before a command and a command
mark after leading spaces. It writes its findings to a report beside the
script.

scencheck-all checks every script of a game folder with scencheck and lists
each finding on one line, in UTF-8, for editors, pipelines and CI (GNU
style or GitHub Actions workflow commands); its exit status tells whether
anything was found.")

# Stripping leaves the .comment section, the compilers' names, which nothing
# reads; Debian's own packaging drops it and .note, and so does this.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program scencheck scencheck-all)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\${file}\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"cannot strip \${file}\")
      endif()
    endforeach()
  endif()")

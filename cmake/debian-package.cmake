# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the files staged for the package, before it is
# made: what Debian asks of a package that CPack itself does not do.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# The programs look for the Flash component in the folders of the prefix the build was
# configured for: a package for another prefix than /usr would not find its own.
if(NOT CPACK_NUVIRA_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "The package is made from a build configured for /usr, this one is for "
                      "${CPACK_NUVIRA_PREFIX}: configure with -DCMAKE_INSTALL_PREFIX=/usr "
                      "(scripts/build does)")
endif()
if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL CPACK_NUVIRA_PREFIX)
  message(FATAL_ERROR "The package would install into ${CPACK_PACKAGING_INSTALL_PREFIX}, but the "
                      "programs look for the Flash component under ${CPACK_NUVIRA_PREFIX}")
endif()

# CPack strips the programs and the plugin (CPACK_STRIP_FILES) of their symbols; the
# compiler's notes (.comment, .note) go too, as dh_strip does.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(f IN LISTS staged)
  if(IS_SYMLINK "${f}")
    continue()
  endif()
  file(READ "${f}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_NUVIRA_STRIP}" --remove-section=.comment --remove-section=.note "${f}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot strip ${f}")
    endif()
  endif()
endforeach()

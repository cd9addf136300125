# nuvira_library(<target> <folder> SOURCES...): a static library of one folder. Its code and
# its users include its headers as "<folder>/Name.h" through an include folder that holds
# that one folder only, so a library sees just the folders it links: an include against
# the order of dependencies fails to build.
function(nuvira_library target folder)
  add_library(${target} STATIC ${ARGN})
  set(dir ${PROJECT_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${dir}/${folder})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${dir})
endfunction()

# nuvira_test(<name> [NO_MAIN] SOURCES ... LIBS ...): a GoogleTest program registered with
# CTest. Unless NO_MAIN is given it gets tests/TestMain.cpp, whose main creates a
# QApplication. Tests run headless: Qt offscreen, SDL with the dummy audio driver.
function(nuvira_test name)
  cmake_parse_arguments(T "NO_MAIN" "" "SOURCES;LIBS" ${ARGN})
  set(sources ${T_SOURCES})
  if(NOT T_NO_MAIN)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_LIBS} nuvira_test_doubles Qt6::Widgets GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy"
               TIMEOUT 300)
endfunction()

# nuvira_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program (not a test).
function(nuvira_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# nuvira_man_page(<page.N>): compresses a manual page at build time and installs it in
# its section, as Debian keeps them.
function(nuvira_man_page page)
  string(REGEX MATCH "[0-9]$" section ${page})
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  add_custom_command(OUTPUT ${gz}
                     COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${gz}
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page} VERBATIM)
  add_custom_target(man_${page} ALL DEPENDS ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# nuvira_wayland_protocols(<out-var> <name> <xml> [<name> <xml>]...): the client code of
# Wayland protocols, made by wayland-scanner into the current build folder as
# <name>-client-protocol.h and <name>-protocol.c; <out-var> gets the files.
function(nuvira_wayland_protocols out)
  pkg_get_variable(scanner wayland-scanner wayland_scanner)
  set(protocols ${ARGN})
  set(generated)
  while(protocols)
    list(POP_FRONT protocols name xml)
    set(header ${CMAKE_CURRENT_BINARY_DIR}/${name}-client-protocol.h)
    set(code ${CMAKE_CURRENT_BINARY_DIR}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header} COMMAND ${scanner} client-header ${xml} ${header} DEPENDS ${xml})
    add_custom_command(OUTPUT ${code} COMMAND ${scanner} private-code ${xml} ${code} DEPENDS ${xml})
    list(APPEND generated ${header} ${code})
  endwhile()
  set(${out} ${generated} PARENT_SCOPE)
endfunction()

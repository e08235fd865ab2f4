# Helpers shared by the module and test folders.

set(MENAGERIE_ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets)

# menagerie_module(NAME name SOURCES ... [DEPS ...])
# A static library engine or game module. Engine headers are included as "module/header.h"
# (relative to src/engine), game headers as "game/subsystem/header.h" (relative to src). An engine
# module gets only src/engine on its include path, so it cannot reach the game or the app; which
# modules it may include is what its DEPS say, and the layering test checks that.
function(menagerie_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${M_NAME} STATIC ${M_SOURCES})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel MATCHES "^src/engine/")
    target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src/engine)
  elseif(rel MATCHES "^src/game/")
    # src itself for "game/..."; src/app is below it but the layering test keeps the game out.
    target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src/engine ${CMAKE_SOURCE_DIR}/src)
  else()
    message(FATAL_ERROR "menagerie_module ${M_NAME}: modules live under src/engine or src/game, not ${rel}")
  endif()
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  # For the layering test: where the module lives, its sources and its dependencies.
  list(TRANSFORM M_SOURCES PREPEND "${rel}/")
  set_property(GLOBAL APPEND PROPERTY MENAGERIE_MODULES ${M_NAME})
  set_property(GLOBAL PROPERTY MENAGERIE_MODULE_${M_NAME}_DIR ${rel})
  set_property(GLOBAL PROPERTY MENAGERIE_MODULE_${M_NAME}_SOURCES ${M_SOURCES})
  set_property(GLOBAL PROPERTY MENAGERIE_MODULE_${M_NAME}_DEPS ${M_DEPS})
  if(NOT M_NAME STREQUAL "engine_core")
    target_precompile_headers(${M_NAME} REUSE_FROM engine_core)
  endif()
  target_link_libraries(menagerie_all INTERFACE ${M_NAME})
endfunction()

# menagerie_test(NAME name SOURCES ... [LIBS ...] [LABELS ...])
function(menagerie_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} menagerie_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${T_NAME} REUSE_FROM engine_core)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES LABELS "${T_LABELS}"
               ENVIRONMENT "MENAGERIE_ASSETS=${MENAGERIE_ASSETS_DIR}")
endfunction()

# Writes the module table (directory, sources, dependencies of every module) for the layering
# test, and adds the test. Call once, after every module was added.
function(menagerie_layering_test)
  get_property(modules GLOBAL PROPERTY MENAGERIE_MODULES)
  set(lines "")
  foreach(m IN LISTS modules)
    get_property(dir GLOBAL PROPERTY MENAGERIE_MODULE_${m}_DIR)
    get_property(sources GLOBAL PROPERTY MENAGERIE_MODULE_${m}_SOURCES)
    get_property(deps GLOBAL PROPERTY MENAGERIE_MODULE_${m}_DEPS)
    list(JOIN sources " " sources)
    list(JOIN deps " " deps)
    string(APPEND lines "module ${m}\ndir ${dir}\nsources ${sources}\ndeps ${deps}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/modules.txt "${lines}")
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME layering
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-layering ${CMAKE_BINARY_DIR}/modules.txt
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(layering PROPERTIES LABELS unit)
endfunction()

# Helpers shared by the module and test folders.

set(MENAGERIE_ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets)

# menagerie_module(NAME name SOURCES ... [DEPS ...])
# A static library engine or game module; headers are included as "module/header.h"
# relative to src/engine or src/game.
function(menagerie_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${M_NAME} STATIC ${M_SOURCES})
  # Engine headers as "module/x.h"; game headers as "game/subsystem/x.h".
  target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src/engine ${CMAKE_SOURCE_DIR}/src/game ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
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

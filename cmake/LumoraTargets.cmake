# lumora_library(NAME [DIR subfolder] DEPS dep... [RESOURCES file...])
# A static library made of every .cpp/.h in the calling folder (or its DIR subfolder, not deeper), so that
# adding a file needs no edit here. Every library is static, even before it has a source of its own,
# so that libraries that refer to each other can be linked as a group.
function(lumora_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;RESOURCES" ${ARGN})
  set(_dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIR)
    set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${_dir}/*.cpp)
  file(GLOB _hdr CONFIGURE_DEPENDS ${_dir}/*.h)
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src} ${_hdr} ${ARG_RESOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# lumora_test(NAME SOURCES src... LIBS lib... [LABELS label...])
# One GoogleTest program; each of its tests becomes a CTest test carrying LABELS.
# Discovery runs before the tests, not at build time, so building needs no display or server.
function(lumora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} lumora_test_env lumora_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Under the sanitizers, leak checking stays off in programs with widgets only: it would report the
  # toolkit's own start-up allocations.
  set(_env)
  if((LUMORA_SANITIZE OR LUMORA_FUZZ) AND ARG_LIBS MATCHES "(^|;)(builder|app_lib|Qt6::Widgets)(;|$)")
    set(_env ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
  endif()
  # Discovery hands properties over as a flat list, so a list of labels would be split into property words.
  # Several labels become one "a,b" label instead; `ctest -L` matches a regular expression, so -L b still finds it.
  list(JOIN ARG_LABELS "," _labels)
  # Firebird fails concurrent DDL on one database with update conflicts: its tests take turns.
  set(_lock)
  if("server:firebird" IN_LIST ARG_LABELS)
    set(_lock RESOURCE_LOCK lumora_firebird_schema)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${_labels}" TIMEOUT 300 ${_lock} ${_env})
endfunction()

# lumora_test_objects(NAME SOURCES src... LIBS lib...)
# Files that several test programs share (a main, fixtures), compiled once: list NAME in their LIBS.
function(lumora_test_objects name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} lumora_test_support GTest::gtest)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
endfunction()

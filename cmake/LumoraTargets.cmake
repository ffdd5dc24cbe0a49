# lumora_library(NAME [DIR subfolder] [SUBDIRS subfolder...] DEPS dep... [RESOURCES file...])
# A static library made of every .cpp/.h in the calling folder (or its DIR subfolder, not deeper), and in
# each SUBDIRS subfolder, so that adding a file needs no edit here. Every library is static, even before it
# has a source of its own, so that libraries that refer to each other can be linked as a group.
function(lumora_library name)
  cmake_parse_arguments(ARG "" "DIR" "SUBDIRS;DEPS;RESOURCES" ${ARGN})
  set(_dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DIR)
    set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
  endif()
  set(_src_globs ${_dir}/*.cpp)
  set(_hdr_globs ${_dir}/*.h)
  foreach(_sub ${ARG_SUBDIRS})
    list(APPEND _src_globs ${_dir}/${_sub}/*.cpp)
    list(APPEND _hdr_globs ${_dir}/${_sub}/*.h)
  endforeach()
  file(GLOB _src CONFIGURE_DEPENDS ${_src_globs})
  file(GLOB _hdr CONFIGURE_DEPENDS ${_hdr_globs})
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src} ${_hdr} ${ARG_RESOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lumora_unity(${name})
endfunction()

# Files whose file-local names (helpers, constants, test fixtures, a grammar's kinds brought in by
# `using namespace`) are also those of another file of their library or test program: with LUMORA_UNITY
# they are compiled alone.
set(LUMORA_UNITY_ALONE
    builder/model/vqSelectItem.cpp
    builder/model/vqSelectItemFields.cpp
    builder/props/vqQueryPropsMSForm.cpp
    dialects/db2/DB2BuildQueries.cpp
    dialects/generic/SQL89Grammar.cpp
    dialects/generic/SQL89Scanner.cpp
    dialects/generic/SQL92TreeBuilder.cpp
    dialects/generic/UNIVERSALBuildNames.cpp
    dialects/generic/UNIVERSALGrammar.cpp
    dialects/generic/UNIVERSALScanner.cpp
    dialects/informix/INFORMIXBuildLiterals.cpp
    dialects/interbase/IBNodes.cpp
    dialects/mssql/MSSQLBuildQueries.cpp
    dialects/mssql/MSSQLGrammar.cpp
    dialects/mssql/MSSQLNodes.cpp
    dialects/oracle/ORACLEBuildModel.cpp
    dialects/oracle/ORACLEBuildPrimaries.cpp
    dialects/oracle/ORACLEBuildQueries.cpp
    platform/dac/Query.cpp
    sqlcore/ast/vqSQLBuilderFormats.cpp
    sqlcore/metadata/vqNameBinding.cpp
    sqlcore/nodes/sqlFunctions.cpp
    sqlcore/nodes/sqlPredicates.cpp
    sqlcore/nodes/sqlRowLimits.cpp
    sqlcore/nodes/sqlSelect.cpp
    sqlcore/nodes/sqlSelectClauses.cpp
    tests/builder/model/ControlsTest.cpp
    tests/dialects/access/ACCESSProviderTest.cpp
    tests/dialects/generic/UniversalProviderTest.cpp
    tests/dialects/informix/INFORMIXProviderTest.cpp
    tests/dialects/informix/INFORMIXTreeTest.cpp
    tests/dialects/interbase/IbProviderTest.cpp
    tests/dialects/interbase/IbTreeTest.cpp
    tests/dialects/mssql/MSSQLProviderTest.cpp
    tests/dialects/mssql/MSSQLRowLimitsTest.cpp
    tests/dialects/mysql/MySQLProviderTest.cpp
    tests/dialects/oracle/ORACLEProviderTest.cpp
    tests/dialects/postgresql/PgTreeTest.cpp
    tests/dialects/sqlite/SQLiteProviderTest.cpp
    tests/dialects/sybase/SybaseProviderTest.cpp
    tests/platform/dac/dac_session_test.cpp)

# lumora_unity(TARGET)
# With LUMORA_UNITY, the target's files are compiled LUMORA_UNITY_BATCH at a time as one file: a build made
# once from scratch (the test command's) spends much of each file's time on the same headers and templates.
# Incremental builds would recompile a whole batch for one file changed, so the ordinary build does not.
function(lumora_unity target)
  if(NOT LUMORA_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LUMORA_UNITY_BATCH})
  get_target_property(_sources ${target} SOURCES)
  foreach(_s ${_sources})
    get_filename_component(_abs ${_s} ABSOLUTE)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
    if(_rel IN_LIST LUMORA_UNITY_ALONE)
      set_source_files_properties(${_s} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# lumora_test(NAME SOURCES src... LIBS lib... [LABELS label...] [TIMEOUT seconds])
# One GoogleTest program; each of its tests becomes a CTest test carrying LABELS, stopped after TIMEOUT
# seconds (300 unless given). Discovery runs before the tests, not at build time, so building needs no
# display or server.
function(lumora_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} lumora_test_env lumora_test_support GTest::gtest GTest::gmock)
  lumora_unity(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Under the sanitizers, leak checking stays off only in the programs on Firebird, whose client library's
  # threads crash the leak checker at exit.
  set(_env)
  if((LUMORA_SANITIZE OR LUMORA_FUZZ) AND "server:firebird" IN_LIST ARG_LABELS)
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
    PROPERTIES LABELS "${_labels}" TIMEOUT ${ARG_TIMEOUT} ${_lock} ${_env})
endfunction()

# lumora_test_objects(NAME SOURCES src... LIBS lib...)
# Files that several test programs share (a main, fixtures), compiled once: list NAME in their LIBS.
function(lumora_test_objects name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} lumora_test_support GTest::gtest)
  lumora_unity(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# lumora_precompile_all(DIR)
# Most of each file's compile time went into the same standard-library and toolkit headers. They are
# precompiled twice per build, in two targets of their own, and every target made in DIR and below it
# (tests, fuzz targets and benchmarks included, whoever added them) reuses one of the two: the widgets,
# the program, the tests and the benchmarks cmake/precompiled_full.h, the other libraries
# cmake/precompiled_core.h. clang takes a precompiled header made with other definitions as long as none
# of the macros it defines differs, and every target of the build is compiled with the same options.
function(lumora_precompile_all dir)
  if(NOT TARGET lumora_pch_core)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "LUMORA_PCH needs clang: -DCMAKE_CXX_COMPILER=clang++")
    endif()
    find_package(GTest REQUIRED)
    add_library(lumora_pch_core OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(lumora_pch_core PRIVATE Qt6::Core Qt6::Sql)
    target_precompile_headers(lumora_pch_core PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled_core.h)
    # Qt's test library defines the test's own folders, which differ from target to target: take only
    # its headers.
    add_library(lumora_pch_full OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(lumora_pch_full PRIVATE Qt6::Widgets Qt6::Sql GTest::gtest)
    target_include_directories(lumora_pch_full PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_precompile_headers(lumora_pch_full PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled_full.h)
    set_target_properties(lumora_pch_core lumora_pch_full PROPERTIES AUTOMOC OFF)
    # Without its headers' modification times in it, a precompiled header made again from the same headers
    # (in a new clone, after switching branches) is the same file, and the compiler cache still takes
    # every file compiled with it; with them, each new clone missed the cache for all of its files.
    foreach(_pch lumora_pch_core lumora_pch_full)
      target_compile_options(${_pch} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endforeach()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${dir})
  set(_host lumora_pch_core)
  if(_rel MATCHES "^(tests|bench|app)(/|$)" OR _rel STREQUAL "builder")
    set(_host lumora_pch_full)
  endif()
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    get_target_property(_links ${_t} LINK_LIBRARIES)
    # A target that links nothing is compiled without the toolkit's position-independent code, which a
    # precompiled header must share.
    if(_type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND _links AND NOT _t MATCHES "^lumora_pch_")
      target_precompile_headers(${_t} REUSE_FROM ${_host})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    lumora_precompile_all(${_d})
  endforeach()
endfunction()

# Helpers that every module uses, so a new library or test folder is a few lines.

# A service or outside library: the sources build a static core, the export
# sources the objects name_exports, and both together a shared library in the
# stage's lib/ that exports only the SERVICE_EXPORT functions. A test links
# either the shared library alone or name_core with name_exports (the table
# and the internals), never both: one copy of the library per process.
#   converter_shared_library(NAME name SOURCES ... EXPORT_SOURCES ... [LIBS ...] [INCLUDES ...])
function(converter_shared_library)
  cmake_parse_arguments(A "" "NAME" "SOURCES;EXPORT_SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${A_NAME}_core STATIC ${A_SOURCES})
  target_include_directories(${A_NAME}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/services/include ${A_INCLUDES})
  target_link_libraries(${A_NAME}_core PUBLIC common ${A_LIBS})
  add_library(${A_NAME}_exports OBJECT ${A_EXPORT_SOURCES})
  target_link_libraries(${A_NAME}_exports PUBLIC ${A_NAME}_core)
  add_library(${A_NAME} SHARED $<TARGET_OBJECTS:${A_NAME}_exports>)
  target_link_libraries(${A_NAME} PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,${A_NAME}_core>)
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/services/include)
  set_target_properties(${A_NAME} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CONVERTER_STAGE_LIB}
    BUILD_RPATH "$ORIGIN")
  target_link_options(${A_NAME} PRIVATE "-Wl,--no-undefined")
endfunction()

# A program of the install tree, in the stage's bin/, finding its libraries in ../lib.
function(converter_program NAME)
  add_executable(${NAME} ${ARGN})
  set_target_properties(${NAME} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CONVERTER_STAGE_BIN}
    BUILD_RPATH "$ORIGIN/../lib")
endfunction()

# A developer tool or benchmark: built, never staged.
function(converter_tool NAME)
  add_executable(${NAME} ${ARGN})
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()

# A GoogleTest executable; every test case becomes one CTest test with a time limit.
#   converter_test(NAME name SOURCES ... LIBS ... [GUI] [POINTER] [TIMEOUT s] [LABELS ...] [LOCK resource]
#                  [OFFICE_CASES gtest-filter])
# OFFICE_CASES names the cases that start an office process: they take the
# lock "office", so the suite runs one of them at a time (several offices
# starting at once on a loaded machine each run past their files' limits).
# GUI tests get the label "gui" (they need a display: run under xvfb-run),
# those that move the real pointer (POINTER) "gui_pointer", which -L gui
# also selects; the others get "unit". Tests see the corpus and the stage through
# CONVERTER_CORPUS_DIR, CONVERTER_STAGE_DIR and CONVERTER_SOURCE_DIR.
function(converter_test)
  if(NOT CONVERTER_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI;POINTER" "NAME;TIMEOUT;LOCK;OFFICE_CASES" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  if(NOT "GTest::gtest_main" IN_LIST A_LIBS AND NOT A_GUI)
    target_link_libraries(${A_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${A_NAME} PRIVATE GTest::gtest GTest::gmock)
  # Helpers every test may use (test_folder.h).
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${A_NAME} PRIVATE
    CONVERTER_CORPUS_DIR="${CONVERTER_CORPUS_DIR}"
    CONVERTER_STAGE_DIR="${CONVERTER_STAGE}"
    CONVERTER_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CONVERTER_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(A_POINTER)
    set(label gui_pointer)
  elseif(A_GUI)
    set(label gui)
  else()
    set(label unit)
  endif()
  set(lock "")
  if(A_LOCK)
    set(lock RESOURCE_LOCK ${A_LOCK})
  endif()
  if(A_OFFICE_CASES)
    if(A_LOCK)
      message(FATAL_ERROR "converter_test(${A_NAME}): LOCK and OFFICE_CASES together are not supported")
    endif()
    if(NOT A_OFFICE_CASES STREQUAL "*")
      gtest_discover_tests(${A_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "-${A_OFFICE_CASES}"
        PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${label};${A_LABELS}")
    endif()
    gtest_discover_tests(${A_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${A_OFFICE_CASES}"
      PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${label};${A_LABELS}" RESOURCE_LOCK office)
    return()
  endif()
  gtest_discover_tests(${A_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${label};${A_LABELS}" ${lock})
endfunction()

# The corpus of real input files the tests read (MANIFEST.md lists them):
# -DCONVERTER_CORPUS=DIR, or the environment variable CONVERTER_CORPUS at the
# first configure; by default the shared corpus beside the checkout.
if(DEFINED ENV{CONVERTER_CORPUS} AND NOT "$ENV{CONVERTER_CORPUS}" STREQUAL "")
  set(corpus_default "$ENV{CONVERTER_CORPUS}")
else()
  set(corpus_default "${CMAKE_SOURCE_DIR}/../shared/corpus")
endif()
set(CONVERTER_CORPUS "${corpus_default}" CACHE PATH
  "The test corpus folder (default ../shared/corpus beside the source tree, or $CONVERTER_CORPUS)")
get_filename_component(CONVERTER_CORPUS_DIR "${CONVERTER_CORPUS}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
if(CONVERTER_TESTS AND NOT EXISTS "${CONVERTER_CORPUS_DIR}/MANIFEST.md")
  message(FATAL_ERROR "No test corpus at ${CONVERTER_CORPUS_DIR} (no MANIFEST.md there): "
    "set CONVERTER_CORPUS to the corpus folder (-DCONVERTER_CORPUS=DIR or the environment "
    "variable CONVERTER_CORPUS), or configure with -DCONVERTER_TESTS=OFF.")
endif()

# A libFuzzer target in the fuzz build's fuzz/ folder (-DCONVERTER_FUZZ=ON,
# clang; scripts/fuzz.sh builds and runs them).
#   converter_fuzz_target(NAME name SOURCES ... [LIBS ...] [INCLUDES ...])
function(converter_fuzz_target)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/services/include ${A_INCLUDES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

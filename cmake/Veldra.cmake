# Helpers that every deliverable of the project uses.
include(GenerateExportHeader)

# veldra_refresh_moc(<target> <sources>...)
#
# Sources found by pattern can grow between builds, and the moc step only
# watches the headers it saw last time. When a target's source list differs
# from the one of the previous configure, its moc step is made to run again.
function(veldra_refresh_moc target)
  set(sources ${ARGN})
  list(SORT sources)
  string(SHA1 digest "${sources}")
  set(cache_variable VELDRA_SOURCES_DIGEST_${target})
  if(DEFINED ${cache_variable} AND NOT "${${cache_variable}}" STREQUAL "${digest}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
  set(${cache_variable} "${digest}" CACHE INTERNAL "")
endfunction()

# veldra_add_library(<name> [STATIC] SOURCES ... [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
#
# A shared library whose public headers sit in <dir>/<name>/ and are included
# as <name/Header.h>. The export header <name/<name>_export.h> defines
# <NAME>_EXPORT.
function(veldra_add_library name)
  cmake_parse_arguments(ARG "STATIC" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
  endif()
  string(TOUPPER ${name} upper)
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/include/${name}/${name}_export.h)
  if(ARG_STATIC)
    target_compile_definitions(${name} PUBLIC ${upper}_STATIC_DEFINE)
  endif()
  target_include_directories(${name} PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  veldra_refresh_moc(${name} ${ARG_SOURCES})
endfunction()

# veldra_library_here(<name> [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
#
# The usual shape of a library directory: the sources in <name>/ (picked up by
# pattern, so pieces can be added without editing the CMakeLists), the tests in
# tests/, fuzz targets in fuzz/ and benchmarks in benchmarks/, each added when
# it exists and is wanted.
function(veldra_library_here name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  veldra_add_library(${name} SOURCES ${sources}
    PUBLIC_LINKS ${ARG_PUBLIC_LINKS} PRIVATE_LINKS ${ARG_PRIVATE_LINKS})
  set(wanted "")
  if(VELDRA_BUILD_TESTS)
    list(APPEND wanted tests fuzz)
  endif()
  if(VELDRA_BUILD_BENCHMARKS)
    list(APPEND wanted benchmarks)
  endif()
  foreach(sub IN LISTS wanted)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()

# veldra_add_test(<name> SOURCES ... [LINKS ...] [ENVIRONMENT NAME=value ...] [LABELS label]
#                 [RESOURCE_LOCK name])
#
# A GoogleTest program with the shared test main (which creates the
# QCoreApplication), registered with CTest test by test. Tests that share a
# RESOURCE_LOCK name (a fixed port, say) never run at the same time.
function(veldra_add_test name)
  if(NOT VELDRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;LINKS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE veldra_testmain ${ARG_LINKS})
  veldra_refresh_moc(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # gtest_discover_tests cannot pass a list-valued property through to the
  # discovered tests: the test's own ENVIRONMENT entries are set by running it
  # under `cmake -E env`, and at most one label is accepted.
  if(ARG_ENVIRONMENT)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${ARG_ENVIRONMENT}")
  endif()
  set(properties ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
  list(LENGTH ARG_LABELS label_count)
  if(label_count GREATER 1)
    message(FATAL_ERROR "veldra_add_test(${name}): give at most one label")
  elseif(label_count EQUAL 1)
    list(APPEND properties LABELS ${ARG_LABELS})
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# veldra_add_quick_test(<name> SOURCES ... QML_DIR <dir> [LINKS ...])
#
# A Qt Quick Test program: the C++ sources hold its main (QUICK_TEST_MAIN, or
# QUICK_TEST_MAIN_WITH_SETUP to hand objects to each test's QML engine, or
# VELDRA_QUICK_TEST_MAIN of <veldraquicktest/QuickTestSupport.h>, which adds
# a QApplication, the UI event recorder and screenshots), and the tst_*.qml
# files in <dir> (relative to the calling directory) hold the test cases,
# read from the source tree when the test runs. CTest runs it as one test
# (label "qml") through VeldraQuickTest.sh: on a display of its own
# (xvfb-run, 1920x1080x24, Mesa's llvmpipe through OpenGL) with a temporary
# HOME, locale C.UTF-8 and scale factor 1, with bin/plugins (the project's
# QML modules) on the import path, so it needs no display from its caller.
# Screenshots land in build/screenshots/.
set(VELDRA_QUICK_TEST_RUNNER "${CMAKE_CURRENT_LIST_DIR}/VeldraQuickTest.sh")
function(veldra_add_quick_test name)
  if(NOT VELDRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "QML_DIR" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_SOURCES OR NOT ARG_QML_DIR OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "veldra_add_quick_test(${name} SOURCES ... QML_DIR <dir> [LINKS ...])")
  endif()
  find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Qml Quick QuickTest)
  get_filename_component(qml_dir "${ARG_QML_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::QuickTest Qt6::Quick Qt6::Qml Qt6::Gui veldra_quicktest ${ARG_LINKS})
  target_compile_definitions(${name} PRIVATE "QUICK_TEST_SOURCE_DIR=\"${qml_dir}\"")
  veldra_refresh_moc(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name}
    COMMAND bash "${VELDRA_QUICK_TEST_RUNNER}" "$<TARGET_FILE:${name}>" -input "${qml_dir}"
            -import "${CMAKE_BINARY_DIR}/bin/plugins")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS qml)
endfunction()

# veldra_add_qmllint_test(<Module>)
#
# A test (label "qml") running qmllint over every QML file a module listed in
# the global property VELDRA_QML_LINT_FILES_<Module>, with the project's
# modules (bin/plugins) on the import path. Unresolved imports and types of
# modules without type information are not reported, nor ids inside a
# control's deferred delegates (a start-up cost only); anything else qmllint
# warns about fails the test.
function(veldra_add_qmllint_test module)
  if(NOT VELDRA_BUILD_TESTS)
    return()
  endif()
  find_program(VELDRA_QMLLINT qmllint HINTS /usr/lib/qt6/bin ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
  get_property(files GLOBAL PROPERTY VELDRA_QML_LINT_FILES_${module})
  if(NOT VELDRA_QMLLINT OR NOT files)
    return()
  endif()
  add_test(NAME qmllint_${module}
    COMMAND ${VELDRA_QMLLINT} -I ${CMAKE_BINARY_DIR}/bin/plugins
            --unqualified disable --import disable --unused-imports disable
            --property disable --type disable --compiler disable --controls-sanity disable
            --deferred-property-id disable
            ${files})
  set_tests_properties(qmllint_${module} PROPERTIES LABELS qml TIMEOUT 300)
endfunction()

# veldra_add_benchmark(<name> [OWN_MAIN] SOURCES ... [LINKS ...])
#
# A Google Benchmark program. Built by the normal build, never run by CTest.
# It uses the shared main() (which creates the QCoreApplication) unless
# OWN_MAIN is given.
function(veldra_add_benchmark name)
  if(NOT VELDRA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LINKS})
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE veldra_benchmain)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# veldra_find_python_with(<variable> <module>)
#
# Sets <variable> to the first Python interpreter that can import <module>:
# the build's own, then the system's /usr/bin/python3 (where Debian's
# python3-* packages live); empty when neither can.
function(veldra_find_python_with variable module)
  set(found "")
  foreach(candidate IN ITEMS "${Python3_EXECUTABLE}" /usr/bin/python3)
    if(candidate AND EXISTS "${candidate}")
      execute_process(COMMAND "${candidate}" -c "import ${module}"
        RESULT_VARIABLE import_result OUTPUT_QUIET ERROR_QUIET)
      if(import_result EQUAL 0)
        set(found "${candidate}")
        break()
      endif()
    endif()
  endforeach()
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

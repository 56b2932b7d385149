# Helpers that every deliverable of the project uses.
include(GenerateExportHeader)
include(ExternalProject)

# Warnings, for everything the project compiles: libraries, programs, tests,
# benchmarks, helper programs, the shared test and benchmark mains and the fuzz
# targets. CI turns VELDRA_WERROR on.
option(VELDRA_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra)
if(VELDRA_WERROR)
  add_compile_options(-Werror)
endif()
# A change inside a shared library relinks only that library: the programs and
# libraries that link it load it at run time, and a change to its headers
# recompiles, and so relinks, whatever includes them.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

# A unity build includes sources into one another, and g++ then takes a test
# fixture in an anonymous namespace for one declared in a header.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()

# Sanitizer runs: every test started by CTest in a tree built with
# VELDRA_SANITIZE gets these options, unless the caller set its own. Leaks that
# belong to system libraries are listed in testing/sanitizers/lsan.supp.
if(VELDRA_SANITIZE)
  set(VELDRA_LSAN_SUPPRESSIONS "${CMAKE_CURRENT_LIST_DIR}/../testing/sanitizers/lsan.supp")
  get_filename_component(VELDRA_LSAN_SUPPRESSIONS "${VELDRA_LSAN_SUPPRESSIONS}" ABSOLUTE)
  file(WRITE "${CMAKE_BINARY_DIR}/VeldraSanitizerEnvironment.cmake" "\
# Written by cmake/Veldra.cmake: sanitizer options for every test of this tree.
if(NOT DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} \"detect_leaks=1:detect_stack_use_after_return=0\")
endif()
if(NOT DEFINED ENV{UBSAN_OPTIONS})
  set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")
endif()
if(NOT DEFINED ENV{LSAN_OPTIONS})
  set(ENV{LSAN_OPTIONS} \"suppressions=${VELDRA_LSAN_SUPPRESSIONS}:print_suppressions=0\")
endif()
# OpenCV's gPhoto2 camera back end, tried when no other back end opens a
# video file (a test's missing, held or broken video), scans the USB devices
# and leaks libusb's device lists from a module it unloads, where no
# suppression can name it: the tests do without that back end.
if(NOT DEFINED ENV{OPENCV_VIDEOIO_PRIORITY_GPHOTO2})
  set(ENV{OPENCV_VIDEOIO_PRIORITY_GPHOTO2} 0)
endif()
")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY
    TEST_INCLUDE_FILES "${CMAKE_BINARY_DIR}/VeldraSanitizerEnvironment.cmake")
  # Any report fails the program that made it.
  add_compile_options(-fno-sanitize-recover=all)
endif()

# Options for the code of test programs and test doubles only (the tests'
# sources, fakes/ and testing/), after the tree's own. No tree optimises them:
# they run for little time, and their long test functions are what takes g++
# longest to optimise and to instrument (a sixth of a test source's compile
# time at -O2). The libraries they test are built as the tree builds them.
set(VELDRA_TEST_CODE_OPTIONS -O0)

# Debug information limited to line tables (-g1): enough for backtraces and
# sanitizer reports, and a quarter less compile time over the tests. CI turns
# it on; a debugger wants it off.
option(VELDRA_LINE_TABLES_ONLY "Debug information limited to line tables (CI)" OFF)
if(VELDRA_LINE_TABLES_ONLY)
  add_compile_options(-g1)
endif()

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
  veldra_refresh_moc(${name} ${ARG_SOURCES})
endfunction()

# veldra_library_here(<name> [SOURCE_DIRS <dir>...] [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
#
# The usual shape of a library directory: the sources in <name>/ (picked up by
# pattern, so pieces can be added without editing the CMakeLists), the tests in
# tests/, fuzz targets in fuzz/ and benchmarks in benchmarks/, each added when
# it exists and is wanted. SOURCE_DIRS names further folders of the same
# library beside <name>/, picked up the same way (their headers are included
# as <dir/Header.h>).
function(veldra_library_here name)
  cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  foreach(dir IN LISTS ARG_SOURCE_DIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    return()
  endif()
  veldra_add_library(${name} SOURCES ${sources}
    PUBLIC_LINKS ${ARG_PUBLIC_LINKS} PRIVATE_LINKS ${ARG_PRIVATE_LINKS})
  set(wanted "")
  if(VELDRA_BUILD_TESTS AND NOT VELDRA_FUZZ_TREE)
    # The library's test doubles first: its own tests may use them.
    list(APPEND wanted fakes tests)
  endif()
  if(VELDRA_BUILD_FUZZ)
    list(APPEND wanted fuzz)
  endif()
  if(VELDRA_BUILD_BENCHMARKS AND NOT VELDRA_FUZZ_TREE)
    list(APPEND wanted benchmarks)
  endif()
  # Globbed, so that a tests/, fuzz/ or benchmarks/ folder that gains its
  # CMakeLists.txt makes an existing build configure again.
  file(GLOB present CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub IN LISTS wanted)
    if(${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt IN_LIST present)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()

# veldra_fakes_here(<name> [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
#
# The test doubles of a library, in its fakes/ folder (added by
# veldra_library_here when tests are built): a shared library <name> whose
# sources sit in fakes/<name>/, built outside bin/ (no deliverable loads it),
# with its own tests in fakes/tests/.
function(veldra_fakes_here name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  veldra_add_library(${name} SOURCES ${sources}
    PUBLIC_LINKS ${ARG_PUBLIC_LINKS} PRIVATE_LINKS ${ARG_PRIVATE_LINKS})
  target_compile_options(${name} PRIVATE ${VELDRA_TEST_CODE_OPTIONS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  file(GLOB present CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
  if(present)
    add_subdirectory(tests)
  endif()
endfunction()

# veldra_add_test(<name> [UNITY] SOURCES ... [LINKS ...] [ENVIRONMENT NAME=value ...]
#                 [LABELS label] [RESOURCE_LOCK name] [WRAPPER command...])
#
# A GoogleTest program with the shared test main (which creates the
# QCoreApplication), registered with CTest test by test. Tests that share a
# RESOURCE_LOCK name (a fixed port, say) never run at the same time. UNITY
# compiles the sources eight at a time as one translation unit, in every
# tree: for test sources that share most of their headers and helpers, which
# then compile once (a quarter less time for the family tests); the names in
# their anonymous namespaces must then differ from file to file. WRAPPER is a
# command that runs the program (and its test listing) for CTest, given the
# program and its arguments (as testing/disk/mountns.sh is).
function(veldra_add_test name)
  if(NOT VELDRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "UNITY" "RESOURCE_LOCK" "SOURCES;LINKS;ENVIRONMENT;LABELS;WRAPPER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE veldra_testmain ${ARG_LINKS})
  target_compile_options(${name} PRIVATE ${VELDRA_TEST_CODE_OPTIONS})
  veldra_refresh_moc(${name} ${ARG_SOURCES})
  # Test files repeat helper names in their anonymous namespaces, so a test
  # program is compiled as unity sources only when it asks (CMAKE_UNITY_BUILD,
  # used by the CI sanitizer tree, applies to libraries and programs only).
  if(ARG_UNITY)
    set(unity ON)
  else()
    set(unity OFF)
  endif()
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    UNITY_BUILD ${unity} UNITY_BUILD_BATCH_SIZE 8)
  # gtest_discover_tests cannot pass a list-valued property through to the
  # discovered tests: the test's own ENVIRONMENT entries are set by running it
  # under `cmake -E env`, and at most one label is accepted.
  set(runner ${ARG_WRAPPER})
  if(ARG_ENVIRONMENT)
    list(APPEND runner ${CMAKE_COMMAND} -E env ${ARG_ENVIRONMENT})
  endif()
  if(runner)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${runner}")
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
  # NO_PRETTY_VALUES: a parameterised case is named by its index or by the
  # name its suite gives it, never by the printed bytes of its parameter, so
  # test names stay the same from one build to the next.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# veldra_add_quick_test(<name> SOURCES ... QML_DIR <dir> [LINKS ...])
#
# A Qt Quick Test program: the C++ sources hold its main,
# VELDRA_QUICK_TEST_MAIN(<name>, <setup class>) of
# <veldraquicktest/QuickTestSupport.h> (QUICK_TEST_MAIN_WITH_SETUP with a
# QApplication drawing with the runner's font; the setup object hands
# objects to each test's QML engine, and may add the UI event recorder and
# screenshots), and the tst_*.qml files in <dir> (relative to the calling
# directory) hold the test cases, read from the source tree when the test
# runs. CTest runs it as one test (label "qml") through VeldraQuickTest.sh:
# on an Xvfb display of its own (1920x1080x24 unless VELDRA_TEST_SCREEN says
# otherwise, stopped on every exit; Mesa's llvmpipe through OpenGL) with a
# temporary HOME, locale C.UTF-8, scale factor 1 and one font
# of its own ("Liberation Sans", whatever the machine's fonts are), with
# bin/plugins (the project's QML modules) on the import path, so it needs no
# display from its caller. Screenshots land in build/screenshots/.
# FONTS_SWITCHED adds the test <name>_fonts_switched: the same program on a
# machine whose default fonts are all another family (VeldraFontsSwitched.sh),
# where it must pass as well.
set(VELDRA_QUICK_TEST_RUNNER "${CMAKE_CURRENT_LIST_DIR}/VeldraQuickTest.sh")
set(VELDRA_FONTS_SWITCHED "${CMAKE_CURRENT_LIST_DIR}/VeldraFontsSwitched.sh")
function(veldra_add_quick_test name)
  if(NOT VELDRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "FONTS_SWITCHED" "QML_DIR" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_SOURCES OR NOT ARG_QML_DIR OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "veldra_add_quick_test(${name} [FONTS_SWITCHED] SOURCES ... QML_DIR <dir> [LINKS ...])")
  endif()
  find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Qml Quick QuickTest)
  get_filename_component(qml_dir "${ARG_QML_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  # A main of Qt's own would draw with the machine's default font.
  set(main_found FALSE)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(STRINGS "${source}" main_lines REGEX "^VELDRA_QUICK_TEST_MAIN\\(")
    if(main_lines)
      set(main_found TRUE)
    endif()
  endforeach()
  if(NOT main_found)
    message(FATAL_ERROR "veldra_add_quick_test(${name}): no source holds VELDRA_QUICK_TEST_MAIN(...)")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::QuickTest Qt6::Quick Qt6::Qml Qt6::Gui veldra_quicktest ${ARG_LINKS})
  target_compile_definitions(${name} PRIVATE "QUICK_TEST_SOURCE_DIR=\"${qml_dir}\"")
  target_compile_options(${name} PRIVATE ${VELDRA_TEST_CODE_OPTIONS})
  veldra_refresh_moc(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(command bash "${VELDRA_QUICK_TEST_RUNNER}" "$<TARGET_FILE:${name}>" -input "${qml_dir}"
              -import "${CMAKE_BINARY_DIR}/bin/plugins")
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS qml)
  if(ARG_FONTS_SWITCHED)
    add_test(NAME ${name}_fonts_switched COMMAND bash "${VELDRA_FONTS_SWITCHED}" ${command})
    set_tests_properties(${name}_fonts_switched PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS qml)
  endif()
endfunction()

# veldra_bake_shader(<output> <source>)
#
# A rule that bakes the shader <source> with Qt's qsb into <output> (a .qsb
# file), for every back end Qt Quick may use.
function(veldra_bake_shader output source)
  find_program(VELDRA_QSB qsb HINTS /usr/lib/qt6/bin ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} REQUIRED)
  get_filename_component(folder ${output} DIRECTORY)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${VELDRA_QSB} --glsl "100 es,120,150" --hlsl 50 --msl 12 -o ${output} ${source}
    DEPENDS ${source}
    COMMENT "Baking ${name}")
endfunction()

# veldra_add_qmllint_test(<Module>)
#
# A test (label "qml") running qmllint over every QML file a module listed in
# the global property VELDRA_QML_LINT_FILES_<Module>, with the project's
# modules (bin/plugins) on the import path. Unresolved imports and types of
# modules without type information (and aliases into their types) are not
# reported, nor ids inside a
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
            --deferred-property-id disable --alias disable
            ${files})
  set_tests_properties(qmllint_${module} PROPERTIES LABELS qml TIMEOUT 300)
endfunction()

# veldra_add_benchmark(<name> [OWN_MAIN] SOURCES ... [LINKS ...])
#
# A Google Benchmark program. Built by the normal build, never run by CTest.
# It uses the shared main() (which creates the QCoreApplication and turns the
# libraries' progress messages off) unless OWN_MAIN is given; an own main()
# calls veldrabench::quietLogging() itself. Large files a benchmark leaves
# take their path from veldrabench::largeFile() (<veldrabench/Bench.h>).
function(veldra_add_benchmark name)
  if(NOT VELDRA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark veldra_benchsupport ${ARG_LINKS})
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE veldra_benchmain)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# ---------------------------------------------------------------------------
# Fuzz targets
#
# veldra_add_fuzz_target(<name> SOURCES ... [LINKS ...] [SEEDS <dir>] [SECONDS <n>]
#                        [ARGS <libFuzzer option>...])
#
# A libFuzzer program <name> and the CTest test <name> (label "fuzz") that runs
# it for <n> seconds (default 20) from the seed files in <dir> (relative to the
# calling directory). A library adds its fuzz targets in <library>/fuzz/
# CMakeLists.txt, which veldra_library_here adds; for example:
#
#   veldra_add_fuzz_target(kelnetqt_wrapper_fuzz
#     SOURCES WrapperFuzzer.cpp LINKS kelnetqt SEEDS seeds SECONDS 20)
#
# The sources define LLVMFuzzerTestOneInput; LINKS are the project's own
# targets (and Qt's) the program needs, as for any other program.
#
# The main build uses g++, which has no libFuzzer. When clang++ and its fuzzer
# runtime (Debian's libclang-rt-14-dev) are found, the build configures a second
# copy of the project with clang++ in <build>/fuzz, where every library is
# instrumented for libFuzzer, ASan and UBSan, and builds only the fuzz targets
# there (target veldra_fuzz, shown in the build's progress, run after the rest
# of the build, which is the target veldra_without_fuzz: scripts/test builds
# that, and veldra_fuzz only when the tests it runs include a fuzz test).
# Without them the fuzz tests are reported as skipped.
#
# A sanitizer tree built with clang++ (scripts/test-sanitized) needs no second
# copy: its libraries are instrumented for libFuzzer as well, and it builds the
# fuzz programs itself (target veldra_fuzz, built by scripts/test when a fuzz
# test is to run) beside its tests, which run them. The
# environment variable VELDRA_FUZZ_SECONDS overrides every fuzz test's run time
# when the tests run; artifacts of a failure land in the test's folder of the
# build tree. Turn the whole thing off with -DVELDRA_BUILD_FUZZ=OFF.
# ---------------------------------------------------------------------------
option(VELDRA_BUILD_FUZZ "Build the fuzz targets (needs clang++ and libclang-rt-14-dev) and their tests" ON)
# Set only in the clang-built copy of the project that holds the fuzz targets.
option(VELDRA_FUZZ_TREE "This tree builds the fuzz targets (internal)" OFF)
mark_as_advanced(VELDRA_FUZZ_TREE)
set(VELDRA_FUZZ_RUNNER "${CMAKE_CURRENT_LIST_DIR}/VeldraFuzzRun.sh")

if(VELDRA_FUZZ_TREE)
  # Everything in this tree is instrumented; only the fuzz programs link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(veldra_fuzz_targets)
  if(VELDRA_FUZZ_CONFIGURE_WITH)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VELDRA_FUZZ_CONFIGURE_WITH}")
  endif()
elseif(VELDRA_BUILD_FUZZ AND VELDRA_BUILD_TESTS AND VELDRA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VELDRA_FUZZ_IN_TREE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_custom_target(veldra_fuzz)
elseif(VELDRA_BUILD_FUZZ AND VELDRA_BUILD_TESTS)
  find_program(VELDRA_FUZZ_CXX NAMES clang++ clang++-14 DOC "clang++ that builds the fuzz targets")
  find_program(VELDRA_FUZZ_CC NAMES clang clang-14 DOC "clang that builds the fuzz targets")
  set(VELDRA_FUZZ_UNAVAILABLE "")
  if(NOT VELDRA_FUZZ_CXX OR NOT VELDRA_FUZZ_CC)
    set(VELDRA_FUZZ_UNAVAILABLE "clang++ is not installed")
  elseif(NOT VELDRA_FUZZ_WORKS STREQUAL VELDRA_FUZZ_CXX)
    # Probe once per compiler: can it link a libFuzzer program with the sanitizers?
    set(probe_dir "${CMAKE_BINARY_DIR}/CMakeFiles/VeldraFuzzProbe")
    file(WRITE "${probe_dir}/probe.cpp"
      "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n")
    execute_process(
      COMMAND "${VELDRA_FUZZ_CXX}" -fsanitize=fuzzer,address,undefined probe.cpp -o probe
      WORKING_DIRECTORY "${probe_dir}"
      RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(VELDRA_FUZZ_WORKS "${VELDRA_FUZZ_CXX}" CACHE INTERNAL "")
    else()
      set(VELDRA_FUZZ_UNAVAILABLE "${VELDRA_FUZZ_CXX} has no libFuzzer runtime (install libclang-rt-14-dev)")
    endif()
  endif()
  if(VELDRA_FUZZ_UNAVAILABLE)
    message(STATUS "Fuzz targets not built: ${VELDRA_FUZZ_UNAVAILABLE}; their tests are skipped")
  else()
    message(STATUS "Fuzz targets built with ${VELDRA_FUZZ_CXX} in ${CMAKE_BINARY_DIR}/fuzz")
    set(launcher_args "")
    if(CMAKE_CXX_COMPILER_LAUNCHER)
      list(APPEND launcher_args
        "-DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}"
        "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}")
    endif()
    # The fuzz tree configures again whenever this one does, so both always
    # see the same directories.
    string(TIMESTAMP configured "%Y-%m-%dT%H:%M:%S.%f")
    file(WRITE "${CMAKE_BINARY_DIR}/CMakeFiles/VeldraConfigured.txt" "${configured}\n")
    ExternalProject_Add(veldra_fuzz
      SOURCE_DIR "${CMAKE_SOURCE_DIR}"
      BINARY_DIR "${CMAKE_BINARY_DIR}/fuzz"
      PREFIX "${CMAKE_BINARY_DIR}/CMakeFiles/veldra_fuzz"
      CMAKE_GENERATOR Ninja
      CMAKE_ARGS
        "-DCMAKE_C_COMPILER=${VELDRA_FUZZ_CC}"
        "-DCMAKE_CXX_COMPILER=${VELDRA_FUZZ_CXX}"
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
        ${launcher_args}
        "-DPython3_EXECUTABLE=${Python3_EXECUTABLE}"
        -DVELDRA_FUZZ_TREE=ON
        "-DVELDRA_FUZZ_CONFIGURE_WITH=${CMAKE_BINARY_DIR}/CMakeFiles/VeldraConfigured.txt"
        -DVELDRA_BUILD_FUZZ=ON
        -DVELDRA_BUILD_TESTS=OFF
        -DVELDRA_BUILD_BENCHMARKS=OFF
        -DVELDRA_SANITIZE=OFF
        "-DVELDRA_WERROR=${VELDRA_WERROR}"
        # The fuzz targets need no more than line tables, and their libraries
        # compile as unity sources: this tree is built from cold in CI.
        -DVELDRA_LINE_TABLES_ONLY=ON
        -DCMAKE_UNITY_BUILD=ON
      # The inner ninja decides what is out of date; the number of jobs comes
      # from CMAKE_BUILD_PARALLEL_LEVEL (scripts/build sets it from VELDRA_JOBS).
      BUILD_COMMAND "${CMAKE_COMMAND}" --build <BINARY_DIR> --target veldra_fuzz_targets
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      USES_TERMINAL_CONFIGURE ON
      USES_TERMINAL_BUILD ON)
    # The fuzz build starts once everything else is built, so the two builds
    # never compete for the cores.
    add_dependencies(veldra_fuzz veldra_without_fuzz)
  endif()
endif()
# veldra_without_fuzz: everything the build makes except the fuzz tree
# (scripts/test builds this, and the fuzz tree only when it runs fuzz tests).
if(NOT VELDRA_FUZZ_TREE)
  add_custom_target(veldra_without_fuzz)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _veldra_everything_but_fuzz)
endif()

function(_veldra_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _veldra_targets_below("${sub}" sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_veldra_everything_but_fuzz)
  _veldra_targets_below("${CMAKE_SOURCE_DIR}" targets)
  set(others "")
  foreach(target IN LISTS targets)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(NOT target MATCHES "^veldra_fuzz" AND NOT target STREQUAL "veldra_without_fuzz" AND NOT excluded)
      list(APPEND others ${target})
    endif()
  endforeach()
  if(others)
    add_dependencies(veldra_without_fuzz ${others})
  endif()
endfunction()

function(veldra_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "SEEDS;SECONDS" "SOURCES;LINKS;ARGS" ${ARGN})
  if(NOT ARG_SOURCES OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "veldra_add_fuzz_target(${name} SOURCES ... [LINKS ...] [SEEDS dir] [SECONDS n] [ARGS ...])")
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  if(VELDRA_FUZZ_TREE OR VELDRA_FUZZ_IN_TREE)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    veldra_refresh_moc(${name} ${ARG_SOURCES})
  endif()
  if(VELDRA_FUZZ_TREE)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers")
    add_dependencies(veldra_fuzz_targets ${name})
    return()
  endif()
  if(NOT VELDRA_BUILD_TESTS OR NOT VELDRA_BUILD_FUZZ)
    return()
  endif()
  if(VELDRA_FUZZ_IN_TREE)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz/fuzzers"
      EXCLUDE_FROM_ALL ON)
    add_dependencies(veldra_fuzz ${name})
  endif()
  set(seeds "")
  if(ARG_SEEDS)
    get_filename_component(seeds "${ARG_SEEDS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  if(VELDRA_FUZZ_UNAVAILABLE)
    set(program "")
    set(reason "${VELDRA_FUZZ_UNAVAILABLE}")
  else()
    set(program "${CMAKE_BINARY_DIR}/fuzz/fuzzers/${name}")
    set(reason "")
  endif()
  add_test(NAME ${name}
    COMMAND bash "${VELDRA_FUZZ_RUNNER}"
      --program "${program}" --skip-reason "${reason}" --seeds "${seeds}"
      --seconds "${ARG_SECONDS}" --work "${CMAKE_CURRENT_BINARY_DIR}/${name}"
      -- ${ARG_ARGS})
  # The runner bounds the run itself (VELDRA_FUZZ_SECONDS may ask for hours).
  set_tests_properties(${name} PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 1000000
    ENVIRONMENT QT_QPA_PLATFORM=offscreen
    LABELS fuzz)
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

# Message-family libraries, generated at build time from their family definitions.
#
# veldra_add_family(<library> DEFINITION <Family>.json)
#
# Declares the shared library <library> from the family definition <Family>.json,
# which sits in a directory named <library> (for example
# identitywire/Identification.json). The generator writes one header and one
# source per generated class into <build dir>/<library>/, included as
# <library/Class.h>. The library links the libraries of the families that the
# definition's "family" keys name (a family is found as */<Family>.json beside
# this library's directory or in libveldra/kelnet/generated/qt/familiesqt), so
# nothing depends on the order in which directories are added. The export
# header is <library/library_export.h> with the macro <LIBRARY>_EXPORT.
#
# With tests enabled, the CTest test <library>_definition_text compares the
# library's definition() with `jq -cSa .` of the definition without its
# generator keys, and its length with the definition's "$length" when given;
# jq is then required.

get_filename_component(VELDRA_GENERATOR_DIR "${CMAKE_CURRENT_LIST_DIR}/../libveldra/kelnet/generator" ABSOLUTE)
get_filename_component(VELDRA_FAMILIES_DIR
  "${CMAKE_CURRENT_LIST_DIR}/../libveldra/kelnet/generated/qt/familiesqt" ABSOLUTE)

find_program(VELDRA_JQ jq)
set(VELDRA_FAMILY_UNITY_BATCH 0 CACHE STRING
  "Generated classes of a family library per translation unit (0: all in one)")

function(veldra_add_family library)
  cmake_parse_arguments(ARG "" "DEFINITION" "" ${ARGN})
  if(NOT ARG_DEFINITION OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "veldra_add_family(${library} DEFINITION <Family>.json) takes one definition")
  endif()
  get_filename_component(definition "${ARG_DEFINITION}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(definition_dir "${definition}" DIRECTORY)
  get_filename_component(definition_dir_name "${definition_dir}" NAME)
  if(NOT definition_dir_name STREQUAL library)
    message(FATAL_ERROR "The definition of ${library} must sit in a directory named ${library}: ${definition}")
  endif()
  get_filename_component(sibling_dir "${definition_dir}" DIRECTORY)
  set(search_args --search-dir "${sibling_dir}" --search-dir "${VELDRA_FAMILIES_DIR}")

  file(GLOB generator_files CONFIGURE_DEPENDS
    "${VELDRA_GENERATOR_DIR}/familygen.py" "${VELDRA_GENERATOR_DIR}/kelgen/*.py")
  file(GLOB template_files CONFIGURE_DEPENDS "${VELDRA_GENERATOR_DIR}/templates/*.in")

  # What the definition declares: its classes and the families it refers to.
  set(info_file "${CMAKE_CURRENT_BINARY_DIR}/${library}_family.cmake")
  execute_process(
    COMMAND "${Python3_EXECUTABLE}" -B "${VELDRA_GENERATOR_DIR}/familygen.py" info
      --definition "${definition}" ${search_args} --cmake "${info_file}"
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Family ${library}: ${errors}")
  endif()
  include("${info_file}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${definition}" ${generator_files})

  set(output_dir "${CMAKE_CURRENT_BINARY_DIR}/${library}")
  set(outputs)
  foreach(class IN LISTS VELDRA_FAMILY_CLASSES)
    list(APPEND outputs "${output_dir}/${class}.h" "${output_dir}/${class}.cpp")
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND "${Python3_EXECUTABLE}" -B "${VELDRA_GENERATOR_DIR}/familygen.py" generate
      --definition "${definition}" ${search_args} --output-dir "${output_dir}"
    DEPENDS "${definition}" ${VELDRA_FAMILY_REFERENCED_DEFINITIONS} ${generator_files} ${template_files}
    COMMENT "Generating the ${VELDRA_FAMILY_NAME} family (${library})"
    VERBATIM)

  qt6_wrap_cpp(moc_sources "${output_dir}/${VELDRA_FAMILY_CLASS}.h" TARGET ${library})
  veldra_add_library(${library}
    SOURCES ${outputs} ${moc_sources}
    PUBLIC_LINKS ${VELDRA_FAMILY_LINKS} kelnetqt kelbaseqt Qt6::Core)
  # moc runs on the generated family class above; nothing else needs it.
  # The generated classes compile together (a family's classes share nearly all
  # of their headers), VELDRA_FAMILY_UNITY_BATCH classes per translation unit.
  set_target_properties(${library} PROPERTIES AUTOMOC OFF
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELDRA_FAMILY_UNITY_BATCH})
  target_include_directories(${library} PUBLIC "${CMAKE_CURRENT_BINARY_DIR}")

  if(VELDRA_BUILD_TESTS)
    set(printer "${library}_definition")
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${printer}.cpp"
      CONTENT [=[
// Prints the definition text of the @library@ family library, byte for byte.
#include <@library@/@VELDRA_FAMILY_CLASS@.h>

#include <cstdio>

int main()
{
    const QByteArray text = @VELDRA_FAMILY_NAMESPACE@::@VELDRA_FAMILY_CLASS@().definition().toUtf8();
    return std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) ? 0 : 1;
}
]=]
      @ONLY)
    add_executable(${printer} "${CMAKE_CURRENT_BINARY_DIR}/${printer}.cpp")
    target_link_libraries(${printer} PRIVATE ${library})
    set_target_properties(${printer} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    if(NOT VELDRA_JQ)
      message(FATAL_ERROR "jq not found: the definition-text test of ${library} needs it "
        "(install the Debian package jq, or configure with tests off)")
    endif()
    add_test(NAME ${library}_definition_text
      COMMAND "${Python3_EXECUTABLE}" -B "${VELDRA_GENERATOR_DIR}/check_definition.py"
        --jq "${VELDRA_JQ}" --program "$<TARGET_FILE:${printer}>" --definition "${definition}")
    set_tests_properties(${library}_definition_text PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

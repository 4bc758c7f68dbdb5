# Warnings for our own code: -Wall -Wextra, kept clean. Records are built memberwise with their
# optional fields left out (absent by default), so g++'s missing-initializer warning is off.
function(vorbel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(VORBEL_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 reports impossible overlaps, overflows and uninitialised members inside inlined
    # std::string, std::vector and std::variant code at -O2 (GCC bugs 105651, 106199, 105593);
    # they say nothing about our code.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow -Wno-maybe-uninitialized)
  endif()
endfunction()

# vorbel_library(<target> [DEPS <targets>...])
# A static library of every .cpp under the calling folder (Linux/ sub-folders included).
# The repository root is the include root: #include "ZidedezUzar/Snapshot/MetricsSnapshot.h".
function(vorbel_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    return()  # the folder holds no code yet
  endif()
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  vorbel_warnings(${target})
endfunction()

# vorbel_test_suite(<test folder> <libraries>...)
# One GoogleTest executable per library folder, from every .cpp under tests/<folder>.
function(vorbel_test_suite folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "${folder}")
  string(TOLOWER "${name}_tests" target)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gmock_main)
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_compile_definitions(${target} PRIVATE
    VORBEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data"
    VORBEL_SOURCE_RESOURCE_DIR="${PROJECT_SOURCE_DIR}/resources/Riveriv_AdivideZA")
  vorbel_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# Lets a test suite or benchmark start the tests' stand-in runner program (tests/programs): built
# before it, its path in VORBEL_FAKE_RUNNER. Nothing where either target is missing.
function(vorbel_uses_fake_runner target)
  if(TARGET ${target} AND TARGET fake_runner)
    add_dependencies(${target} fake_runner)
    target_compile_definitions(${target} PRIVATE VORBEL_FAKE_RUNNER="$<TARGET_FILE:fake_runner>")
  endif()
endfunction()

# The libraries a bench/ or fuzz/ program names in its "// links: <targets>" line. The build
# configures again when the program changes, so an edited line takes effect in a kept build.
function(vorbel_declared_links source out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(STRINGS "${source}" line REGEX "^// links: ")
  string(REGEX REPLACE "^// links: " "" line "${line}")
  separate_arguments(line)
  set(${out} ${line} PARENT_SCOPE)
endfunction()

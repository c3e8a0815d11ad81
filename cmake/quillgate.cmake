# Warnings as errors for our own code; the libraries' headers are system headers.
add_library(qg_warnings INTERFACE)
target_compile_options(qg_warnings INTERFACE -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # rapidjson's member iterators declare their comparisons so that C++20 finds
  # them ambiguous in clang's eyes; that is the library's doing, not ours.
  target_compile_options(qg_warnings INTERFACE -Wno-ambiguous-reversed-operator)
endif()

if(QUILLGATE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUILLGATE_FUZZ)
  # Every library is instrumented for libFuzzer's coverage; only the fuzz targets
  # themselves link its driver (-fsanitize=fuzzer, tests/fuzz).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined
                      -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/library_ignorelist.txt)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUILLGATE_TSAN)
  # GCC warns that ThreadSanitizer doesn't see Asio's fences; that is a note, not a fault of ours.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()

# One folder of src/ is one library, qg_<folder>, made of every .cpp in it.
# A file ending in _posix.cpp or _windows.cpp is built only on its own platform.
function(qg_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  if(sources)
    add_library(qg_${name} STATIC ${sources})
    target_include_directories(qg_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qg_${name} PUBLIC ${ARG_DEPS} PRIVATE qg_warnings)
  else()
    add_library(qg_${name} INTERFACE)
    target_include_directories(qg_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qg_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per folder of tests/, made of every .cpp in it.
function(qg_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main qg_warnings)
  include(GoogleTest)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QUILLGATE_TEST_SOURCE=${PROJECT_SOURCE_DIR}")
endfunction()

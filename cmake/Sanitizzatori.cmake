# Under AddressSanitizer and UndefinedBehaviorSanitizer: the Paradox layer and
# its damaged-file tests (the layer reads files other programs wrote, and a
# read out of bounds or an overflow must stop the run, not pass), then the
# library's lower areas with the database layer's and the numbering's test
# programs only (the layer copies values into the engine's messages by offset). Any
# report ends the program with a failure (no recovery, halt on error).
find_package(GTest REQUIRED)
enable_testing()
set(_sanitizzatori -O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_executable(test_paradox_sanitizzatori
  src/platform/Paradox.cpp src/platform/Paradox.h src/platform/Importo.cpp src/platform/Importo.h
  src/platform/Formati.cpp src/platform/Formati.h
  tests/platform/paradox/DanniTest.cpp tests/platform/paradox/TabellaClienti.cpp tests/platform/paradox/TabellaClienti.h)
target_include_directories(test_paradox_sanitizzatori PRIVATE src tests/platform/paradox ${PXLIB_INCLUDE_DIR})
target_link_libraries(test_paradox_sanitizzatori PRIVATE Qt6::Core ${PXLIB_LIBRARY} GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_options(test_paradox_sanitizzatori PRIVATE ${CURAVEL_AVVISI})
target_compile_options(test_paradox_sanitizzatori PRIVATE ${_sanitizzatori})
target_link_options(test_paradox_sanitizzatori PRIVATE ${_sanitizzatori})
add_test(NAME paradox_sanitizzatori COMMAND test_paradox_sanitizzatori)
set_tests_properties(paradox_sanitizzatori PROPERTIES TIMEOUT 600 ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")

# Everything after this file: the library's lower areas and the two test
# programs, linked without the tests' memory interposer, so
# that the engine runs on the memory the product gives it. The engine is not
# built with the sanitizer: what it leaks at exit is its own.
add_compile_options(${_sanitizzatori})
add_link_options(${_sanitizzatori})
set(CURAVEL_TEST_SOLO test_platform test_documents)
# the areas those two programs reach; the rest of the library, the look-up and
# report libraries and the host are not built here
set(CURAVEL_AREE_SANITIZZATORI platform foundation document_data document_output)
set(CURAVEL_SENZA_AMBIENTE_MOTORE ON)
set(CURAVEL_AMBIENTE_SANITIZZATORI
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=0" "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")

# Fuzzing of the save-file (MS-NRBF) reader. The main build may use gcc, so the CTest entry builds the
# fuzzer itself with clang++ in the build tree and runs it for ROADSCOOP_FUZZ_SECONDS; it reports
# itself skipped where clang++ or libFuzzer is missing.
find_program(ROADSCOOP_CLANGXX NAMES clang++ clang++-14)
set(ROADSCOOP_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz CTest entry runs, in seconds")
if(NOT ROADSCOOP_CLANGXX)
  set(ROADSCOOP_CLANGXX "")
endif()
add_test(NAME nrbf_fuzz
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/nrbf/run.sh "${ROADSCOOP_CLANGXX}" ${CMAKE_SOURCE_DIR}
          ${CMAKE_CURRENT_BINARY_DIR}/nrbf ${ROADSCOOP_FUZZ_SECONDS})
set_tests_properties(nrbf_fuzz PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS fuzz)

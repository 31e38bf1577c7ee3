# Layout check: every C++ file follows .clang-format (tools/check-format --fix mends them).
find_program(CLANG_FORMAT clang-format)
if(CLANG_FORMAT)
  add_test(NAME format COMMAND ${CMAKE_SOURCE_DIR}/tools/check-format)
endif()

# The sweeper models, heroes and the gate's animation under assets/ are what tools/sweepers writes.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME sweeper_content_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/sweepers/generate.py --check)
endif()

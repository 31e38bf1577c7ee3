# The content tool's validator: every stage piece, template and scenery present, well-formed, fair
# goals, balls on the road, and identical to what the patterns under tools/content make.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME content_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/content.py check)
endif()

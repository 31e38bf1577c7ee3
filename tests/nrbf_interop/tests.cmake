# Save-file interoperability with .NET's BinaryFormatter: Interop.cs is compiled with Mono's mcs as the
# assembly Assembly-CSharp (so that Global+Mission resolves) and run by nrbf_interop_tests.
# Without mono and mcs the tests report themselves skipped.
find_program(ROADSCOOP_MCS mcs)
find_program(ROADSCOOP_MONO mono)
if(TARGET nrbf_interop_tests AND ROADSCOOP_MCS AND ROADSCOOP_MONO)
  set(interop_dir ${CMAKE_CURRENT_BINARY_DIR}/nrbf_interop)
  set(interop_helper ${interop_dir}/Assembly-CSharp.exe)
  add_custom_command(
    OUTPUT ${interop_helper}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${interop_dir}
    COMMAND ${ROADSCOOP_MCS} -nologo -warnaserror -out:${interop_helper} ${CMAKE_CURRENT_LIST_DIR}/Interop.cs
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Interop.cs
    COMMENT "Compiling the .NET save-file helper with mcs")
  add_custom_target(nrbf_interop_helper DEPENDS ${interop_helper})
  add_dependencies(nrbf_interop_tests nrbf_interop_helper)
  target_compile_definitions(nrbf_interop_tests PRIVATE
    NRBF_INTEROP_MONO="${ROADSCOOP_MONO}" NRBF_INTEROP_HELPER="${interop_helper}")
endif()

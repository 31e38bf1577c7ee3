# The real-window tests talk to their private X server through Xlib (libx11-dev comes with SDL's
# development package). Without Xlib, or at run time without Xvfb, they report themselves skipped.
find_package(X11 QUIET)
if(TARGET window_xvfb_tests AND X11_FOUND)
  target_link_libraries(window_xvfb_tests PRIVATE X11::X11)
  target_compile_definitions(window_xvfb_tests PRIVATE ROADSCOOP_HAVE_X11=1)
endif()

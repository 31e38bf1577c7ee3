# Fuzz targets. The main build may use gcc, so each CTest entry builds its fuzzer with clang++ in the
# build tree (fuzz/run.sh) and runs it for ROADSCOOP_FUZZ_SECONDS; it reports itself skipped where
# clang++ or libFuzzer is missing.
find_program(ROADSCOOP_CLANGXX NAMES clang++ clang++-14)
set(ROADSCOOP_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz CTest entry runs, in seconds")
if(NOT ROADSCOOP_CLANGXX)
  set(ROADSCOOP_CLANGXX "")
endif()

function(roadscoop_fuzz name)
  add_test(NAME ${name}_fuzz
    COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run.sh "${ROADSCOOP_CLANGXX}" ${CMAKE_SOURCE_DIR}
            ${CMAKE_BINARY_DIR}/fuzz/${name} ${ROADSCOOP_FUZZ_SECONDS} ${name} ${ARGN})
  set_tests_properties(${name}_fuzz PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS fuzz)
endfunction()

# The save-file (MS-NRBF) reader.
file(GLOB nrbf_sources RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/engine/serial/nrbf/*.cpp)
roadscoop_fuzz(nrbf fuzz/nrbf/NrbfFuzz.cpp ${nrbf_sources})

# The scene core that the data-file fuzzers build their trees in.
set(scene_core_sources
  src/engine/scene/Template.cpp src/engine/scene/Fields.cpp src/engine/scene/World.cpp
  src/engine/scene/Object.cpp src/engine/scene/Component.cpp src/engine/scene/Handle.cpp
  src/engine/time/Scheduler.cpp src/engine/input/Input.cpp src/engine/core/Log.cpp src/engine/core/Math.cpp
  src/engine/core/Random.cpp src/engine/platform/Resources.cpp src/engine/platform/Storage.cpp)

# Data-file templates (stage pieces, sceneries, screens): parsed with every engine component type
# registered, built into a world and run for a few frames. The whole engine but the save format is
# linked (the GL code is never called: no window is opened).
file(GLOB_RECURSE engine_sources RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/engine/*.cpp)
list(FILTER engine_sources EXCLUDE REGEX "src/engine/serial/")
roadscoop_fuzz(template fuzz/template/TemplateFuzz.cpp ${engine_sources}
  pkg:bullet pkg:sdl2 pkg:SDL2_ttf pkg:SDL2_mixer pkg:harfbuzz pkg:fribidi pkg:fontconfig pkg:librsvg-2.0
  pkg:cairo pkg:libpng pkg:epoxy)

# Animator data files (clips, states, transitions, events), driven for a second of frames.
file(GLOB anim_sources RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/engine/anim/*.cpp)
roadscoop_fuzz(animator fuzz/animator/AnimatorFuzz.cpp ${anim_sources} ${scene_core_sources} pkg:sdl2)

# Language files (translations by line).
roadscoop_fuzz(language fuzz/language/LanguageFuzz.cpp src/localisation/LanguageTable.cpp)

# Remote values (a JSON object, and override texts).
roadscoop_fuzz(remote fuzz/remote/RemoteFuzz.cpp src/services/RemoteConfig.cpp src/engine/core/Log.cpp
  src/engine/platform/Storage.cpp pkg:sdl2)

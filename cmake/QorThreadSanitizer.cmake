# ThreadSanitizer over a chosen part of the code, in a build folder of its own:
#   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DQOR_TSAN_SOURCES="qor_lib/render/*.cpp;qor_lib/runtime/Thread*.cpp;tests/render/*.cpp"
# The files matching the globs (relative to the project root) are compiled with
# -fsanitize=thread and without the precompiled headers (which are built
# without it); every program is linked with the sanitizer's runtime. The rest
# of the build keeps its usual flags, so it comes from the compiler cache and
# only the instrumented files cost a sanitizer build. Races are found between
# accesses of instrumented code; pthread calls are seen from everywhere, Qt's
# futex waits are not (runtime/ThreadSanitizer.h marks our hand-overs through
# them; tests/render/tsan.supp leaves out those inside Qt and Mesa):
#   TSAN_OPTIONS=suppressions=$PWD/tests/render/tsan.supp \
#     xvfb-run -a build-tsan/tests/test_render
set(QOR_TSAN_SOURCES "" CACHE STRING "Globs of sources built with ThreadSanitizer (empty: none)")

if(QOR_TSAN_SOURCES)
  if(QOR_SANITIZE OR QOR_FUZZ)
    message(FATAL_ERROR "QOR_TSAN_SOURCES cannot be combined with QOR_SANITIZE or QOR_FUZZ")
  endif()
  add_link_options(-fsanitize=thread)
endif()

# Called at the end of the top-level list file, once every target exists.
function(qor_apply_thread_sanitizer)
  if(NOT QOR_TSAN_SOURCES)
    return()
  endif()
  set(globs)
  foreach(glob IN LISTS QOR_TSAN_SOURCES)
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${glob})
  endforeach()
  file(GLOB files CONFIGURE_DEPENDS ${globs})
  if(NOT files)
    message(FATAL_ERROR "QOR_TSAN_SOURCES matches no file")
  endif()
  # Source properties belong to the folder whose target compiles the file.
  set(folders)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
    string(REGEX MATCH "^(qor_lib|platform/[^/]+|tests|bench|halvern|app)" top ${relative})
    list(APPEND folders ${PROJECT_SOURCE_DIR}/${top})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_source_files_properties(${files} DIRECTORY ${folders} PROPERTIES
    COMPILE_OPTIONS "-fsanitize=thread;-g;-O1" SKIP_PRECOMPILE_HEADERS ON)
  list(LENGTH files count)
  message(STATUS "ThreadSanitizer: ${count} files")
endfunction()

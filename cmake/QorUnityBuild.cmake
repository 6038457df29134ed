# Unity builds: a target's sources are compiled in batches, each batch one translation unit that includes
# its sources in turn, so the headers they share are parsed once a batch instead of once a source. For
# the test programs and the stand-ins over large platform headers (OCCT), whose sources are small beside
# the headers they include, this roughly halves the compile time.
#
# A source's batch is chosen by a hash of its path, not by its place in the list, so that adding a source
# puts it into one batch and moves no other: the only new neighbours are the new source's. When a target
# grows past QOR_UNITY_BATCH_SIZE sources a batch on average, its batches double, and each splits in two.
#
# Sources of a batch share one scope: two file-local names that are the same (helpers in anonymous
# namespaces, static functions or constants, a type alias beside a class of that name) stop the build with
# a plain redefinition, conflict or ambiguity error in the unity source. Rename one of them, move a helper
# that several sources copy into a header beside them, or, where that is a large change, keep the source
# out of batching with qor_unity_exclude. Configure with -DQOR_UNITY_BUILD=OFF to compile every source
# alone.
option(QOR_UNITY_BUILD "Compile the sources of the test programs and platform stand-ins in batches (unity build)" ON)
set(QOR_UNITY_BATCH_SIZE 12 CACHE STRING "Largest average number of sources a unity batch includes")

# Compiles the C++ sources of `target` in batches when QOR_UNITY_BUILD is on.
function(qor_unity_build target)
  if(NOT QOR_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  set(batches 1)
  math(EXPR most "${batches} * ${QOR_UNITY_BATCH_SIZE}")
  while(count GREATER most)
    math(EXPR batches "${batches} * 2")
    math(EXPR most "${batches} * ${QOR_UNITY_BATCH_SIZE}")
  endwhile()
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    string(MD5 hash ${path})
    string(SUBSTRING ${hash} 0 6 hash)
    math(EXPR batch "0x${hash} % ${batches}")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP batch${batch})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Keeps the given sources (relative to the calling folder, where their target is added) out of unity
# batches: each still compiles alone.
function(qor_unity_exclude)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

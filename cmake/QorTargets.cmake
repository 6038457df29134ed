# Compile settings shared by every target of the project's own code.

include(${CMAKE_CURRENT_LIST_DIR}/QorPrecompiledHeaders.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QorUnityBuild.cmake)

if(QOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QOR_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings apply to our own sources only; dependency headers come in as
# system includes through their imported targets.
function(qor_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Sources of a folder tree, re-globbed when files are added or removed.
function(qor_glob_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.hpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# True when a list of files holds at least one translation unit.
function(qor_has_units out)
  set(units ${ARGN})
  list(FILTER units INCLUDE REGEX "\\.(c|cpp)$")
  if(units)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# A stand-in under platform/<name>: a static library qor_platform_<name>
# included with their folder from the project root ("platform/<name>/...").
function(qor_add_platform_library name)
  qor_glob_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(qor_platform_${name} STATIC ${sources})
  target_include_directories(qor_platform_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(qor_platform_${name} PROPERTIES AUTOMOC ON)
  qor_target_defaults(qor_platform_${name})
  qor_unity_build(qor_platform_${name})
  set_property(GLOBAL APPEND PROPERTY QOR_PLATFORM_LIBRARIES qor_platform_${name})
endfunction()

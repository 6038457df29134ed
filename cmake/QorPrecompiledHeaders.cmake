# Precompiled headers for the targets whose sources mostly include the same large, stable headers (the
# standard library, QtCore's value types, GoogleTest): each target parses them once instead of in every
# source, which is most of a source's compile time. Only headers from outside the project go in, so
# editing a project header never rebuilds a precompiled one, and none that defines Qt's keyword macros
# ("emit", "signals") for sources that do not include QObject themselves.
option(QOR_PRECOMPILED_HEADERS "Precompile the common external headers of the large targets" ON)

set(QOR_PCH_STANDARD
  <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdlib> <cstring> <deque> <functional>
  <list> <map> <memory> <mutex> <set> <sstream> <string> <unordered_map> <unordered_set> <utility>
  <vector>)
set(QOR_PCH_QT_VALUES <QByteArray> <QString> <QUuid>)
# Test programs of Qt code also share GoogleTest and the QtCore classes their fixtures use.
set(QOR_PCH_GTEST <gtest/gtest.h>)
set(QOR_PCH_QT_TESTS <QCoreApplication> <QDir> <QFile> <QTemporaryDir>)

# Precompiles QOR_PCH_STANDARD and the given header groups for the C++ sources of `target`.
function(qor_precompile_headers target)
  if(NOT QOR_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers)
  foreach(header IN LISTS QOR_PCH_STANDARD ARGN)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  # ccache caches a source compiled with a precompiled header only when told which of its checks to
  # relax; the header's own defines and time macros are the same for every source of the target.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

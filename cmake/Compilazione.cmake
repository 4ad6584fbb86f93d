# Compiler settings shared by every target of our own: warnings, one
# precompiled header, a compiler cache that survives a fresh clone, links that
# do not cascade, $ORIGIN-relative run paths.

# -Werror is for CI; kept behind an option so that it can be switched on once
# the tree builds without warnings.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" MATCHES "^(0|false|FALSE|no|NO|off|OFF)$")
  set(_werror_predefinito ON)
else()
  set(_werror_predefinito OFF)
endif()
option(CURAVEL_WERROR "Treat compiler warnings as errors (on by default when CI is set)" ${_werror_predefinito})

# ccache: CI builds a fresh clone in another folder, so paths are made relative
# to the source tree (base dir) and the working directory stays out of the hash;
# a precompiled header needs the sloppiness for its defines and fresh mtimes.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    ${CCACHE_PROGRAM})
endif()

# A change inside libCuravelF.so does not relink the programs that use it:
# they load it at run time.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

# Programs and libraries find each other beside themselves, wherever the
# folder is copied: no absolute build path in their run path.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

set(CURAVEL_AVVISI -Wall -Wextra)
if(CURAVEL_WERROR)
  list(APPEND CURAVEL_AVVISI -Werror)
endif()

# The one precompiled header: every target below reuses it, so all of them
# compile with the same flags and definitions as this one.
add_library(curavel_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/curavel_pch.cpp)
target_link_libraries(curavel_pch PRIVATE ${CURAVEL_QT})
target_compile_options(curavel_pch PRIVATE ${CURAVEL_AVVISI})
target_precompile_headers(curavel_pch PRIVATE <QtWidgets> <QString> <QVariant>)
set_target_properties(curavel_pch PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)

# Our settings for a target: warnings and the shared precompiled header.
# Programs are compiled as PIC too, since a header precompiled with -fPIC is
# not valid for -fPIE objects.
function(curavel_impostazioni target)
  target_compile_options(${target} PRIVATE ${CURAVEL_AVVISI})
  target_precompile_headers(${target} REUSE_FROM curavel_pch)
  get_target_property(_tipo ${target} TYPE)
  if(_tipo STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# Compiler settings shared by every target of our own: warnings, debug info, a
# compiler cache that survives a fresh clone, links that
# do not cascade, $ORIGIN-relative run paths.

# -Werror: the tree builds without warnings, and .ci/run keeps it so: it
# sets CURAVEL_WERROR for every build it makes (so does a CI variable in the
# environment). Off by default elsewhere, so that a newer compiler's new
# warnings do not stop a build.
set(_werror_predefinito OFF)
foreach(_variabile CI CURAVEL_WERROR)
  if(DEFINED ENV{${_variabile}} AND NOT "$ENV{${_variabile}}" STREQUAL ""
     AND NOT "$ENV{${_variabile}}" MATCHES "^(0|false|FALSE|no|NO|off|OFF)$")
    set(_werror_predefinito ON)
  endif()
endforeach()
option(CURAVEL_WERROR "Treat compiler warnings as errors (on by default when CI or CURAVEL_WERROR is set)"
       ${_werror_predefinito})

# ccache: CI builds a fresh clone in another folder, so paths are made relative
# to the source tree (base dir) and the working directory stays out of the hash;
# a fresh clone's files have fresh mtimes; steps that load the tests'
# precompiled header are kept too (pch_defines).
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

# LLVM's linker where it is installed: it links the library and the many test
# programs in a fraction of the default linker's time.
find_program(CURAVEL_LLD ld.lld)
option(CURAVEL_USA_LLD "Link with ld.lld when it is installed" ON)
if(CURAVEL_LLD AND CURAVEL_USA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Programs and libraries find each other beside themselves, wherever the
# folder is copied: no absolute build path in their run path.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

set(CURAVEL_AVVISI -Wall -Wextra)
if(CURAVEL_WERROR)
  list(APPEND CURAVEL_AVVISI -Werror)
endif()

# No precompiled header in the library: on the machines we build on, mapping a
# header precompiled from <QtWidgets> (hundreds of megabytes) costs each of its
# batches more than parsing the headers the files include (the test programs,
# which include far more, share one: tests/CMakeLists.txt). Some sources still
# use these Qt classes without including them: they come in through one small
# forced include.
set(CURAVEL_INCLUSI_QT ${CMAKE_CURRENT_LIST_DIR}/InclusiQt.h)

# RelWithDebInfo keeps its optimisation with line tables only: backtraces and
# profiles keep function names and lines, and objects and links are a fraction
# of the size (-g1 after CMake's -g wins).
set(CURAVEL_LIVELLO_DEBUG -g1 CACHE STRING "Debug info of RelWithDebInfo builds (-g1, -g, ...)")

# Our settings for a target: warnings, the forced include, the debug info.
# A target on Qt Core alone (a second argument ON) has no forced include:
# its files include what they use.
function(curavel_impostazioni target)
  target_compile_options(${target} PRIVATE ${CURAVEL_AVVISI} $<$<CONFIG:RelWithDebInfo>:${CURAVEL_LIVELLO_DEBUG}>)
  if(ARGC LESS 2 OR NOT ARGV1)
    target_compile_options(${target} PRIVATE -include ${CURAVEL_INCLUSI_QT})
  endif()
  # The target's moc file is often empty: the forced include would be its
  # whole cost.
  get_target_property(_cartella ${target} BINARY_DIR)
  set_source_files_properties(${_cartella}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES COMPILE_DEFINITIONS CURAVEL_SENZA_INCLUSI_QT)
endfunction()
